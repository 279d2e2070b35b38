#ifndef VORN_IMPLICIT_SKIP_HPP
#define VORN_IMPLICIT_SKIP_HPP

#include "vorn/byte_set.hpp"
#include "vorn/literal_set.hpp"
#include "vorn/next_symbols.hpp"

namespace vorn {

/// The type of `no_skip_rule`.
struct NoSkipRule {};

/// What `ParserState::implicit_skip_with` takes for `WHITESPACE` or `COMMENT` in a grammar that
/// does not define it.
inline constexpr NoSkipRule no_skip_rule{};

/// The fast paths of the implicit skip, one type each, as `ParserState::implicit_skip_with`
/// takes them (see Note [the fast skip]). Each refers to tables made at compile time (or, in
/// an interpreter, kept for the parse), which must outlive it; the functions below make them.
namespace fast_skip {

/// No fast path: the skip loop alone.
struct None {};

/// `WHITESPACE*` for a silent `WHITESPACE` whose every alternative is a character of `set`:
/// one loop over bytes.
struct WhitespaceBytes {
    const ByteSet& set;  ///< the whitespace's characters
};

/// `WHITESPACE*` for a silent `WHITESPACE` that is the choice of `set`'s literals: one look
/// at the next byte each round.
struct WhitespaceLiterals {
    const LiteralSet& set;  ///< the whitespace's literals
};

/// The whitespace's fast form `whitespace` (`None` for a grammar without `WHITESPACE`), then
/// `COMMENT` wherever the next symbol is not in `fails`, until the comment fails.
template <class Whitespace>
struct Comments {
    Whitespace whitespace;     ///< `WhitespaceBytes`, `WhitespaceLiterals` or `None`
    const NextSymbols& fails;  ///< the symbols at which no comment starts
};

/// An early return where the next symbol is in `fails`, where the skip could consume nothing.
struct NothingAt {
    const NextSymbols& fails;  ///< the symbols at which neither rule starts
};

/// The whitespace loop over the bytes of `set`, and no `COMMENT`.
[[nodiscard]] constexpr WhitespaceBytes whitespace(const ByteSet& set) noexcept {
    return {set};
}

/// The whitespace loop over the literals of `set`, and no `COMMENT`.
[[nodiscard]] constexpr WhitespaceLiterals whitespace(const LiteralSet& set) noexcept {
    return {set};
}

/// `COMMENT` where the next symbol is not in `fails`, and no `WHITESPACE`.
[[nodiscard]] constexpr Comments<None> comments(const NextSymbols& fails) noexcept {
    return {None{}, fails};
}

/// The whitespace loop over the bytes of `set`, then `COMMENT` where the next symbol is not in
/// `fails`, in turn.
[[nodiscard]] constexpr Comments<WhitespaceBytes> whitespace_and_comments(
    const ByteSet& set, const NextSymbols& fails) noexcept {
    return {WhitespaceBytes{set}, fails};
}

/// The whitespace loop over the literals of `set`, then `COMMENT` where the next symbol is not
/// in `fails`, in turn.
[[nodiscard]] constexpr Comments<WhitespaceLiterals> whitespace_and_comments(
    const LiteralSet& set, const NextSymbols& fails) noexcept {
    return {WhitespaceLiterals{set}, fails};
}

/// Nothing skipped where the next symbol is in `fails`.
[[nodiscard]] constexpr NothingAt nothing_at(const NextSymbols& fails) noexcept {
    return {fails};
}

}  // namespace fast_skip

}  // namespace vorn

#endif
