#ifndef VORN_GENERATOR_CODE_WRITER_HPP
#define VORN_GENERATOR_CODE_WRITER_HPP

#include <cstddef>
#include <string>
#include <string_view>

#include "generator/layout.hpp"

namespace vorn_generator {

/// Writes a C++ source file line by line at an indentation that grows and shrinks by four
/// columns, and lays out emitted code (`Doc`) at that indentation so that it stays within the
/// width. Lines end in a line feed; a line with nothing on it gets no spaces. Deterministic:
/// the text depends only on what was written.
class CodeWriter {
  public:
    /// An empty file, laying out code to `width` columns.
    explicit CodeWriter(std::size_t width = default_width) : width_(width) {}
    /// An empty file, laying out code to `width` columns, its lines indented by `indentation`
    /// columns to begin with: a piece of a file to `splice` into another writer.
    CodeWriter(std::size_t width, std::size_t indentation)
        : width_(width), indentation_(indentation) {}

    /// Writes `text` as one line at the current indentation; `text` must not hold a line feed.
    void line(std::string_view text);
    /// Writes an empty line.
    void blank_line();
    /// Writes each line of `text` at the current indentation, keeping the indentation the lines
    /// already have. A final line feed in `text` ends the last line and adds no empty one.
    void lines(std::string_view text);
    /// Lays out `doc` at the current indentation and ends its last line.
    void write(const Doc& doc);
    /// Appends `text` as it is: whole lines, as another writer wrote them.
    void splice(std::string_view text) { text_ += text; }
    /// Makes room for `more` bytes beyond what is written.
    void reserve(std::size_t more) { text_.reserve(text_.size() + more); }

    /// Indents the lines written from now on by four more columns.
    void indent() noexcept { indentation_ += 4; }
    /// Takes back one `indent`; does nothing at the left margin.
    void dedent() noexcept { indentation_ = indentation_ >= 4 ? indentation_ - 4 : 0; }
    /// The columns code is laid out to.
    [[nodiscard]] std::size_t width() const noexcept { return width_; }
    /// The current indentation, in columns.
    [[nodiscard]] std::size_t indentation() const noexcept { return indentation_; }

    /// Everything written so far.
    [[nodiscard]] const std::string& text() const noexcept { return text_; }
    /// Everything written so far, moved out; the writer is empty and at the left margin
    /// afterwards.
    [[nodiscard]] std::string take() noexcept;

  private:
    std::size_t width_;
    std::size_t indentation_ = 0;
    std::string text_;
};

}  // namespace vorn_generator

#endif
