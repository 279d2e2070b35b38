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
// skips go (Note [expression shapes]), the skip loop (Note [the skip loop]) and, in the fast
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
// The skip function (`SkipFunction`, Note [the skip function]) is the plain loop behind an
// optional fast path (Note [the fast skip]): `SkipSet` or `SkipLiterals` taken whole while the
// fast paths are on, `SkipComments` the loop of the whitespace's fast form and the comment
// after a look at the next byte, or `SkipQuiet` the early return where no skip can start.

/// A routine of a whole grammar's program: a rule or a built-in, by name.
struct Routine {
    std::string name;    ///< as calls name it
    std::uint32_t root;  ///< the node of its function
};

/// A lowered grammar or part of one (see Note [the program]).
struct Program {
    std::vector<Node> nodes;                             ///< every node
    std::vector<std::uint32_t> children;                 ///< the children of chains
    std::vector<std::string> texts;                      ///< literals and names
    std::vector<std::vector<std::string>> string_lists;  ///< lists of strings
    std::vector<std::vector<vorn::SetMember>> sets;      ///< sets of characters
    std::vector<SymbolSet> symbol_sets;                  ///< sets of next symbols
    /// A whole grammar's rules in definition order, then the built-ins it calls.
    std::vector<Routine> routines;
    std::uint32_t skip = no_node;  ///< a whole grammar's `SkipFunction`

    /// The children of chain `node`.
    [[nodiscard]] const std::uint32_t* children_of(const Node& node) const noexcept {
        return children.data() + node.chain_begin();
    }

    /// The text of `node`, which has one.
    [[nodiscard]] const std::string& text_of(const Node& node) const noexcept {
        return texts[node.text_index()];
    }
};

/// Adds nodes and their table entries to a program: the one way lowering makes nodes. Every
/// adding function returns the new node's index and throws `vorn_meta::Failure` when the
/// program would outgrow its 32-bit indices.
class ProgramBuilder {
  public:
    /// A builder adding to `program`, which must outlive it.
    explicit ProgramBuilder(Program& program) noexcept : program_(program) {}

    /// Adds `node`, made by one of `Node`'s constructors.
    std::uint32_t add(const Node& node);

    /// An operation of no operand and no children (`Node::leaf`).
    std::uint32_t leaf(Op op) { return add(Node::leaf(op)); }

    /// An operation on the text `value` (`Node::text`).
    std::uint32_t text(Op op, std::string_view value);

    /// `rule(r, child)`, `r` the rule named `name`.
    std::uint32_t rule(std::string_view name, std::uint32_t child);

    /// A chain `op` of `children` (`Node::chain`).
    std::uint32_t chain(Op op, const std::vector<std::uint32_t>& children);

    /// An operation on the set of `members` (`Node::set`).
    std::uint32_t set(Op op, std::vector<vorn::SetMember> members, std::uint32_t child = no_node);

    /// An operation on the list `strings` (`Node::strings`).
    std::uint32_t strings(Op op, std::vector<std::string> strings);

    /// Adds `symbols` to the program's table of symbol sets; returns its index.
    std::uint32_t symbol_set(const SymbolSet& symbols);

  private:
    Program& program_;
};

/// Lowers the parts of one grammar, in one of its forms (see Note [the program]). Made once
/// per grammar and then only read, from several threads at once if need be.
class Lowering {
  public:
    /// The lowering of the grammar of `rules`, which must outlive it, in `forms`.
    Lowering(const std::vector<vorn_meta::optimizer::OptimizedRule>& rules, Forms forms);

    /// The forms lowered to.
    [[nodiscard]] Forms forms() const noexcept { return fast_ ? Forms::Fast : Forms::Plain; }

    /// Adds the nodes of `expr` in `context` to `program`; returns the top one. Throws
    /// `vorn_meta::Failure` for an expression nested too deeply for the thread's stack, or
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
/// calls, and the skip function. Throws `vorn_meta::Failure` as `Lowering::expression` does.
Program lower(const std::vector<vorn_meta::optimizer::OptimizedRule>& rules,
              const std::vector<std::string>& used_builtins, Forms forms);

}  // namespace vorn_lower

#endif
