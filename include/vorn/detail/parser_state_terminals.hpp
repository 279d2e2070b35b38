#ifndef VORN_DETAIL_PARSER_STATE_TERMINALS_HPP
#define VORN_DETAIL_PARSER_STATE_TERMINALS_HPP

// The terminals of `ParserState` with more than a line to them: literals (with their first-byte
// test inline and their reporting out of line), case-insensitive literals, ranges and the search
// of `skip_until`. `vorn/parser_state.hpp` declares and documents them, and includes this header
// after the class; include that one.

#ifndef VORN_PARSER_STATE_HPP
#error "include vorn/parser_state.hpp, which includes this header after the class"
#endif

#include <array>
#include <cstddef>
#include <string_view>
#include <type_traits>

#include "vorn/detail/config.hpp"

namespace vorn {

namespace detail {
/// `s` as the literal it spells: a string literal (a `char` array) with every byte but its
/// terminating NUL, anything else through its conversion to `std::string_view`.
template <class S>
constexpr std::string_view as_literal(const S& s) noexcept {
    if constexpr (std::is_array_v<S>) {
        // A string literal: its length is its extent minus the terminating NUL, so literals
        // holding NUL bytes keep them.
        return std::string_view(s, std::extent_v<S> - 1);
    } else {
        return std::string_view(s);
    }
}
}  // namespace detail

template <class R>
inline bool ParserState<R>::match_string(std::string_view s) {
    // With error detail on, the match runs out of line with its report, so the inline
    // path is the bare comparison and nothing after it has to reload the position.
    if (VORN_UNLIKELY(tracking_)) {
        return match_string_reported(s);
    }
    return position_.match_string(s);
}

template <class R>
template <std::size_t N>
inline bool ParserState<R>::match_string(const char (&s)[N]) {
    if constexpr (N > 1) {
        // Most tries of a literal fail at its first byte: that test stays inline.
        if (VORN_LIKELY(!tracking_)) {
            const std::size_t at = position_.pos();
            const std::string_view input = position_.input();
            if (at == input.size() || input[at] != s[0]) {
                return false;
            }
        }
    }
    return match_string(std::string_view(s, N - 1));
}

template <class R>
inline bool ParserState<R>::match_insensitive(std::string_view s) {
    if (VORN_UNLIKELY(tracking_)) {
        return match_insensitive_reported(s);
    }
    return position_.match_insensitive(s);
}

template <class R>
inline bool ParserState<R>::match_range(char32_t first, char32_t last) {
    if (VORN_UNLIKELY(tracking_)) {
        return match_range_reported(first, last);
    }
    return position_.match_range(first, last);
}

template <class R>
template <class... S, class>
inline bool ParserState<R>::skip_until(const S&... strings) noexcept {
    const std::array<std::string_view, sizeof...(S)> list{detail::as_literal(strings)...};
    static_cast<void>(position_.skip_until(list.data(), list.size()));
    return true;
}

}  // namespace vorn

#endif
