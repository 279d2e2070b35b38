#ifndef VORN_LOWER_OPERATIONS_HPP
#define VORN_LOWER_OPERATIONS_HPP

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lower/skip_shape.hpp"
#include "lower/symbol_set.hpp"
#include "meta/source_place.hpp"
#include "vorn/byte_set.hpp"
#include "vorn/modes.hpp"

namespace vorn_lower {

/// What a node does: each is one operation of the parser state, a chain of children, or a call
/// (see Note [the program]). `op_table` says what each takes.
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
    MatchLiterals,   ///< `match_literals(literals)`
    RepeatSet,       ///< `repeat_set(set)`
    RepeatNotSet,    ///< `repeat_not_set(set)`
    RepeatSetOr,     ///< `repeat_set_or(set, child)`
    RepeatNotSetOr,  ///< `repeat_not_set_or(set, child)`
    RepeatUntil,     ///< `repeat_until(strings)`
    Guard,           ///< `child` unless `fails_at(symbols)`, where the result is `untried`
    BareSequence,    ///< `bare_sequence(child && child && ...)`
    BareOptional,    ///< `bare_optional(child)`
    BareRepeat,      ///< `bare_repeat(child)`
    BareAtomic,      ///< `bare_atomic(atomicity, child)`
    AtomicOr,        ///< `atomic_fast_paths() ? child : child`, two children
    SkipFunction,    ///< the skip function: `implicit_skip_with` of its shape's rules
    SkipSet,         ///< the skip's fast path `fast_skip::whitespace(set)`
    SkipLiterals,    ///< the skip's fast path `fast_skip::whitespace(literals)`
    SkipComments,    ///< the skip's fast path of the whitespace's fast form and comments
    SkipQuiet,       ///< the skip's fast path `fast_skip::nothing_at(symbols)`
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

/// What a node holds besides its children.
enum class Operand : std::uint8_t {
    None,       ///< nothing
    Text,       ///< a text: `Node::text_index`
    Range,      ///< code points: `Node::range_first`, `Node::range_last`
    Slice,      ///< a slice of the stack: `Node::slice_start`, `Node::slice_end`
    Property,   ///< a Unicode property: `Node::property`
    Strings,    ///< a list of strings, searched for: `Node::strings_index`
    Literals,   ///< a list of strings, a choice of literals: `Node::strings_index`
    Set,        ///< a set of characters: `Node::set_index`
    Symbols,    ///< a set of next symbols: `Node::symbols_index`
    Polarity,   ///< whether a lookahead is positive: `Node::positive`
    Atomicity,  ///< a `vorn::Atomicity`: `Node::atomicity`
    Shape,      ///< a `SkipShape`: `Node::skip_shape`
};

/// Which children a node has.
enum class Arity : std::uint8_t {
    Leaf,   ///< none
    One,    ///< `Node::child`, run
    Aside,  ///< `Node::child`, `no_node` for none, never run: a part its parent reads
    Chain,  ///< a slice of the program's children: `Program::children_of`
};

/// What an operation takes.
struct OpInfo {
    Op op;                  ///< the operation
    std::string_view name;  ///< its name, as the enumerator's
    /// The member of the parser state it calls (`skip`, of one character, for `Any`); empty
    /// where there is none: `Call`, `Skip`, the chains `And`, `Choice` and `AtomicOr`, `Guard`,
    /// the skip function, which calls `implicit_skip_with`, and its fast paths, which are
    /// arguments of that call.
    std::string_view callee;
    Operand operand;  ///< what it holds
    Arity arity;      ///< its children
};

/// Every operation, in the order of `Op`: what the printer and the interpreter's linker read
/// to know a node's fields.
inline constexpr OpInfo op_table[] = {
    {Op::String, "String", "match_string", Operand::Text, Arity::Leaf},
    {Op::Insensitive, "Insensitive", "match_insensitive", Operand::Text, Arity::Leaf},
    {Op::Range, "Range", "match_range", Operand::Range, Arity::Leaf},
    {Op::Call, "Call", "", Operand::Text, Arity::Leaf},
    {Op::PeekSlice, "PeekSlice", "stack_match_peek_slice", Operand::Slice, Arity::Leaf},
    {Op::SkipUntil, "SkipUntil", "skip_until", Operand::Strings, Arity::Leaf},
    {Op::Lookahead, "Lookahead", "lookahead", Operand::Polarity, Arity::One},
    {Op::Sequence, "Sequence", "sequence", Operand::None, Arity::Chain},
    {Op::And, "And", "", Operand::None, Arity::Chain},
    {Op::Choice, "Choice", "", Operand::None, Arity::Chain},
    {Op::Optional, "Optional", "optional", Operand::None, Arity::One},
    {Op::Repeat, "Repeat", "repeat", Operand::None, Arity::One},
    {Op::Push, "Push", "stack_push", Operand::None, Arity::One},
    {Op::RestoreOnErr, "RestoreOnErr", "restore_on_err", Operand::None, Arity::One},
    {Op::Rule, "Rule", "rule", Operand::Text, Arity::One},
    {Op::Atomic, "Atomic", "atomic", Operand::Atomicity, Arity::One},
    {Op::Skip, "Skip", "", Operand::None, Arity::Leaf},
    {Op::MatchSet, "MatchSet", "match_set", Operand::Set, Arity::Leaf},
    {Op::MatchLiterals, "MatchLiterals", "match_literals", Operand::Literals, Arity::Leaf},
    {Op::RepeatSet, "RepeatSet", "repeat_set", Operand::Set, Arity::Leaf},
    {Op::RepeatNotSet, "RepeatNotSet", "repeat_not_set", Operand::Set, Arity::Leaf},
    {Op::RepeatSetOr, "RepeatSetOr", "repeat_set_or", Operand::Set, Arity::One},
    {Op::RepeatNotSetOr, "RepeatNotSetOr", "repeat_not_set_or", Operand::Set, Arity::One},
    {Op::RepeatUntil, "RepeatUntil", "repeat_until", Operand::Strings, Arity::Leaf},
    {Op::Guard, "Guard", "", Operand::Symbols, Arity::One},
    {Op::BareSequence, "BareSequence", "bare_sequence", Operand::None, Arity::Chain},
    {Op::BareOptional, "BareOptional", "bare_optional", Operand::None, Arity::One},
    {Op::BareRepeat, "BareRepeat", "bare_repeat", Operand::None, Arity::One},
    {Op::BareAtomic, "BareAtomic", "bare_atomic", Operand::Atomicity, Arity::One},
    {Op::AtomicOr, "AtomicOr", "", Operand::None, Arity::Chain},
    {Op::SkipFunction, "SkipFunction", "", Operand::Shape, Arity::Aside},
    {Op::SkipSet, "SkipSet", "", Operand::Set, Arity::Leaf},
    {Op::SkipLiterals, "SkipLiterals", "", Operand::Literals, Arity::Leaf},
    {Op::SkipComments, "SkipComments", "", Operand::Symbols, Arity::Aside},
    {Op::SkipQuiet, "SkipQuiet", "", Operand::Symbols, Arity::Leaf},
    {Op::CharBy, "CharBy", "match_char_by", Operand::Property, Arity::Leaf},
    {Op::Any, "Any", "skip", Operand::None, Arity::Leaf},
    {Op::StartOfInput, "StartOfInput", "start_of_input", Operand::None, Arity::Leaf},
    {Op::EndOfInput, "EndOfInput", "end_of_input", Operand::None, Arity::Leaf},
    {Op::Peek, "Peek", "stack_peek", Operand::None, Arity::Leaf},
    {Op::PeekAll, "PeekAll", "stack_match_peek", Operand::None, Arity::Leaf},
    {Op::Pop, "Pop", "stack_pop", Operand::None, Arity::Leaf},
    {Op::PopAll, "PopAll", "stack_match_pop", Operand::None, Arity::Leaf},
    {Op::Drop, "Drop", "stack_drop", Operand::None, Arity::Leaf},
};

/// The number of operations.
inline constexpr std::size_t op_count = std::size(op_table);

/// What `op` takes.
[[nodiscard]] constexpr const OpInfo& op_info(Op op) noexcept {
    return op_table[static_cast<std::size_t>(op)];
}

namespace detail {

// Whether row i of the table is operation i, and the last row the last enumerator, so that
// `op_info` reads the right row of every operation.
constexpr bool op_table_in_order() {
    for (std::size_t i = 0; i < op_count; ++i) {
        if (static_cast<std::size_t>(op_table[i].op) != i) {
            return false;
        }
    }
    return op_table[op_count - 1].op == Op::Drop;
}

static_assert(op_table_in_order(), "op_table lists every operation once, in the order of Op");

}  // namespace detail

/// No node: an absent child (see `Arity`).
inline constexpr std::uint32_t no_node = std::numeric_limits<std::uint32_t>::max();

/// One node of a program: an operation, its operand and its children (see Note [the
/// program]). Made by the constructor of its kind of operation and read through accessors that
/// check, in debug builds, that the operation has what is asked for; in release builds each is
/// one load.
class Node {
  public:
    /// An `Any` node; assign a made one over it.
    constexpr Node() = default;

    // ---- constructors, one per shape of operation ----------------------------------------

    /// An operation of `Operand::None` and `Arity::Leaf`: `Skip`, `Any`, `EndOfInput`, ...
    [[nodiscard]] static constexpr Node leaf(Op op) noexcept {
        assert(info_is(op, Operand::None, Arity::Leaf));
        return Node(op);
    }

    /// An operation on the text `text` (an index into `Program::texts`): `String`,
    /// `Insensitive`, `Call`.
    [[nodiscard]] static constexpr Node text(Op op, std::uint32_t text) noexcept {
        assert(info_is(op, Operand::Text, Arity::Leaf));
        Node node(op);
        node.index_ = text;
        return node;
    }

    /// `match_range(first, last)`.
    [[nodiscard]] static constexpr Node range(char32_t first, char32_t last) noexcept {
        Node node(Op::Range);
        node.first_ = first;
        node.last_ = last;
        return node;
    }

    /// `stack_match_peek_slice(start, end, BottomToTop)`.
    [[nodiscard]] static constexpr Node peek_slice(std::int32_t start,
                                                   std::optional<std::int32_t> end) noexcept {
        Node node(Op::PeekSlice);
        node.first_ = static_cast<std::uint32_t>(start);
        node.flag_ = end ? 1 : 0;
        node.last_ = end ? static_cast<std::uint32_t>(*end) : 0;
        return node;
    }

    /// `match_char_by` of the Unicode property `property`
    /// (`vorn_meta::find_unicode_property`).
    [[nodiscard]] static constexpr Node char_by(std::uint32_t property) noexcept {
        Node node(Op::CharBy);
        node.index_ = property;
        return node;
    }

    /// An operation on a list of strings `strings` (an index into `Program::string_lists`):
    /// `SkipUntil`, `RepeatUntil`, `MatchLiterals`, `SkipLiterals`.
    [[nodiscard]] static constexpr Node strings(Op op, std::uint32_t strings) noexcept {
        assert(op_info(op).arity == Arity::Leaf && (op_info(op).operand == Operand::Strings ||
                                                    op_info(op).operand == Operand::Literals));
        Node node(op);
        node.index_ = strings;
        return node;
    }

    /// An operation on the set of characters `set` (an index into `Program::sets`): `MatchSet`,
    /// `RepeatSet`, `RepeatNotSet`, `SkipSet`; and with the child `child`, `RepeatSetOr` and
    /// `RepeatNotSetOr`.
    [[nodiscard]] static constexpr Node set(Op op, std::uint32_t set,
                                            std::uint32_t child = no_node) noexcept {
        assert(op_info(op).operand == Operand::Set &&
               (op_info(op).arity == Arity::One) == (child != no_node));
        Node node(op);
        node.index_ = set;
        node.first_ = child;
        return node;
    }

    /// An operation of one child and no operand: `Optional`, `Repeat`, `Push`, ...
    [[nodiscard]] static constexpr Node with_child(Op op, std::uint32_t child) noexcept {
        assert(info_is(op, Operand::None, Arity::One));
        Node node(op);
        node.first_ = child;
        return node;
    }

    /// `lookahead(positive, child)`.
    [[nodiscard]] static constexpr Node lookahead(bool positive, std::uint32_t child) noexcept {
        Node node(Op::Lookahead);
        node.flag_ = positive ? 1 : 0;
        node.first_ = child;
        return node;
    }

    /// `rule(r, child)`, `r` the rule whose name is the text `name`.
    [[nodiscard]] static constexpr Node rule(std::uint32_t name, std::uint32_t child) noexcept {
        Node node(Op::Rule);
        node.index_ = name;
        node.first_ = child;
        return node;
    }

    /// `Atomic` or `BareAtomic` of `atomicity` around `child`.
    [[nodiscard]] static constexpr Node atomic(Op op, vorn::Atomicity atomicity,
                                               std::uint32_t child) noexcept {
        assert(info_is(op, Operand::Atomicity, Arity::One));
        Node node(op);
        node.flag_ = static_cast<std::uint8_t>(atomicity);
        node.first_ = child;
        return node;
    }

    /// A chain of `size` children from `begin` in `Program::children`: `Sequence`, `And`,
    /// `Choice`, `BareSequence`, `AtomicOr`.
    [[nodiscard]] static constexpr Node chain(Op op, std::uint32_t begin,
                                              std::uint32_t size) noexcept {
        assert(info_is(op, Operand::None, Arity::Chain));
        Node node(op);
        node.first_ = begin;
        node.size_ = size;
        return node;
    }

    /// `child` unless `fails_at(symbols)` (an index into `Program::symbol_sets`), where the
    /// result is `untried`.
    [[nodiscard]] static constexpr Node guard(std::uint32_t symbols, std::uint32_t child,
                                              bool untried) noexcept {
        Node node(Op::Guard);
        node.index_ = symbols;
        node.first_ = child;
        node.flag_ = untried ? 1 : 0;
        return node;
    }

    /// The skip function of `shape`, which is the runtime's implicit skip of the rules `shape`
    /// names, after the fast path `fast` (`no_node` for none): a `SkipSet`, `SkipLiterals`,
    /// `SkipComments` or `SkipQuiet`.
    [[nodiscard]] static constexpr Node skip_function(SkipShape shape,
                                                      std::uint32_t fast) noexcept {
        Node node(Op::SkipFunction);
        node.flag_ = static_cast<std::uint8_t>(shape);
        node.first_ = fast;
        return node;
    }

    /// The whitespace's fast form `whitespace` (a `SkipSet` or `SkipLiterals`, `no_node` for
    /// a grammar without `WHITESPACE`), then the comment until it fails, the comment only where
    /// the next symbol is not in `symbols` (an index into `Program::symbol_sets`).
    [[nodiscard]] static constexpr Node skip_comments(std::uint32_t symbols,
                                                      std::uint32_t whitespace) noexcept {
        Node node(Op::SkipComments);
        node.index_ = symbols;
        node.first_ = whitespace;
        return node;
    }

    /// The skip done where the next symbol is in `symbols` (an index into
    /// `Program::symbol_sets`).
    [[nodiscard]] static constexpr Node skip_quiet(std::uint32_t symbols) noexcept {
        Node node(Op::SkipQuiet);
        node.index_ = symbols;
        return node;
    }

    // ---- accessors -----------------------------------------------------------------------

    /// What the node does.
    [[nodiscard]] constexpr Op op() const noexcept { return op_; }

    /// The text of an `Operand::Text` node, an index into `Program::texts`.
    [[nodiscard]] constexpr std::uint32_t text_index() const noexcept {
        assert(operand_is(Operand::Text));
        return index_;
    }

    /// A `Range`'s first code point.
    [[nodiscard]] constexpr char32_t range_first() const noexcept {
        assert(op_ == Op::Range);
        return first_;
    }

    /// A `Range`'s last code point.
    [[nodiscard]] constexpr char32_t range_last() const noexcept {
        assert(op_ == Op::Range);
        return last_;
    }

    /// A `PeekSlice`'s start.
    [[nodiscard]] constexpr std::int32_t slice_start() const noexcept {
        assert(op_ == Op::PeekSlice);
        return static_cast<std::int32_t>(first_);
    }

    /// A `PeekSlice`'s end, or nothing for none.
    [[nodiscard]] constexpr std::optional<std::int32_t> slice_end() const noexcept {
        assert(op_ == Op::PeekSlice);
        return flag_ != 0 ? std::optional<std::int32_t>(static_cast<std::int32_t>(last_))
                          : std::nullopt;
    }

    /// A `CharBy`'s Unicode property (`vorn_meta::find_unicode_property`).
    [[nodiscard]] constexpr std::uint32_t property() const noexcept {
        assert(op_ == Op::CharBy);
        return index_;
    }

    /// The list of strings of an `Operand::Strings` or `Operand::Literals` node, an index into
    /// `Program::string_lists`.
    [[nodiscard]] constexpr std::uint32_t strings_index() const noexcept {
        assert(operand_is(Operand::Strings) || operand_is(Operand::Literals));
        return index_;
    }

    /// The set of an `Operand::Set` node, an index into `Program::sets`.
    [[nodiscard]] constexpr std::uint32_t set_index() const noexcept {
        assert(operand_is(Operand::Set));
        return index_;
    }

    /// The symbols of an `Operand::Symbols` node, an index into `Program::symbol_sets`.
    [[nodiscard]] constexpr std::uint32_t symbols_index() const noexcept {
        assert(operand_is(Operand::Symbols));
        return index_;
    }

    /// Whether a `Lookahead` is positive.
    [[nodiscard]] constexpr bool positive() const noexcept {
        assert(op_ == Op::Lookahead);
        return flag_ != 0;
    }

    /// A `Guard`'s result where its child is left untried.
    [[nodiscard]] constexpr bool untried() const noexcept {
        assert(op_ == Op::Guard);
        return flag_ != 0;
    }

    /// An `Atomic`'s or `BareAtomic`'s atomicity.
    [[nodiscard]] constexpr vorn::Atomicity atomicity() const noexcept {
        assert(operand_is(Operand::Atomicity));
        return static_cast<vorn::Atomicity>(flag_);
    }

    /// A `SkipFunction`'s shape.
    [[nodiscard]] constexpr SkipShape skip_shape() const noexcept {
        assert(op_ == Op::SkipFunction);
        return static_cast<SkipShape>(flag_);
    }

    /// The child of an `Arity::One` or `Arity::Aside` node (a `SkipFunction`'s fast path, a
    /// `SkipComments`' whitespace); `no_node` for none.
    [[nodiscard]] constexpr std::uint32_t child() const noexcept {
        assert(arity_is(Arity::One) || arity_is(Arity::Aside));
        return first_;
    }

    /// Where a chain's children start in `Program::children`.
    [[nodiscard]] constexpr std::uint32_t chain_begin() const noexcept {
        assert(arity_is(Arity::Chain));
        return first_;
    }

    /// The number of a chain's children.
    [[nodiscard]] constexpr std::uint32_t chain_size() const noexcept {
        assert(arity_is(Arity::Chain));
        return size_;
    }

  private:
    constexpr explicit Node(Op op) noexcept : op_(op) {}

    static constexpr bool info_is(Op op, Operand operand, Arity arity) noexcept {
        return op_info(op).operand == operand && op_info(op).arity == arity;
    }
    constexpr bool operand_is(Operand operand) const noexcept {
        return op_info(op_).operand == operand;
    }
    constexpr bool arity_is(Arity arity) const noexcept { return op_info(op_).arity == arity; }

    Op op_ = Op::Any;
    std::uint8_t flag_ = 0;    // a flag of the operand
    std::uint32_t first_ = 0;  // a code point, a slice's start, a child or a chain's start
    std::uint32_t last_ = 0;   // a code point or a slice's end
    std::uint32_t size_ = 0;   // a chain's length
    std::uint32_t index_ = 0;  // an index into one of the program's tables
};

/// A routine of a whole grammar's program: a rule or a built-in, by name.
struct Routine {
    std::string name;    ///< as calls name it
    std::uint32_t root;  ///< the node of its function
};

/// When a node shows that the part of the grammar at a place matched (see Note [places of
/// nodes]).
enum class PlaceMatch : std::uint8_t {
    Succeeds,  ///< the node succeeded: the part at the place (an expression, a rule) matched
    Matches,   ///< the node, the operand of an optional or repetition, succeeded: that matched
    Advances,  ///< the node, a repetition's skip to strings, succeeded and moved on
};

/// A place of the grammar text that a node stands for (see Note [places of nodes]).
struct NodePlace {
    std::uint32_t node;            ///< the node
    vorn_meta::SourcePlace place;  ///< the place
    PlaceMatch match;              ///< when the node shows the part at the place matched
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
    /// The places of the grammar text that nodes stand for, in the order they were lowered; a
    /// node may have several (see Note [places of nodes]).
    std::vector<NodePlace> places;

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
/// adding function returns the new node's index and throws `vorn_base::Failure` when the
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

}  // namespace vorn_lower

#endif
