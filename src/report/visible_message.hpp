#ifndef VORN_REPORT_VISIBLE_MESSAGE_HPP
#define VORN_REPORT_VISIBLE_MESSAGE_HPP

#include <string>
#include <string_view>

namespace vorn_report {

// Note [escaped excerpts]
// A rendered error shows a line of the input or the grammar, and under it a line of marks
// whose spaces (and tabs, copied from the shown line) stand one for each character before the
// error's column, as in
//
//      --> 1:13
//       |
//     1 | a = { "<ESC>" ~ b }
//       |             ^
//
// Escaping the shown line (Note [quoted text], message style) makes some characters wider
// (`\u{1b}` for one character), so the marks under it are widened in step: each space under a
// character becomes as many spaces as the character's escape is long, and a stretch of marks
// (`^--^`) spans the escapes of the characters it covers. A point mark (`^---`) just moves. The
// column in the `-->` line stays the character's column in the file.

/// `text`, a message for the terminal, escaped in the message style (Note [quoted text]), with
/// the marks of every error excerpt in it kept under their characters (Note [escaped
/// excerpts]).
[[nodiscard]] std::string visible_message(std::string_view text);

}  // namespace vorn_report

#endif
