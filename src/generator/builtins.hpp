#ifndef VORN_GENERATOR_BUILTINS_HPP
#define VORN_GENERATOR_BUILTINS_HPP

#include <cstddef>
#include <string>
#include <vector>

#include "generator/layout.hpp"
#include "meta/builtins.hpp"

namespace vorn_generator {

// Note [built-in rules]
// Grammars may call rules they do not define: `ANY`, `EOI`, `SOI`, the stack operations
// `PEEK`, `PEEK_ALL`, `POP`, `POP_ALL` and `DROP`, the ASCII classes, `NEWLINE`, and one rule
// per Unicode property (see Note [the built-in table]). Each has a ready-made member function of
// `struct visible`, and the parser gets those its grammar uses, after its own rules and in the
// order of the table:
//
// - the 19 fixed ones first, in the order just given (the ASCII classes as `ASCII_DIGIT`,
//   `ASCII_NONZERO_DIGIT`, `ASCII_BIN_DIGIT`, `ASCII_OCT_DIGIT`, `ASCII_HEX_DIGIT`,
//   `ASCII_ALPHA_LOWER`, `ASCII_ALPHA_UPPER`, `ASCII_ALPHA`, `ASCII_ALPHANUMERIC`, `ASCII`).
//   Their bodies are runtime calls (`state.skip(1)`, `state.stack_peek()`, ...), ranges with
//   inclusive bounds (`state.match_range(U'0', U'9')`), and, for the classes of several ranges
//   and for `NEWLINE` (`"\n"`, else `"\r\n"`, else `"\r"`), a parenthesised choice written as
//   the code of a grammar choice is. `EOI` alone makes a pair, `Rule::EOI`;
// - then one function per name of `vorn::unicode::unicode_property_names()`, in that order,
//   `state.match_char_by(::vorn::unicode::⟨name⟩)`.
//
// 19 + 259 = 278 functions. None of the names needs escaping (Note [rule identifiers]).

/// One built-in rule: its name in grammars and its member function.
struct BuiltinRule {
    /// The name grammars call it by, `ANY` ... `ZANABAZAR_SQUARE`.
    std::string name;
    /// `static bool ⟨name⟩(::vorn::ParserState<Rule>& state) { return …; }`; `render` it, or
    /// write it with a `CodeWriter`.
    Doc code;
};

/// The number of fixed built-ins, which come before the Unicode properties.
inline constexpr std::size_t fixed_builtin_count = vorn_meta::fixed_builtins.size();

/// Every built-in rule, in table order. See Note [built-in rules].
[[nodiscard]] std::vector<BuiltinRule> generate_builtin_rules();

}  // namespace vorn_generator

#endif
