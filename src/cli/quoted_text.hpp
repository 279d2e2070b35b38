#ifndef VORN_CLI_QUOTED_TEXT_HPP
#define VORN_CLI_QUOTED_TEXT_HPP

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

namespace vorn_cli {

// Note [quoted text]
// Matched text and tokens are shown between quotes, on one line whatever they hold: the quote
// itself and `\` get a backslash, line feed, carriage return and tab print as `\n`, `\r` and
// `\t`, and every other control character (below U+0020) and U+007F print as `\u{XX}` with two
// lower-case hexadecimal digits (`\u{1b}`). Everything else, non-ASCII characters included,
// prints as it is: the text is valid UTF-8, which a successful parse guarantees.

/// Appends `text` to `out`, escaped for a literal between `quote`s. See Note [quoted text].
void append_escaped(std::string& out, std::string_view text, char quote);

/// Appends `text` to `out` between double quotes, escaped (see Note [quoted text]). A text of
/// more than `max_chars` characters (code points, not bytes) is cut after its first
/// `max_chars`, never inside a character, and `...` follows the closing quote.
///
/// Complexity: linear in the part shown, however long `text` is.
void append_quoted(std::string& out, std::string_view text,
                   std::size_t max_chars = std::numeric_limits<std::size_t>::max());

}  // namespace vorn_cli

#endif
