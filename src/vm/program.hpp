#ifndef VORN_VM_PROGRAM_HPP
#define VORN_VM_PROGRAM_HPP

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "lower/forms.hpp"
#include "meta/optimizer/optimized_expr.hpp"
#include "vm/rule.hpp"
#include "vorn/byte_set.hpp"
#include "vorn/next_symbols.hpp"
#include "vorn/parser_state.hpp"

namespace vorn_vm {

// Note [interpreted forms]
// A grammar is interpreted in the forms the generator emits, one node per emitted call: a
// node is a combinator call (`Sequence` is `state.sequence` of an and-chain, `Rule` is
// `state.rule`, ...), an and-chain or or-chain without a call of its own (`And`, `Choice`), a
// terminal, or the implicit skip between the terms of a non-atomic sequence. Lowering an
// optimized rule reads the same decisions the generator reads (src/lower: the context of a
// rule's body and its wrappers, Note [rule wrappers]; where skips go in sequences and
// repetitions, Note [expression shapes]; the skip loop, Note [the skip loop]), so interpreting
// a program calls the parser state's operations in exactly the order generated code would, and
// the pairs, errors, call counts and depth limits come out the same.
//
// In the fast forms (Note [fast and plain forms]), the same patterns the generator recognises
// (src/lower, Note [character sets]) are nodes of their own, each one call of the state's
// fast-form operations: a set of characters is `MatchSet` (`match_set`), a repetition of one
// in atomic context `RepeatSet` and its kin, and the implicit skip of a grammar whose
// whitespace is a set `SkipSet`. Each makes the plain calls it stands for when the state's
// fast paths are off (Note [fast paths]), so both forms record and count alike.
//
// Nodes live in one array and name their children by index. A rule's node sits at an index
// fixed before any body is lowered, so calls are resolved once: a call of a rule is its
// index, with nothing looked up while parsing. A silent rule has no wrapper and is a copy of
// its body's top node.

/// What a node does: each is one operation of the parser state, or a chain of children.
enum class Op : std::uint8_t {
    String,          ///< `match_string(text)`
    Insensitive,     ///< `match_insensitive(text)`
    Range,           ///< `match_range(first, last)`
    CharBy,          ///< `match_char_by(predicate)`: a Unicode property
    Any,             ///< `skip(1)`
    StartOfInput,    ///< `start_of_input()`
    EndOfInput,      ///< `end_of_input()`
    Peek,            ///< `stack_peek()`
    PeekAll,         ///< `stack_match_peek()`
    Pop,             ///< `stack_pop()`
    PopAll,          ///< `stack_match_pop()`
    Drop,            ///< `stack_drop()`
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
    Rule,            ///< `rule(r, child)`
    Atomic,          ///< `atomic(atomicity, child)`
    ImplicitSkip,    ///< the skip between terms: the skip loop (`child`) in non-atomic context
    MatchSet,        ///< `match_set(set)`
    RepeatSet,       ///< `repeat_set(set)`
    RepeatNotSet,    ///< `repeat_not_set(set)`
    RepeatSetOr,     ///< `repeat_set_or(set, child)`
    RepeatNotSetOr,  ///< `repeat_not_set_or(set, child)`
    SkipSet,         ///< `ImplicitSkip` that runs `skip_set(set)` while the fast paths are on
    Guard,           ///< `child` unless `fails_at(symbols)`, where the result is `flag`
    BareSequence,    ///< `bare_sequence(child && child && ...)`
    BareOptional,    ///< `bare_optional(child)`
    BareRepeat,      ///< `bare_repeat(child)`
    BareAtomic,      ///< `bare_atomic(atomicity, child)`
    AtomicOr,        ///< `atomic_fast_paths() ? child : child`, two children
};

/// One node. Which fields mean what depends on `op`:
/// - `String`, `Insensitive`: `text` and `size`;
/// - `Range`: `first` and `last` code points;
/// - `CharBy`: `predicate`;
/// - `PeekSlice`: `first` the start (an `int32_t`), `last` the end when `flag` is set;
/// - `SkipUntil`: `first` and `size` a slice of `Program::strings`;
/// - `Sequence`, `And`, `Choice`, `BareSequence`: `first` and `size` a slice of
///   `Program::children`; `AtomicOr`: such a slice of two, the fast form and the own form;
/// - `Lookahead`, `Optional`, `Repeat`, `Push`, `RestoreOnErr`, `ImplicitSkip`, `BareOptional`,
///   `BareRepeat`: `first` the child; `Lookahead` is positive when `flag` is set;
/// - `Rule`: `rule` and the child `first`; `Atomic`, `BareAtomic`: `flag` the
///   `vorn::Atomicity` and the child `first`;
/// - `MatchSet`, `RepeatSet`, `RepeatNotSet`: `set`; `RepeatSetOr`, `RepeatNotSetOr`: `set`
///   and the child `first`, the choice's other alternatives; `SkipSet`: `set` and the child
///   `first`, the plain skip loop;
/// - `Guard`: `symbols` and the child `first`; the result where the child is left untried is
///   `flag` (true for a negative predicate, false otherwise).
///
/// `run`, `child` and `children` are filled by `link` (machine.hpp), once the node array is
/// complete: the node's handler, and its children as pointers.
struct Node {
    /// How a node runs: `run(node, state)` is the node's emitted call.
    using Handler = bool (*)(const Node&, vorn::ParserState<Rule>&);

    Handler run = nullptr;
    Op op = Op::Any;
    std::uint8_t flag = 0;
    Rule rule{};
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    std::uint32_t size = 0;
    union {
        const char* text;
        bool (*predicate)(char32_t) noexcept;
        const std::string_view* strings;
        const vorn::ByteSet* set;
        const vorn::NextSymbols* symbols;
    };
    const Node* child = nullptr;
    const Node* const* children = nullptr;

    Node() : text(nullptr) {}
};

/// A grammar lowered to nodes (see Note [interpreted forms]).
struct Program {
    std::vector<Node> nodes;                ///< every node
    std::vector<std::uint32_t> children;    ///< the children of chains, slice by slice
    std::vector<const Node*> linked;        ///< `children` as pointers, once linked
    std::vector<std::string_view> strings;  ///< the strings of `SkipUntil`s, slice by slice
    std::deque<std::string> texts;          ///< what literal nodes point into
    /// The members of the sets of characters `sets` test, one vector per set.
    std::deque<std::vector<vorn::SetMember>> set_members;
    /// What `set` nodes point to.
    std::deque<vorn::ByteSet> sets;
    /// What `Guard` nodes point to.
    std::deque<vorn::NextSymbols> symbol_sets;
    /// The node of each rule, in the order of `rule_names` (`EOI` first when called).
    std::vector<std::uint32_t> rule_nodes;
};

/// The names of a grammar's rules in the order of the generated enumeration: `EOI` first when
/// the grammar calls it (`used_builtins` are the built-ins it calls without defining them),
/// then every rule in definition order.
std::vector<std::string> rule_names(const std::vector<vorn_meta::optimizer::OptimizedRule>& rules,
                                    const std::vector<std::string>& used_builtins);

/// Lowers a checked grammar's optimized rules, whose rules `names` holds in the order of
/// `rule_names`, in `forms` (see Note [interpreted forms]). Throws `vorn_meta::Failure` for a
/// grammar nested too deeply to lower on the calling thread's stack, or too large for 32-bit node
/// indices.
Program lower(const std::vector<vorn_meta::optimizer::OptimizedRule>& rules,
              const std::vector<std::string>& used_builtins, const RuleNames& names,
              vorn_lower::Forms forms);

}  // namespace vorn_vm

#endif
