#ifndef VORN_GENERATOR_EXPR_CODE_HPP
#define VORN_GENERATOR_EXPR_CODE_HPP

#include <string>
#include <vector>

#include "generator/layout.hpp"
#include "lower/context.hpp"
#include "lower/program.hpp"
#include "meta/optimizer/optimized_expr.hpp"

namespace vorn_generator {

// Note [expression code]
// The code of an expression is one C++ expression of type `bool` over a variable `state`, the
// parser state (`::vorn::ParserState<Rule>&`), that tries to match the expression at the
// current position. It is placed in the `visible` struct of the generated parser, where rules
// are called as `visible::⟨id⟩(state)` and the implicit whitespace as `hidden::skip(state)`.
// With ⟨e⟩ the code of a sub-expression and every closure
// `[](::vorn::ParserState<Rule>& state) { return …; }`:
//
//     Literal              state.match_string("…")
//     InsensitiveLiteral   state.match_insensitive("…")
//     CharRange            state.match_range(U'a', U'z')     (the first character of each bound)
//     Identifier           visible::⟨id⟩(state)              (rules and built-ins alike)
//     PeekSlice            state.stack_match_peek_slice(1, ::std::optional<::std::int32_t>(-1),
//                                                       ::vorn::MatchDir::BottomToTop)
//                          (`::std::nullopt` for an absent end)
//     PositivePredicate    state.lookahead(true, closure of ⟨e⟩)
//     NegativePredicate    state.lookahead(false, closure of ⟨e⟩)
//     Sequence             state.sequence(closure of ⟨e1⟩ && hidden::skip(state) && ⟨e2⟩ ...)
//     Choice               (⟨e1⟩ || ⟨e2⟩ || ...)
//     Optional             state.optional(closure of ⟨e⟩)
//     Repeat               state.sequence(closure of state.optional(closure of ⟨e⟩ &&
//                              state.repeat(closure of state.sequence(closure of
//                              hidden::skip(state) && ⟨e⟩))))
//     SkipUntil            state.skip_until("…", "…")
//     Push                 state.stack_push(closure of ⟨e⟩)
//     RestoreOnErr         state.restore_on_err(closure of ⟨e⟩)
//
// A sequence is flattened through its right operands only: `Sequence(a, Sequence(b, c))` is
// one call over a, b and c, while `Sequence(Sequence(a, b), c)` keeps the inner call as its
// first element. A choice has no call of its own, so it is flattened through choices on either
// side: `Choice(a, Choice(b, c))` and `Choice(Choice(a, b), c)` both give `(⟨a⟩ || ⟨b⟩ || ⟨c⟩)`,
// with no inner parentheses. The `Repeat` form holds the code of its operand twice: once for
// the first match, once for every further one after a skip, each further try in a `sequence`
// of its own so that a failed try gives back the whitespace it skipped.
//
// Atomic code, for atomic rules and for `WHITESPACE` and `COMMENT`, differs in two forms only
// and never skips: a sequence is `state.sequence(closure of ⟨e1⟩ && ⟨e2⟩ ...)` and a
// repetition `state.repeat(closure of ⟨e⟩)`. Sub-expressions take the context of the whole.
// Which form a context gets is decided in Note [expression shapes].
//
// `skip_until` takes its strings as separate arguments, so their number is known at compile
// time and the call is one expression wherever it stands. An empty list, which the optimizer
// does not make, skips to the end of the input: `state.skip_until(nullptr, 0)`.
//
// The code is printed from the expression's program (Note [the program] in src/lower), one
// call per node, so these forms are decided there, once for the generator and the
// interpreter: lowering makes a sequence's one chain, the skips and the two tries of a
// repetition, and in the fast forms the fast operations and guards (Note [fast forms in code]).
// The built-ins are printed by the same printer from their own nodes (Note [built-in rules]),
// and the member of the parser state each operation calls is its row of `op_table`.
// A node that is the child of several, the operand of a repetition, is printed once and its
// code shared. Lowering and printing recurse, one level per level of nesting in the grammar
// text (the long chains that the optimizer makes are flattened in loops), under a `DepthGuard`.

/// Where expression code runs: outside atomic rules, with `hidden::skip(state)` between the
/// elements of sequences and repetitions, or inside them, without (see
/// Note [expression shapes]).
using ExprContext = vorn_lower::Context;

class FastForms;

/// The code of node `node` of `program`, the tables it refers to named in `tables` (see Note
/// [fast forms in code]). See Note [expression code]. Throws `vorn_base::Failure` when the
/// nodes are nested too deeply for the thread's stack.
[[nodiscard]] Doc node_doc(const vorn_lower::Program& program, std::uint32_t node,
                           FastForms& tables);

/// `state.stack_match_peek_slice(⟨start⟩, ⟨end⟩, ::vorn::MatchDir::BottomToTop)` of the
/// `PeekSlice` node `node`, for the expression code and direct code alike.
[[nodiscard]] Doc peek_slice_doc(const vorn_lower::Node& node);

/// `state.skip_until("…", "…")` of `texts`; for no strings, which the optimizer does not make,
/// `state.skip_until(nullptr, 0)`, to the end of the input.
[[nodiscard]] Doc skip_until_doc(const std::vector<std::string>& texts);

/// `*lowering`, or for none the plain forms outside any grammar.
[[nodiscard]] const vorn_lower::Lowering& lowering_or_plain(const vorn_lower::Lowering* lowering);

/// The code of `expr` in `context`, lowered by `lowering` (the plain forms outside any grammar
/// without one). See Note [expression code]. Throws `vorn_base::Failure` when the tree is
/// nested too deeply for the thread's stack.
[[nodiscard]] Doc expr_doc(const vorn_meta::optimizer::OptimizedExpr& expr, ExprContext context,
                           const vorn_lower::Lowering* lowering = nullptr);

}  // namespace vorn_generator

#endif
