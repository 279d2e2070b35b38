#ifndef VORN_RUNTIME_LINE_WINDOW_HPP
#define VORN_RUNTIME_LINE_WINDOW_HPP

#include <cstddef>
#include <string>
#include <string_view>

namespace vorn::error::detail {

// Note [long lines in errors]
// An error shows its source line and underlines a column or a stretch of it. A line of
// minified text can be megabytes long, and the underline as long again, so a line (or an
// underline) reaching past `max_line_columns` characters is shown cut down to a window around
// the marked columns, each cut side marked by `...`:
//
//      --> 1:500001
//       |
//     1 | ...,"k":[1,2,3],"x"...
//       |    ^---
//
// The window holds `max_line_columns` characters around a point or a short stretch. A stretch
// too wide for that is shown as two windows of half that size, one around each end, with a
// `...` between them that the underline runs under. Windows are cut between characters (a
// character is a UTF-8 lead byte and its continuation bytes, as columns are counted), never
// inside one. Columns past the end of the line (an underline running on past it) count as
// blanks. Lines and underlines within the limit are shown whole.

/// A source line as an error shows it: the line itself, or windows of it with cut marks.
class LineWindow {
  public:
    /// The shown text.
    [[nodiscard]] const std::string& text() const noexcept { return text_; }

    /// The 1-based column of the shown text at which the line's 1-based `column` is shown. A
    /// column cut away maps to the cut mark that replaces it.
    [[nodiscard]] std::size_t shown_column(std::size_t column) const noexcept;

    /// `line`, or windows of it keeping the 1-based columns `first` to `last` (`first <= last`)
    /// in view when the line or `last` reaches past `max_line_columns`.
    [[nodiscard]] static LineWindow of(std::string_view line, std::size_t first, std::size_t last);

  private:
    // A run of the line's characters, 0-based `[start, end)`; it may run past the line's end.
    struct Slice {
        std::size_t start;
        std::size_t end;
    };

    std::string text_;
    std::size_t characters_ = 0;
    Slice slices_[2] = {};
    std::size_t slice_count_ = 0;  // 0 when the line is shown whole
};

}  // namespace vorn::error::detail

#endif
