#include "text/line_diff.hpp"

#include <algorithm>
#include <cstdint>

namespace vorn_text {

namespace {

enum class Edit : unsigned char { Keep, Remove, Add };

// The edits turning `old_lines[old_from, old_to)` into `new_lines[new_from, new_to)`, through a
// longest common subsequence when the middle is small enough (see Note [line diff]).
void middle_edits(const std::vector<std::string>& old_lines, std::size_t old_from,
                  std::size_t old_to, const std::vector<std::string>& new_lines,
                  std::size_t new_from, std::size_t new_to, std::vector<Edit>& edits) {
    const std::size_t rows = old_to - old_from;
    const std::size_t columns = new_to - new_from;
    if (rows == 0 || columns == 0 || rows > max_compared / columns) {
        edits.insert(edits.end(), rows, Edit::Remove);
        edits.insert(edits.end(), columns, Edit::Add);
        return;
    }
    // common[i * (columns + 1) + j]: the longest common subsequence of the old lines from i
    // and the new lines from j, both counted from the middle's start.
    const std::size_t width = columns + 1;
    std::vector<std::uint32_t> common((rows + 1) * width, 0);
    for (std::size_t i = rows; i-- > 0;) {
        for (std::size_t j = columns; j-- > 0;) {
            common[i * width + j] =
                old_lines[old_from + i] == new_lines[new_from + j]
                    ? common[(i + 1) * width + j + 1] + 1
                    : std::max(common[(i + 1) * width + j], common[i * width + j + 1]);
        }
    }
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < rows && j < columns) {
        if (old_lines[old_from + i] == new_lines[new_from + j]) {
            edits.push_back(Edit::Keep);
            ++i;
            ++j;
        } else if (common[(i + 1) * width + j] >= common[i * width + j + 1]) {
            edits.push_back(Edit::Remove);
            ++i;
        } else {
            edits.push_back(Edit::Add);
            ++j;
        }
    }
    edits.insert(edits.end(), rows - i, Edit::Remove);
    edits.insert(edits.end(), columns - j, Edit::Add);
}

std::vector<Edit> edits_between(const std::vector<std::string>& old_lines,
                                const std::vector<std::string>& new_lines) {
    std::size_t prefix = 0;
    while (prefix < old_lines.size() && prefix < new_lines.size() &&
           old_lines[prefix] == new_lines[prefix]) {
        ++prefix;
    }
    std::size_t suffix = 0;
    while (suffix < old_lines.size() - prefix && suffix < new_lines.size() - prefix &&
           old_lines[old_lines.size() - 1 - suffix] == new_lines[new_lines.size() - 1 - suffix]) {
        ++suffix;
    }
    std::vector<Edit> edits(prefix, Edit::Keep);
    middle_edits(old_lines, prefix, old_lines.size() - suffix, new_lines, prefix,
                 new_lines.size() - suffix, edits);
    edits.insert(edits.end(), suffix, Edit::Keep);
    return edits;
}

// `-START,COUNT` or `+START,COUNT`: START counts from 1, or names the line before an empty side.
void append_range(std::string& out, char sign, std::size_t first, std::size_t count) {
    out += sign;
    out += std::to_string(count == 0 ? first : first + 1);
    out += ',';
    out += std::to_string(count);
}

}  // namespace

std::string unified_diff(const std::vector<std::string>& old_lines,
                         const std::vector<std::string>& new_lines, std::string_view old_name,
                         std::string_view new_name, std::size_t context) {
    const std::vector<Edit> edits = edits_between(old_lines, new_lines);
    std::string out;
    // Where each edit stands in the old and the new lines.
    std::vector<std::size_t> old_at(edits.size() + 1, 0);
    std::vector<std::size_t> new_at(edits.size() + 1, 0);
    for (std::size_t k = 0; k < edits.size(); ++k) {
        old_at[k + 1] = old_at[k] + (edits[k] == Edit::Add ? 0 : 1);
        new_at[k + 1] = new_at[k] + (edits[k] == Edit::Remove ? 0 : 1);
    }
    std::size_t k = 0;
    while (k < edits.size()) {
        if (edits[k] == Edit::Keep) {
            ++k;
            continue;
        }
        // A hunk: from `context` kept lines before this change to `context` after the last
        // change that lies closer than twice the context to the one before it.
        const std::size_t begin = k > context ? k - context : 0;
        std::size_t last_change = k;
        std::size_t scan = k;
        while (scan < edits.size()) {
            if (edits[scan] != Edit::Keep) {
                last_change = scan;
            } else if (scan - last_change > 2 * context) {
                break;
            }
            ++scan;
        }
        const std::size_t end = std::min(edits.size(), last_change + 1 + context);
        if (out.empty()) {
            out += "--- ";
            out += old_name;
            out += "\n+++ ";
            out += new_name;
            out += '\n';
        }
        out += "@@ ";
        append_range(out, '-', old_at[begin], old_at[end] - old_at[begin]);
        out += ' ';
        append_range(out, '+', new_at[begin], new_at[end] - new_at[begin]);
        out += " @@\n";
        for (std::size_t e = begin; e < end; ++e) {
            switch (edits[e]) {
                case Edit::Keep:
                    out += ' ';
                    out += old_lines[old_at[e]];
                    break;
                case Edit::Remove:
                    out += '-';
                    out += old_lines[old_at[e]];
                    break;
                case Edit::Add:
                    out += '+';
                    out += new_lines[new_at[e]];
                    break;
            }
            out += '\n';
        }
        k = end;
    }
    return out;
}

}  // namespace vorn_text
