#include "report/visible_message.hpp"

#include <cstddef>
#include <vector>

#include "vorn/detail/quoted_text.hpp"
#include "vorn/detail/utf8.hpp"

namespace vorn_report {

namespace {

using vorn::detail::append_escaped;
using vorn::detail::count_chars;
using vorn::detail::EscapeStyle;
using vorn::detail::is_continuation;

// True for the first line of an excerpt, `<spaces>--> `.
bool is_excerpt_head(std::string_view line) noexcept {
    const std::size_t arrow = line.find_first_not_of(' ');
    return arrow != 0 && arrow != std::string_view::npos && line.compare(arrow, 4, "--> ") == 0;
}

// The length of `<spaces><digits> | ` at the start of `line` (an excerpt's shown line), or 0.
std::size_t numbered_prefix(std::string_view line) noexcept {
    std::size_t i = line.find_first_not_of(' ');
    const std::size_t digits = i;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9') {
        ++i;
    }
    if (digits == std::string_view::npos || i == digits || line.compare(i, 3, " | ") != 0) {
        return 0;
    }
    return i + 3;
}

// The length of `<spaces> | ` at the start of `line` when the rest is a line of marks (spaces,
// tabs, then `^` and `-`), or 0.
std::size_t marks_prefix(std::string_view line) noexcept {
    const std::size_t bar = line.find_first_not_of(' ');
    if (bar == 0 || bar == std::string_view::npos || line.compare(bar, 2, "| ") != 0) {
        return 0;
    }
    const std::string_view marks = line.substr(bar + 2);
    const std::size_t caret = marks.find_first_not_of(" \t");
    if (caret == std::string_view::npos || marks[caret] != '^' ||
        marks.find_first_not_of("^-", caret) != std::string_view::npos) {
        return 0;
    }
    return bar + 2;
}

// How wide each character of `shown` is once escaped, in characters, counting characters as
// the renderer does: a byte that is not a continuation byte starts one.
std::vector<std::size_t> escaped_widths(std::string_view shown) {
    std::vector<std::size_t> widths;
    std::string escaped;
    for (std::size_t i = 0; i < shown.size();) {
        std::size_t end = i + 1;
        while (end < shown.size() && is_continuation(static_cast<unsigned char>(shown[end]))) {
            ++end;
        }
        escaped.clear();
        append_escaped(escaped, shown.substr(i, end - i), EscapeStyle::Message);
        widths.push_back(count_chars(escaped.data(), 0, escaped.size()));
        i = end;
    }
    return widths;
}

// `marks` (the marks under `shown`) widened as `shown` is by escaping: see Note [escaped
// excerpts].
std::string widened_marks(std::string_view marks, std::string_view shown) {
    const std::vector<std::size_t> widths = escaped_widths(shown);
    const auto width_at = [&widths](std::size_t column) {
        return column < widths.size() ? widths[column] : std::size_t{1};
    };
    std::string out;
    const std::size_t caret = marks.find('^');
    for (std::size_t i = 0; i < caret; ++i) {
        if (marks[i] == '\t') {
            out += '\t';
        } else {
            out.append(width_at(i), ' ');
        }
    }
    const std::string_view rest = marks.substr(caret);
    if (rest == "^---") {
        out += rest;
        return out;
    }
    std::size_t span = 0;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        span += width_at(caret + i);
    }
    out += '^';
    if (span > 1) {
        out.append(span - 2, '-');
        out += '^';
    }
    return out;
}

}  // namespace

std::string visible_message(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Within an excerpt (from its `-->` line to its marks), the line it shows first, which
    // its marks are under.
    bool in_excerpt = false;
    bool has_shown = false;
    std::string_view shown;
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t found = text.find('\n', start);
        const std::size_t end = found == std::string_view::npos ? text.size() : found;
        const std::string_view line = text.substr(start, end - start);
        const std::size_t numbered = numbered_prefix(line);
        const std::size_t marked = marks_prefix(line);
        if (is_excerpt_head(line)) {
            in_excerpt = true;
            has_shown = false;
        } else if (in_excerpt && numbered != 0 && !has_shown) {
            shown = line.substr(numbered);
            has_shown = true;
        }
        if (in_excerpt && has_shown && marked != 0) {
            out.append(line, 0, marked);
            out += widened_marks(line.substr(marked), shown);
            in_excerpt = false;
        } else {
            append_escaped(out, line, EscapeStyle::Message);
        }
        if (end < text.size()) {
            out += '\n';
        }
        start = end + 1;
    }
    return out;
}

}  // namespace vorn_report
