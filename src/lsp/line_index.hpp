#ifndef VORN_LSP_LINE_INDEX_HPP
#define VORN_LSP_LINE_INDEX_HPP

#include <cstddef>
#include <string_view>
#include <vector>

namespace vorn_lsp {

/// A place in a document as the protocol counts it: a 0-based line and a 0-based column in
/// UTF-16 code units.
struct TextPosition {
    std::size_t line = 0;       ///< 0-based line
    std::size_t character = 0;  ///< UTF-16 code units from the line's start

    /// Same line and column.
    friend bool operator==(const TextPosition& a, const TextPosition& b) noexcept {
        return a.line == b.line && a.character == b.character;
    }
};

/// The lines of a UTF-8 text, for turning byte offsets into protocol positions and back.
///
/// Lines end at "\n", "\r\n" or "\r", as the protocol has them; columns count UTF-16 code units
/// (see Note [UTF-16 offsets]), so every text maps, valid UTF-8 or not. The text must outlive
/// the index.
class LineIndex {
  public:
    /// The index of `text`.
    explicit LineIndex(std::string_view text);

    /// The position of byte `offset` (clamped to the text's size). An offset inside a
    /// character or inside a "\r\n" counts as the start of that character or line break.
    [[nodiscard]] TextPosition position(std::size_t offset) const noexcept;

    /// The byte offset of `position`: a line past the last one is the end of the text, a
    /// column past its line's end is the line's end (before its line break), and a column
    /// between the two code units of a surrogate pair is the start of that character.
    [[nodiscard]] std::size_t offset(TextPosition position) const noexcept;

    /// How many lines the text has (one more than it has line breaks).
    [[nodiscard]] std::size_t line_count() const noexcept { return line_starts_.size(); }

  private:
    // The end of line `line`, before its line break.
    [[nodiscard]] std::size_t line_end(std::size_t line) const noexcept;

    std::string_view text_;
    std::vector<std::size_t> line_starts_;  // the byte offset of each line's start
};

}  // namespace vorn_lsp

#endif
