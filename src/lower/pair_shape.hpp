#ifndef VORN_LOWER_PAIR_SHAPE_HPP
#define VORN_LOWER_PAIR_SHAPE_HPP

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "meta/parser/parser.hpp"

namespace vorn_lower {

// Note [pair shapes]
// The shape of a rule's pair is what the grammar fixes about its children: for each child rule,
// how many of its pairs the pair holds. Counts are ranges [min, max] (max possibly unbounded),
// computed over the rule's body and printed as one cardinality: [1,1] `one`, [0,1] `optional`,
// [0,n] with n > 1 `many`, [m,n] with m >= 1 and n > 1 `one_or_more` (so `a ~ a` gives
// `one_or_more`: a view's accessor for it is a range).
//
// - A call of a rule that makes its pair where it is called is one child; a call of a rule
//   that does not (a silent rule, or any rule whose pair an atomic region suppresses) is looked
//   through: the pairs its body makes are the caller's children. Whether a call makes a pair
//   and the atomicity its body runs under follow the rule's wrappers (Note [rule wrappers]),
//   starting from the caller's atomicity: no pairs are made under `Atomic` (inside `@`), so an
//   atomic rule has no children but those of the `$` and `!` rules it calls, which make their
//   pairs under an atomicity of their own. A rule's own shape is that of its body under the
//   atomicity its wrappers give it when called from outside atomic rules, where a parse starts;
//   a normal rule called inside a `$` rule holds the same children without the skip's.
// - `a ~ b` adds the counts of its terms; `a | b` takes, for each child, the least of the
//   alternatives' minima and the most of their maxima, a child missing from an alternative
//   counting zero there; `e?`, `e*`, `e+`, `e{n}`, `e{n,}`, `e{,n}` and `e{m, n}` multiply the
//   counts of `e` by their range of repetitions (`e{m, n}` with m > n repeats n times).
// - Predicates make no pairs; `PUSH(e)` makes those of `e`; `EOI` makes a pair of its own (but
//   under `Atomic`); every other built-in and every terminal makes none.
// - Outside atomic regions the implicit skip stands between the terms of sequences and the
//   rounds of repetitions of more than one round (Note [expression shapes]): where `WHITESPACE`
//   or `COMMENT` make pairs, each such place adds them with `many`.
// - Calls through silent rules may recurse (`list = _{ item ~ ("," ~ list)? }`): the looked-
//   through bodies are summarized per rule and atomicity, a cycle of them by iterating from
//   "matches nothing" until nothing changes, a bound that moves during the iteration going at
//   once to 0 or to unbounded, so that every cycle ends after a few rounds.
//
// When a rule's body is a choice whose alternatives hold different children, `alternatives`
// lists each distinct alternative's children (equal ones once, in order; alternatives that can
// never match are left out), beside the merged `children`.
//
// Tags. `#t = e` names the pairs of `e` when `e` makes pairs of exactly one child rule R, and
// their place among the parent's R pairs is fixed: the parent's R pairs are laid out in the
// order the grammar makes them, as runs of untagged or tagged pairs, and a tag names a place
// when every run before it holds a fixed number of pairs (its `index` is their sum), and, unless
// its own count is fixed, no R pairs may follow it (the tagged ones are then all the rest).
// Runs that come all together or not at all keep their places (`(#k = x ~ #v = x)?`, and the
// runs of an alternative that the others make no R pairs in), but not those after them. A
// repetition of one tagged run keeps the tag (`(#t = x)*` is one run of `many`); alternatives of
// a choice keep the tags they agree on (the same tags on their R pairs, in the same order), or
// one that only a single alternative makes R pairs under. Everywhere else a tag names nothing
// and is a `TagProblem`, reported once at the tag: it tags no pairs (terminals, a predicate), or
// pairs of several rules, or pairs tagged already, or it meets other R pairs that alternatives
// of a choice make otherwise, or that a repetition repeats with it, or that the implicit skip
// places between its rounds; or R pairs of a varying number come before it, or after its own
// varying number; or the parent already has a tag of that name; or it sits in a silent rule
// that one pair calls in more than one place, or that reaches itself and the summary of its
// recursion cannot keep the tag apart. A tag that names nothing in one parent is left out of
// every shape, so that a tag either names its pairs wherever it is used or warns. A rule's
// `children` list every child rule once untagged, with the count of all its pairs, tagged or
// not, followed by an entry per tag naming some of them.

/// How many pairs of one child rule a parent pair holds, as the grammar fixes it.
enum class Cardinality : unsigned char {
    one,          ///< exactly one
    optional,     ///< zero or one
    many,         ///< zero or more
    one_or_more,  ///< one or more
};

/// One child rule of a pair: the pairs of rule `rule` directly inside it (silent rules looked
/// through), how many there are, and the tag that names them, if any. An untagged entry counts
/// every pair of `rule`; a tagged one the pairs the tag names, the `index`-th of the parent's
/// `rule` pairs (zero-based) and, for `many` or `one_or_more`, every one after it. See Note
/// [pair shapes].
struct ShapeChild {
    std::string rule;                            ///< the child's rule name
    Cardinality cardinality = Cardinality::one;  ///< how many pairs of it the parent holds
    std::string tag;         ///< the tag's name, without `#`, naming these children; or empty
    std::size_t offset = 0;  ///< byte offset in the grammar text of the child's first use (of
                             ///< the tag, for a tagged child)
    std::size_t index = 0;   ///< for a tagged child: how many `rule` pairs come before its own
};

/// The children of one alternative of a rule whose alternatives hold different children.
struct ShapeAlternative {
    std::vector<ShapeChild> children;  ///< in the order the grammar first names them
};

/// A tag that cannot name a fixed position among its parent's children: no accessor is made
/// for it, and the grammar's check warns at its place.
struct TagProblem {
    std::string rule;        ///< the rule whose body holds the tag
    std::string tag;         ///< the tag's name
    std::size_t offset = 0;  ///< byte offset of the tag in the grammar text
    std::string message;     ///< why it names no position, as the warning says it
};

/// The shape of the pairs of one rule that makes pairs.
struct PairShape {
    std::string rule;                            ///< the rule's name
    std::vector<ShapeChild> children;            ///< every child rule, alternatives merged
    std::vector<ShapeAlternative> alternatives;  ///< empty unless alternatives differ
};

/// The shapes of a grammar: one per rule that makes pairs, in definition order, and the tags
/// that name no position.
struct GrammarShape {
    std::vector<PairShape> rules;      ///< one per rule that makes pairs
    std::vector<TagProblem> problems;  ///< tags for which no accessor is made
};

/// The shapes of the pairs of a checked grammar's converted rules (see Note [pair shapes]),
/// their offsets those of the rules' spans. Linear in the grammar's size but for cycles of
/// silent rules, which take a few rounds each. Throws `vorn_base::Failure` for a body nested
/// too deeply for the thread's stack.
[[nodiscard]] GrammarShape pair_shapes(const std::vector<vorn_meta::parser::ParserRule>& rules);

/// The name a cardinality is printed with: "one", "optional", "many" or "one_or_more".
[[nodiscard]] std::string_view cardinality_name(Cardinality cardinality) noexcept;

}  // namespace vorn_lower

#endif
