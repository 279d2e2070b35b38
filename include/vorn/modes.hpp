#ifndef VORN_MODES_HPP
#define VORN_MODES_HPP

#include <cstdint>
#include <iosfwd>

#include "vorn/write_text.hpp"

namespace vorn {

/// How rules behave inside a region of the parse.
enum class Atomicity : std::uint8_t {
    /// No implicit whitespace, no token pairs for rules called inside, no error tracking.
    Atomic,
    /// Token pairs and error tracking as usual, but no implicit whitespace.
    CompoundAtomic,
    /// Token pairs, error tracking and implicit whitespace between sequence elements.
    NonAtomic,
};

/// The predicate context of the parse.
enum class Lookahead : std::uint8_t {
    /// Inside an even number of negations (possibly zero), under at least one predicate.
    Positive,
    /// Inside an odd number of negations.
    Negative,
    /// Outside any predicate.
    None,
};

/// The order in which a slice of the stack is matched.
enum class MatchDir : std::uint8_t {
    /// From the bottom-most entry of the slice to the top-most.
    BottomToTop,
    /// From the top-most entry of the slice to the bottom-most.
    TopToBottom,
};

/// How a parse state runs (see Note [fast paths] in parser_state.hpp).
enum class Run : std::uint8_t {
    /// Every operation makes exactly its plain calls and records every attempt, for the error
    /// message: the default.
    Exact,
    /// The fast operations take their fast paths (unless error detail is on or a call limit is
    /// in force, which make the run exact), and no rule attempts are recorded: a run whose
    /// success is final and whose failure is run again exactly, for its error.
    Fast,
    /// As `Exact`, and the run keeps the detailed record of its attempts (`ParseAttempts`)
    /// whether error detail is on or not: the run that makes a token-level error
    /// (`set_token_errors`).
    Detailed,
};

/// Writes the enumerator's name.
inline std::ostream& operator<<(std::ostream& out, Run r) {
    switch (r) {
        case Run::Exact:
            return write_text(out, "Exact");
        case Run::Fast:
            return write_text(out, "Fast");
        case Run::Detailed:
            return write_text(out, "Detailed");
    }
    return out;
}

/// Writes the enumerator's name.
inline std::ostream& operator<<(std::ostream& out, Atomicity a) {
    switch (a) {
        case Atomicity::Atomic:
            return write_text(out, "Atomic");
        case Atomicity::CompoundAtomic:
            return write_text(out, "CompoundAtomic");
        case Atomicity::NonAtomic:
            return write_text(out, "NonAtomic");
    }
    return out;
}

/// Writes the enumerator's name.
inline std::ostream& operator<<(std::ostream& out, Lookahead l) {
    switch (l) {
        case Lookahead::Positive:
            return write_text(out, "Positive");
        case Lookahead::Negative:
            return write_text(out, "Negative");
        case Lookahead::None:
            return write_text(out, "None");
    }
    return out;
}

/// Writes the enumerator's name.
inline std::ostream& operator<<(std::ostream& out, MatchDir d) {
    return write_text(out, d == MatchDir::BottomToTop ? "BottomToTop" : "TopToBottom");
}

}  // namespace vorn

#endif
