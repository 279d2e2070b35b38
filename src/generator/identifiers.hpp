#ifndef VORN_GENERATOR_IDENTIFIERS_HPP
#define VORN_GENERATOR_IDENTIFIERS_HPP

#include <string>
#include <string_view>
#include <vector>

#include "meta/optimizer/optimized_expr.hpp"

namespace vorn_generator {

// Note [rule identifiers]
// A rule is named in emitted code by one C++ identifier, used for its enumerator
// (`Rule::⟨id⟩`) and its function (`visible::⟨id⟩`) alike. It is the rule's name as written,
// with `_` appended when the name cannot stand there as it is:
//
// - the C++20 keywords, alternative tokens included (`and`, `not`, `xor_eq`, ...), so that a
//   grammar stays valid when its parser is built as C++20;
// - the names the emitted code itself declares around the rules: `Rule`, `rules`, `hidden`,
//   `visible`;
// - macros common enough to break the build wherever a standard header is included: `NULL`,
//   `EOF`, `errno`, `assert`, `stdin`, `stdout`, `stderr`, and `unix` and `linux`, which GCC
//   predefines in its GNU modes.
//
// Appending can make two rules meet (`char` and `char_` both become `char_`); the generator
// then fails, naming both rules in definition order, instead of emitting code that does not
// compile. Rule names that are the same are the validator's concern and are not reported here.
// The texts that show the name to users (`rule_name`) keep the name as written.

/// The C++ identifier of the rule named `name`. See Note [rule identifiers].
[[nodiscard]] std::string cpp_identifier(std::string_view name);

/// True when `name` gets `_` appended by `cpp_identifier`.
[[nodiscard]] bool needs_escape(std::string_view name) noexcept;

/// Throws `vorn_meta::Failure` with "rule {} and rule {} both map to the C++ name {}" for the
/// first two of `names` (in list order) that differ but have the same C++ identifier. See Note
/// [rule identifiers].
void check_cpp_identifiers(const std::vector<std::string>& names);

/// `check_cpp_identifiers` over the names of `rules`.
void check_cpp_identifiers(const std::vector<vorn_meta::optimizer::OptimizedRule>& rules);

}  // namespace vorn_generator

#endif
