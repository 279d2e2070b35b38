#ifndef VORN_LOWER_CONTEXT_HPP
#define VORN_LOWER_CONTEXT_HPP

#include <cstdint>
#include <iosfwd>

#include "vorn/write_text.hpp"

namespace vorn_lower {

// Note [expression shapes]
// An expression is lowered in one of two contexts, and its sub-expressions take the context
// of the whole. Outside atomic rules the implicit skip stands between the terms of sequences
// and between the matches of repetitions; inside them it stands nowhere. Only these two forms
// depend on the context:
//
// - a sequence `a ~ b ~ c` is one sequence of its terms, with the skip between each two of
//   them when `skips_between_terms` says so;
// - a repetition `e*` is a plain loop `repeat(e)` in atomic context, and in non-atomic context
//   the three-call form `sequence(optional(e && repeat(sequence(skip && e))))`: the first match
//   alone, then each further one after a skip, each further try in a sequence of its own so
//   that a failed try gives back the whitespace it skipped.

/// Where an expression runs: outside atomic rules, with implicit whitespace between the
/// elements of sequences and repetitions, or inside them, without.
enum class Context : std::uint8_t {
    NonAtomic,  ///< the implicit skip between elements
    Atomic,     ///< no implicit whitespace
};

/// Writes the enumerator's name.
inline std::ostream& operator<<(std::ostream& out, Context context) {
    return vorn::write_text(out, context == Context::Atomic ? "Atomic" : "NonAtomic");
}

/// Whether the implicit skip stands between the terms of a sequence in `context`. See
/// Note [expression shapes].
[[nodiscard]] constexpr bool skips_between_terms(Context context) {
    return context == Context::NonAtomic;
}

/// How a repetition is lowered. See Note [expression shapes].
enum class RepeatShape : std::uint8_t {
    Plain,        ///< `repeat(e)`
    SkipBetween,  ///< `sequence(optional(e && repeat(sequence(skip && e))))`
};

/// The shape of a repetition in `context`. See Note [expression shapes].
[[nodiscard]] constexpr RepeatShape repeat_shape(Context context) {
    return context == Context::Atomic ? RepeatShape::Plain : RepeatShape::SkipBetween;
}

}  // namespace vorn_lower

#endif
