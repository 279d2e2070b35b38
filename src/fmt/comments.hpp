#ifndef VORN_FMT_COMMENTS_HPP
#define VORN_FMT_COMMENTS_HPP

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vorn_fmt {

/// One ordinary comment of a grammar text: `// ...` to the end of its line, or `/* ... */`.
struct Comment {
    std::size_t start;  ///< the offset of its first byte
    std::size_t end;    ///< the offset just past its last byte
    bool line;          ///< a `//` comment, which only a line break can follow
};

/// The comment that starts at the first byte from `from` that is not a space, tab or line break,
/// if one does and it ends by `limit` (or the end of `text`); nothing when that byte starts
/// anything else, such as a token or a doc comment (`///`, `//!`). `newlines` gets the number
/// of line feeds skipped on the way. Reads a grammar the meta parser accepted: block comments
/// nest and are closed, as that parser reads them.
[[nodiscard]] std::optional<Comment> next_comment(std::string_view text, std::size_t from,
                                                  std::size_t limit, std::size_t& newlines);

/// The text the formatted grammar shows for `comment` of `text`: a line comment without the
/// spaces, tabs and carriage returns it ends with, a block comment without the carriage returns
/// that end its lines (so its `\r\n` line breaks become `\n`).
[[nodiscard]] std::string comment_text(std::string_view text, const Comment& comment);

}  // namespace vorn_fmt

#endif
