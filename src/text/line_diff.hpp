#ifndef VORN_TEXT_LINE_DIFF_HPP
#define VORN_TEXT_LINE_DIFF_HPP

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vorn_text {

// Note [line diff]
// Two texts given as lines are compared as `diff -u` would show them: a `--- OLD` and a `+++
// NEW` line, then hunks headed `@@ -START,COUNT +START,COUNT @@` (lines counted from 1; an
// empty side's START is the line before which lines would go), each line of a hunk marked ` `
// (in both), `-` (only in the old text) or `+` (only in the new). Hunks keep `context` equal
// lines around each change and merge when their context would touch. The common part is a
// longest common subsequence of lines, after the lines equal at both ends are set aside; past
// `max_compared` lines by `max_compared` lines left in the middle, the middle is shown as the
// old lines replaced by the new ones, so that the cost stays bounded on large texts.

/// How many equal lines a hunk keeps around a change by default.
inline constexpr std::size_t diff_context = 3;

/// The product of the two middles' line counts up to which `unified_diff` looks for the
/// common lines (see Note [line diff]).
inline constexpr std::size_t max_compared = std::size_t{1} << 22;

/// The unified diff from `old_lines` to `new_lines` (see Note [line diff]), every line ending
/// with `\n`; empty when they are equal. Lines hold no line break of their own.
///
/// Complexity: linear in the lines, plus the product of the middles' sizes up to
/// `max_compared`.
[[nodiscard]] std::string unified_diff(const std::vector<std::string>& old_lines,
                                       const std::vector<std::string>& new_lines,
                                       std::string_view old_name, std::string_view new_name,
                                       std::size_t context = diff_context);

}  // namespace vorn_text

#endif
