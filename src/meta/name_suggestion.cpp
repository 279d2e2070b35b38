/*
 * Finds the known name nearest to a mistyped one and words the help line for it. Names are folded
 * to lower case, then compared by an edit distance that gives up past a limit set by the name's
 * length. Candidates are tried in order and the best so far is kept.
 */
#include "meta/name_suggestion.hpp"

#include <algorithm>

namespace vorn_meta {

namespace {

char lower(char c) noexcept {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string folded(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), lower);
    return out;
}

}  // namespace

std::size_t edit_distance(std::string_view a, std::string_view b, std::size_t bound) {
    const std::size_t apart = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
    if (apart > bound) {
        return bound + 1;
    }
    // Three rows of the table of distances between prefixes: the swap of two neighbours looks
    // two rows back.
    std::vector<std::size_t> before(b.size() + 1);
    std::vector<std::size_t> last(b.size() + 1);
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) {
        last[j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        row[0] = i;
        std::size_t least = row[0];
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t replace = last[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            row[j] = std::min({last[j] + 1, row[j - 1] + 1, replace});
            // For `itme` against `item` the last cell takes this path: the distance between the
            // prefixes `it` is 0, so the swap costs 1 where two replacements would cost 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                row[j] = std::min(row[j], before[j - 2] + 1);
            }
            least = std::min(least, row[j]);
        }
        // No later cell can drop back to the bound: it builds on this row, or is a swap that costs
        // at least as much as some cell here.
        if (least > bound) {
            return bound + 1;
        }
        // The finished row becomes `last`, and the oldest buffer is reused for the next.
        std::swap(before, last);
        std::swap(last, row);
    }
    return last[b.size()];
}

std::optional<std::string_view> closest_name(std::string_view name,
                                             const std::vector<std::string_view>& candidates) {
    const std::string key = folded(name);
    // Names shorter than 3 characters are only taken to mean a name that differs in case.
    const std::size_t bound = name.size() < 3 ? 0 : std::max<std::size_t>(1, name.size() / 3);
    std::optional<std::string_view> best;
    // One past the bound, so the strict comparison below accepts distances up to the bound and
    // leaves a tie with the earlier candidate.
    std::size_t best_distance = bound + 1;
    for (const std::string_view candidate : candidates) {
        if (candidate == name) {
            continue;
        }
        const std::size_t distance = edit_distance(key, folded(candidate), bound);
        if (distance < best_distance) {
            best = candidate;
            best_distance = distance;
        }
    }
    return best;
}

std::string did_you_mean(std::string_view suggestion) {
    return "\n  = help: did you mean `" + std::string(suggestion) + "`?";
}

}  // namespace vorn_meta
