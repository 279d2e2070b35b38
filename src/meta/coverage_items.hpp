#ifndef VORN_META_COVERAGE_ITEMS_HPP
#define VORN_META_COVERAGE_ITEMS_HPP

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "meta/parser/parser.hpp"
#include "meta/source_place.hpp"

namespace vorn_meta {

// Note [what coverage counts]
// Grammar coverage counts four kinds of parts of the grammar as the user wrote them, each at
// its place: every rule (at its name), every alternative of every choice (the alternatives of
// `a | (b | c)` are `a`, `b` and `c`, as the choice runs them), every optional `e?` and every
// repetition (`e*`, `e+` and the counted ones). A part is matched when, in some parse run:
//
//   - a rule succeeded;
//   - an alternative was tried and succeeded;
//   - an optional's `e` matched (so `e?` matching nothing does not count);
//   - a repetition matched `e` at least once: for `e*`, `e{,n}` and `e{0,n}`, when one of its
//     tries of `e` succeeded; for a repetition that needs matches (`e+`, `e{n}`, `e{n,}`,
//     `e{m,n}` with m >= 1), when the whole repetition succeeded.
//
// Matches are read from the nodes that run the parts' places (Note [places of nodes]); a part
// whose place no node of the optimized grammar keeps (see Note [source places]) is not
// tracked, and is reported apart from the parts that never matched.

/// A kind of part that grammar coverage counts (see Note [what coverage counts]).
enum class CoverageKind : std::uint8_t {
    Rule,         ///< a rule, at its name
    Alternative,  ///< an alternative of a choice
    Optional,     ///< `e?`
    Repetition,   ///< `e*`, `e+`, `e{n}`, `e{n,}`, `e{,n}`, `e{m,n}`
};

/// What a kind of part is called, one and many, as reports name it.
struct CoverageKindNames {
    std::string_view one;   ///< "alternative"
    std::string_view many;  ///< "alternatives"
};

/// The kinds' names in the order of `CoverageKind`.
inline constexpr CoverageKindNames coverage_kind_table[] = {{"rule", "rules"},
                                                            {"alternative", "alternatives"},
                                                            {"optional", "optionals"},
                                                            {"repetition", "repetitions"}};

/// The names of `kind`.
[[nodiscard]] constexpr const CoverageKindNames& coverage_kind_names(CoverageKind kind) noexcept {
    return coverage_kind_table[static_cast<std::size_t>(kind)];
}

/// How a part's match shows in a run (see Note [what coverage counts]).
enum class CoverageEvidence : std::uint8_t {
    Succeeded,       ///< a node at its place succeeded
    OperandMatched,  ///< the operand of the optional or repetition at its place matched
};

/// One part that grammar coverage counts.
struct CoverageItem {
    CoverageKind kind;          ///< what it is
    SourcePlace place;          ///< where it was written (a rule: its name)
    CoverageEvidence evidence;  ///< how its match shows
    std::string rule;           ///< the rule it is in (a rule: its own name)
};

/// The parts of `rules` that coverage counts, rule by rule in definition order, each rule
/// before its parts and the parts in the order of their text (see Note [what coverage
/// counts]). Without recursion.
[[nodiscard]] std::vector<CoverageItem> coverage_items(
    const std::vector<parser::ParserRule>& rules);

}  // namespace vorn_meta

#endif
