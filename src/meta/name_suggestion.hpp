#ifndef VORN_META_NAME_SUGGESTION_HPP
#define VORN_META_NAME_SUGGESTION_HPP

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn_meta {

// Note [did you mean]
// A name that is not defined is most often a slip of the keyboard (`itme` for `item`) or of
// case (`whitespace` for `WHITESPACE`), so its error suggests the defined name (or built-in)
// closest to it, when one is close enough to be what was meant:
// - the edit distance counts each inserted, deleted or replaced character and each swap of two
//   neighbours as one edit, with ASCII case ignored: a name that differs in case alone is no
//   edit away, closest of all;
// - a name of n characters is taken to mean one at most max(1, n / 3) edits away; a name of
//   one or two characters only one that differs in case (every one-letter name is one edit
//   from every other);
// - ties go to the nearer distance, then to the candidate listed first (a grammar's rules in
//   definition order, before the built-ins in table order), so the suggestion never depends
//   on anything but the grammar.
// The suggestion is one more line after the error's message, as a syntax hint is (Note
// [syntax hints]): `  = help: did you mean `item`?`. It is part of the finding's message, so
// `vorn check`, the language server and the playground all show it.

/// The candidate closest to `name` if one is close enough to be what was meant (see Note [did
/// you mean]); nothing otherwise. `name` itself among the candidates is passed over.
///
/// Complexity: for each candidate, the product of the two lengths.
[[nodiscard]] std::optional<std::string_view> closest_name(
    std::string_view name, const std::vector<std::string_view>& candidates);

/// The line that suggests `suggestion` (Note [did you mean]), with the line feed before it.
[[nodiscard]] std::string did_you_mean(std::string_view suggestion);

/// The edit distance between `a` and `b` (Note [did you mean]), or more than `bound` once it
/// is sure to exceed it.
[[nodiscard]] std::size_t edit_distance(std::string_view a, std::string_view b, std::size_t bound);

}  // namespace vorn_meta

#endif
