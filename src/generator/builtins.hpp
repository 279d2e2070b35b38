#ifndef VORN_GENERATOR_BUILTINS_HPP
#define VORN_GENERATOR_BUILTINS_HPP

#include <string_view>

#include "generator/layout.hpp"

namespace vorn_generator {

// Note [built-in rules]
// Grammars may call rules they do not define: `ANY`, `EOI`, `SOI`, the stack operations
// `PEEK`, `PEEK_ALL`, `POP`, `POP_ALL` and `DROP`, the ASCII classes, `NEWLINE`, and one rule
// per Unicode property (see Note [the built-in table]). The parser gets a member function of
// `struct visible` for each built-in its grammar calls without defining, after its own rules and
// in the order of the table. Each is lowered to the program's nodes like a rule and printed by
// the same printer (Note [expression code]): runtime calls (`state.skip(1)`,
// `state.stack_peek()`, `state.match_char_by(::vorn::unicode::⟨name⟩)`, ...), ranges with
// inclusive bounds (`state.match_range(U'0', U'9')`), and, for the classes of several ranges
// and for `NEWLINE` (`"\n"`, else `"\r\n"`, else `"\r"`), a parenthesised choice. `EOI` alone
// makes a pair, `Rule::EOI`. None of the names needs escaping (Note [rule identifiers]).

/// The member function of the built-in `name`,
/// `static bool ⟨name⟩(::vorn::ParserState<Rule>& state) { return …; }`. See Note [built-in
/// rules]. Throws `vorn_base::Failure` for a name that is no built-in.
[[nodiscard]] Doc builtin_doc(std::string_view name);

}  // namespace vorn_generator

#endif
