#ifndef VORN_GENERATOR_COMMENT_TEXT_HPP
#define VORN_GENERATOR_COMMENT_TEXT_HPP

#include <string>
#include <string_view>

namespace vorn_generator {

// Note [text in comments]
// Text from the grammar (doc comments, grammar file names) is written into `//` comments of the
// emitted code, where a compiler reads it before anything else: a line feed or a carriage
// return ends the comment (GCC and Clang both end a line at a lone CR), and a backslash at the
// end of the line, even with spaces or tabs after it, splices the next line into the comment.
// So before it is placed in a comment the text is written with these visible escapes:
//
// - a control character U+0000 to U+001F (the tab excepted) or U+007F, and any byte that is not
//   part of well-formed UTF-8, as `\xHH`, the byte in upper-case hex;
// - the C1 controls U+0080 to U+009F, the line and paragraph separators U+2028 and U+2029
//   (which editors show as line breaks) and the bidirectional formatting characters (U+061C,
//   U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069, which reorder what a reader sees and
//   which GCC warns about) as `\uHHHH`;
// - a backslash followed by nothing but spaces and tabs up to the end of the text as `\x5C`;
// - a `??/` followed by nothing but spaces and tabs up to the end of the text as `??\x2F`.
//   C++17 has no trigraphs and GCC ignores them in its C++17 modes, but it still warns about
//   one that would splice a line (`-Wtrigraphs`, in `-Wall`), and with `-trigraphs` it splices.
//
// Everything else, tabs, backslashes elsewhere and all other characters included, is written as
// the grammar has it, so ordinary text reads as written. The escapes are for reading, not for
// decoding: a `\x0D` the grammar writes itself is not told apart from an escaped carriage
// return. The text is taken to end its line; text placed before more of a line needs nothing
// else, since the escaped text neither ends nor splices the comment wherever it stands.

/// `text` with the escapes that keep it inside one `//` comment line. Never fails; the result
/// is well-formed UTF-8 without control characters other than tabs. See Note [text in
/// comments].
[[nodiscard]] std::string comment_text(std::string_view text);

}  // namespace vorn_generator

#endif
