#ifndef VORN_GENERATOR_LITERALS_HPP
#define VORN_GENERATOR_LITERALS_HPP

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vorn/modes.hpp"

namespace vorn_generator {

// Note [string literals]
// Grammar texts become plain narrow literals, `"…"`, that denote exactly their bytes, whatever
// the compiler's execution character set and whatever the text holds:
//
// - printable ASCII stands as it is, except `"` and `\`, which are escaped as `\"` and `\\`;
// - every other byte, NUL and the bytes of non-ASCII characters included, is a three-digit
//   octal escape, `\000` or `\303\251`. An octal escape ends after at most three digits, so a
//   digit that follows it in the text stays a digit; a `\x` escape would swallow every hex
//   digit after it;
// - a `?` right after another `?` is written `\?`: C++17 no longer has trigraphs, but GCC and
//   Clang still warn about `??=` and its kin in a literal.
//
// The runtime takes emitted literals as arrays, so a literal's length never comes from
// `strlen` and a NUL byte is matched like any other.
//
// A long text can be split into adjacent literals, which the compiler joins: a piece ends
// after each line feed, so that an embedded grammar reads line by line, and after at most
// `max_bytes` bytes of the text, which keeps every literal well within what compilers accept
// (MSVC takes no more than 16,380 bytes per literal).

/// A C++ string literal denoting exactly the bytes of `text`. See Note [string literals].
[[nodiscard]] std::string string_literal(std::string_view text);

/// Adjacent C++ string literals that together denote exactly the bytes of `text`: a piece
/// ends after each line feed and after at most `max_bytes` bytes of the text (at least one).
/// An empty text is one empty literal. See Note [string literals].
[[nodiscard]] std::vector<std::string> string_literal_pieces(std::string_view text,
                                                             std::size_t max_bytes = 4096);

// Note [character literals]
// A range bound is a `char32_t` literal of one code point: `U'a'` for printable ASCII, with
// `\'` and `\\` for the quote and the backslash; a three-digit octal escape for the other
// ASCII codes (`U'\000'`, `U'\177'`); a universal character name for everything above,
// `U'\u00E9'` in the Basic Multilingual Plane and `U'\U0001F600'` beyond it. The front end
// hands over valid UTF-8 only; a text that does not begin with a UTF-8 encoded character
// denotes U+FFFD, and an empty one U+0000.

/// A `char` literal of the byte `c`: itself when printable ASCII (`'\''` and `'\\'`
/// escaped), else an octal escape.
[[nodiscard]] std::string char_literal(char c);

/// A `char32_t` literal of the code point `code`. See Note [character literals].
[[nodiscard]] std::string char32_literal_of(char32_t code);

/// A `char32_t` literal of the first character of `text`, which is UTF-8. See Note
/// [character literals].
[[nodiscard]] std::string char32_literal(std::string_view text);

/// The enumerator `atomicity` as generated code names it, `::vorn::Atomicity::Atomic` and its
/// kin.
[[nodiscard]] const char* atomicity_code(vorn::Atomicity atomicity);

/// `value` as a C++ integer expression of type `int`: plain decimal, `-1`, and
/// `-2147483647 - 1` for the least value, whose digits alone do not fit an `int`.
[[nodiscard]] std::string integer_literal(std::int32_t value);

}  // namespace vorn_generator

#endif
