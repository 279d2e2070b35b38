#ifndef VORN_LOWER_PROGRAM_HPP
#define VORN_LOWER_PROGRAM_HPP

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lower/char_sets.hpp"
#include "lower/context.hpp"
#include "lower/forms.hpp"
#include "lower/lead_analysis.hpp"
#include "lower/operations.hpp"
#include "lower/symbol_set.hpp"
#include "meta/optimizer/optimized_expr.hpp"
#include "vorn/byte_set.hpp"

namespace vorn_lower {

// Note [the program]
// A grammar is lowered once to a program of operations, which the generator prints as C++ and
// the interpreter runs: one node per call the generated code makes (`Sequence` is
// `state.sequence` over an and-chain, `Rule` is `state.rule`, `MatchSet` is `state.match_set`,
// ...), an and-chain or or-chain without a call of its own (`And`, `Choice`), or a call of a
// rule (`Call`) or of the skip (`Skip`, `hidden::skip(state)`). Lowering reads the decisions
// of this library: the context of a rule's body and its wrappers (Note [rule wrappers]), where
// skips go (Note [expression shapes]), which skip loop runs (`SkipShape`) and, in the fast
// forms (Note [fast and plain forms]), the fast operations (Note [character sets]) and guards
// (Note [guards]). So the generated code and the interpreter call the parser state's
// operations in exactly the same order, and their pairs, errors, call counts and depth limits
// come out the same.
//
// Nodes live in one array and name their children by index: a chain a slice of `children`, a
// node of one operand its index in `first`. A node may be the child of several: the two tries
// of a repetition in non-atomic context share their operand. Rules reference each other by
// name only, through `Call` nodes, and the skip through `Skip` nodes, so a rule lowers on its
// own (the generator lowers each rule function apart, on several threads) and an expression
// may call rules that are nowhere defined; the interpreter resolves names when it links a whole
// grammar's program (`lower` below), which also lowers the built-ins the grammar calls.
//
// Nodes hold no pointers: texts, lists of strings, sets of characters and sets of next symbols
// are indices into the program's tables, one entry per use (equal tables are not merged here;
// the generator defines each distinct one once per rule function, in the order its code
// refers to them, Note [fast forms in code]). What a node holds is its operation's row of
// `op_table` (its operand and its children); a node is made by the constructor of its shape
// (`Node::text`, `Node::chain`, ...), added through a `ProgramBuilder`, and read through
// accessors that check the operation in debug builds (`node.text_index()`, `node.child()`).
// The printer and the interpreter's linker read the same table.
//
// The skip function (`SkipFunction`, Note [the skip function] in src/generator) is one call
// of the runtime's implicit skip, `ParserState::implicit_skip_with`, which holds the loop and
// runs its fast path (Note [the skip loop] and Note [the fast skip] in the runtime): the node
// holds the loop's `SkipShape`, whose rules both back ends pass to that call, and its fast
// path, if any, as a child read rather than run: `SkipSet` or `SkipLiterals` taken whole
// while the fast paths are on, `SkipComments` the whitespace's fast form (its own child, for
// a grammar with `WHITESPACE`) and the comment after a look at the next byte, or `SkipQuiet`
// the early return where no skip can start.

// Note [places of nodes]
// Lowering keeps where each node's expression was written (Note [source places]), in a table
// beside the nodes rather than in them, so that the nodes stay as small as the interpreter
// and the printer need them: `Program::places` pairs a node with a place and says when the
// node shows that the part of the grammar written there matched. A node lowered from an
// expression with a place stands for it when it succeeds; the operand of an optional or a
// repetition with a place shows that the optional or repetition matched (its operand matched
// once) when it succeeds; a skip to strings that stands for a repetition shows it when it
// moved on; the top node of a rule's function stands for the rule's name. A node may stand
// for several places (an alternative that is itself an optional: `a? | b`), and a place may
// have several nodes (the copies that `e{3}` unrolls to). Parts folded into a fast operation
// (a choice of characters as one set) have no node of their own in the fast forms; every
// part the optimized rules keep has one in the plain forms.

/// Lowers the parts of one grammar, in one of its forms (see Note [the program]). Made once
/// per grammar and then only read, from several threads at once if need be.
class Lowering {
  public:
    /// The lowering of the grammar of `rules`, which must outlive it, in `forms`.
    Lowering(const std::vector<vorn_meta::optimizer::OptimizedRule>& rules, Forms forms);

    /// The forms lowered to.
    [[nodiscard]] Forms forms() const noexcept { return fast_ ? Forms::Fast : Forms::Plain; }

    /// Adds the nodes of `expr` in `context` to `program`; returns the top one. Throws
    /// `vorn_base::Failure` for an expression nested too deeply for the thread's stack, or
    /// too large for 32-bit indices.
    std::uint32_t expression(Program& program, const vorn_meta::optimizer::OptimizedExpr& expr,
                             Context context) const;

    /// Adds the nodes of `rule`'s function, its body inside its wrappers (Note [rule
    /// wrappers]), to `program`; returns the top one.
    std::uint32_t rule(Program& program, const vorn_meta::optimizer::OptimizedRule& rule) const;

    /// Adds the grammar's `SkipFunction` to `program`; returns it.
    std::uint32_t skip_function(Program& program) const;

    /// The grammar's rules by name.
    [[nodiscard]] const RuleTable& table() const noexcept { return table_; }

    /// The grammar's leads in the fast forms, else nullptr.
    [[nodiscard]] const LeadAnalysis* leads() const noexcept { return leads_ ? &*leads_ : nullptr; }

  private:
    const std::vector<vorn_meta::optimizer::OptimizedRule>& rules_;
    RuleTable table_;
    std::optional<LeadAnalysis> leads_;  // the fast forms' guards and skip (Note [guards])
    bool fast_;
};

/// The names of a grammar's rules in the order of the generated enumeration: the built-ins
/// with a pair of their own (`EOI`) that the grammar calls, in table order (`used_builtins`
/// are the built-ins it calls without defining them), then every rule in definition order.
/// The one place that orders them, for the generator and the interpreter.
std::vector<std::string> rule_names(const std::vector<vorn_meta::optimizer::OptimizedRule>& rules,
                                    const std::vector<std::string>& used_builtins);

/// A checked grammar's whole program in `forms`: every rule a routine, in definition order,
/// then the built-ins `used_builtins` (those it calls without defining them) and any other it
/// calls, and the skip function. Throws `vorn_base::Failure` as `Lowering::expression` does.
Program lower(const std::vector<vorn_meta::optimizer::OptimizedRule>& rules,
              const std::vector<std::string>& used_builtins, Forms forms);

}  // namespace vorn_lower

#endif
