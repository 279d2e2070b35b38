#ifndef VORN_DETAIL_QUOTED_TEXT_HPP
#define VORN_DETAIL_QUOTED_TEXT_HPP

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

namespace vorn::detail {

// Note [quoted text]
// No message quotes a text in its own way: error messages (the terminals of `describe_token`),
// the command's messages about its inputs, its grammars and its command line all go through
// `append_escaped`, the one place that spells what a text holds, in one of three styles. So
// nothing they print reaches the terminal as a control character, and one byte is spelled
// alike everywhere.
//
// Quoted (matched text and tokens, shown between quotes on one line whatever they hold): the
// quote itself and `\` get a backslash, line feed, carriage return and tab print as `\n`, `\r`
// and `\t`, and every other control character (U+0000..U+001F, U+007F and U+0080..U+009F)
// prints as `\u{XX}` with two lower-case hexadecimal digits (`\u{1b}`, `\u{9b}`). A byte that is
// not part of well-formed UTF-8 prints as `\x{XX}` (`\x{ff}`). Everything else, non-ASCII
// characters included, prints as it is.
//
// Message (error messages and the grammar notation of `vorn check`): as quoted, except that
// line feeds and tabs stay as they are (messages have lines, and error excerpts line their
// marks up with tabs) and quotes and backslashes are not escaped.
//
// JSON (the contents of a JSON string): `"` and `\` get a backslash, `\b`, `\f`, `\n`, `\r` and
// `\t` are named, the other control characters print as `\u00XX` (U+0080..U+009F too, so that
// the line holds no C1 control), and a byte that is not part of well-formed UTF-8 as `\ufffd`,
// so that the output is always valid JSON.
//
// Grammar notation (the optimizer's printer) is not among them: it writes literals that the
// grammar language reads back, in that language's own escapes.

/// How `append_escaped` spells what it escapes: see Note [quoted text].
enum class EscapeStyle : unsigned char {
    Quoted,   ///< between quotes, on one line
    Message,  ///< message text: line feeds and tabs kept
    Json,     ///< the contents of a JSON string
};

/// Appends `text` to `out`, escaped in `style`; `quote` is the quote a `Quoted` text stands
/// between. See Note [quoted text].
///
/// Complexity: linear in the size of `text`.
void append_escaped(std::string& out, std::string_view text, EscapeStyle style, char quote = '"');

/// Appends `text` to `out` between double quotes, escaped (see Note [quoted text]). A text of
/// more than `max_chars` characters (code points, not bytes) is cut after its first
/// `max_chars`, never inside a character, and `...` follows the closing quote.
///
/// Complexity: linear in the part shown, however long `text` is.
void append_quoted(std::string& out, std::string_view text,
                   std::size_t max_chars = std::numeric_limits<std::size_t>::max());

/// `text` between double quotes, escaped, as `append_quoted` writes it.
[[nodiscard]] std::string quoted(std::string_view text);

/// Appends `character` between single quotes, escaped as a quoted text (`'a'`, `'\''`,
/// `'\u{01}'`).
void append_quoted_character(std::string& out, char32_t character);

}  // namespace vorn::detail

#endif
