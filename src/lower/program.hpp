#ifndef VORN_LOWER_PROGRAM_HPP
#define VORN_LOWER_PROGRAM_HPP

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "lower/char_sets.hpp"
#include "lower/context.hpp"
#include "lower/forms.hpp"
#include "lower/lead_analysis.hpp"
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
// refers to them, Note [fast forms in code]).
//
// The skip function (`SkipFunction`, Note [the skip function]) is the plain loop behind an
// optional fast path (Note [the fast skip]): `SkipSet` or `SkipLiterals` taken whole while the
// fast paths are on, `SkipComments` the loop of the whitespace's fast form and the comment
// after a look at the next byte, or `SkipQuiet` the early return where no skip can start.

/// What a node does: each is one operation of the parser state, a chain of children, or a call.
enum class Op : std::uint8_t {
    String,          ///< `match_string(text)`
    Insensitive,     ///< `match_insensitive(text)`
    Range,           ///< `match_range(first, last)`
    Call,            ///< a call of the rule or built-in named `text`
    PeekSlice,       ///< `stack_match_peek_slice(start, end, BottomToTop)`
    SkipUntil,       ///< `skip_until(strings...)`
    Lookahead,       ///< `lookahead(positive, child)`
    Sequence,        ///< `sequence(child && child && ...)`
    And,             ///< `child && child && ...`, no call of its own
    Choice,          ///< `child || child || ...`
    Optional,        ///< `optional(child)`
    Repeat,          ///< `repeat(child)`
    Push,            ///< `stack_push(child)`
    RestoreOnErr,    ///< `restore_on_err(child)`
    Rule,            ///< `rule(r, child)`, `r` the rule named `text`
    Atomic,          ///< `atomic(atomicity, child)`
    Skip,            ///< the implicit skip, a call of the skip function
    MatchSet,        ///< `match_set(set)`
    MatchLiterals,   ///< `match_literals(strings)`
    RepeatSet,       ///< `repeat_set(set)`
    RepeatNotSet,    ///< `repeat_not_set(set)`
    RepeatSetOr,     ///< `repeat_set_or(set, child)`
    RepeatNotSetOr,  ///< `repeat_not_set_or(set, child)`
    RepeatUntil,     ///< `repeat_until(strings)`
    Guard,           ///< `child` unless `fails_at(symbols)`, where the result is `flag`
    BareSequence,    ///< `bare_sequence(child && child && ...)`
    BareOptional,    ///< `bare_optional(child)`
    BareRepeat,      ///< `bare_repeat(child)`
    BareAtomic,      ///< `bare_atomic(atomicity, child)`
    AtomicOr,        ///< `atomic_fast_paths() ? child : child`, two children
    SkipFunction,    ///< the skip function: the plain loop `first` after the fast path `last`
    SkipSet,         ///< `skip_set(set)`
    SkipLiterals,    ///< `skip_literals(strings)`
    SkipComments,    ///< the whitespace `first` and the comment `last` until it fails
    SkipQuiet,       ///< the skip is done where `fails_at(symbols)`
    CharBy,          ///< `match_char_by(predicate)`: a Unicode property
    Any,             ///< `skip(1)`
    StartOfInput,    ///< `start_of_input()`
    EndOfInput,      ///< `end_of_input()`
    Peek,            ///< `stack_peek()`
    PeekAll,         ///< `stack_match_peek()`
    Pop,             ///< `stack_pop()`
    PopAll,          ///< `stack_match_pop()`
    Drop,            ///< `stack_drop()`
};

/// No node: an absent child of a `SkipFunction` or `SkipComments`.
inline constexpr std::uint32_t no_node = std::numeric_limits<std::uint32_t>::max();

/// One node. Which fields mean what depends on `op`:
/// - `String`, `Insensitive`, `Call`: `index` a text;
/// - `Range`: `first` and `last` code points;
/// - `CharBy`: `index` the Unicode property (`vorn_meta::find_unicode_property`);
/// - `PeekSlice`: `first` the start (an `int32_t`), `last` the end when `flag` is set;
/// - `SkipUntil`, `MatchLiterals`, `RepeatUntil`, `SkipLiterals`: `index` a list of strings;
/// - `Sequence`, `And`, `Choice`, `BareSequence`: `first` and `size` a slice of `children`;
///   `AtomicOr`: such a slice of two, the fast form and the own form;
/// - `Lookahead`, `Optional`, `Repeat`, `Push`, `RestoreOnErr`, `BareOptional`, `BareRepeat`:
///   `first` the child; `Lookahead` is positive when `flag` is set;
/// - `Rule`: `index` the text of the rule's name and the child `first`; `Atomic`,
///   `BareAtomic`: `flag` the `vorn::Atomicity` and the child `first`;
/// - `MatchSet`, `RepeatSet`, `RepeatNotSet`, `SkipSet`: `index` a set; `RepeatSetOr`,
///   `RepeatNotSetOr`: `index` a set and the child `first`, the choice's other alternatives;
/// - `Guard`: `index` a set of symbols and the child `first`; the result where the child is
///   left untried is `flag` (true for a negative predicate, false otherwise);
/// - `SkipFunction`: `flag` the `SkipShape`, `first` the plain loop (`no_node` for none),
///   `last` the fast path (`no_node` for none);
/// - `SkipComments`: `first` the whitespace's fast form (`no_node` for none), `last` the call
///   of the comment, `index` the set of symbols at which no comment starts;
/// - `SkipQuiet`: `index` the set of symbols at which no skip starts, `first` the whitespace's
///   fast form where it has one (`no_node` for none), which the generated code defines but
///   does not take.
struct Node {
    Op op = Op::Any;          ///< what it does
    std::uint8_t flag = 0;    ///< see above
    std::uint32_t first = 0;  ///< see above
    std::uint32_t last = 0;   ///< see above
    std::uint32_t size = 0;   ///< see above
    std::uint32_t index = 0;  ///< see above
};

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
        return children.data() + node.first;
    }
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

/// The names of a grammar's rules in the order of the generated enumeration: `EOI` first when
/// the grammar calls it (`used_builtins` are the built-ins it calls without defining them),
/// then every rule in definition order.
std::vector<std::string> rule_names(const std::vector<vorn_meta::optimizer::OptimizedRule>& rules,
                                    const std::vector<std::string>& used_builtins);

/// A checked grammar's whole program in `forms`: every rule a routine, in definition order,
/// then the built-ins `used_builtins` (those it calls without defining them) and any other it
/// calls, and the skip function. Throws `vorn_base::Failure` as `Lowering::expression` does.
Program lower(const std::vector<vorn_meta::optimizer::OptimizedRule>& rules,
              const std::vector<std::string>& used_builtins, Forms forms);

/// Adds the nodes of the built-in `name` to `program` (see Note [the built-in table]); returns
/// the top one. Throws `vorn_base::Failure` for a name that is no built-in.
std::uint32_t lower_builtin(Program& program, const std::string& name);

}  // namespace vorn_lower

#endif
