#ifndef VORN_TEXT_DOC_BUILDER_HPP
#define VORN_TEXT_DOC_BUILDER_HPP

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "text/doc.hpp"

namespace vorn_text {

/// A `Doc` put together in reading order, for a writer that walks its input once and learns
/// where a group or an indentation ends only when it gets there (as `vorn fmt` walks a
/// grammar's tokens). Each call appends to the innermost group or indentation still open. See
/// Note [laying out text].
class DocBuilder {
  public:
    DocBuilder();

    /// Appends `text` as it is (`Doc::multiline`: a line feed in it breaks every group around
    /// it).
    void text(std::string_view text);
    /// Appends `Doc::space()`.
    void space();
    /// Appends `Doc::line()`.
    void line();
    /// Appends `Doc::softline()`.
    void soft_line();
    /// Appends `Doc::hardline()`.
    void hard_line();
    /// Appends `Doc::blankline()`.
    void blank_line();
    /// Appends `Doc::if_broken(text)`.
    void if_broken(std::string_view text);
    /// Opens an indentation: what follows, up to `dedent`, goes into `Doc::nest(..., columns)`.
    void indent(std::size_t columns);
    /// Closes the innermost indentation, which must be open and hold no open group.
    void dedent();
    /// Opens a group: what follows, up to `close_group`, goes into `Doc::group`.
    void open_group();
    /// Closes the innermost group; nothing when none is open. No indentation opened inside it
    /// may still be open.
    void close_group();

    /// What was appended. Every group and indentation must have been closed.
    [[nodiscard]] Doc finish();

  private:
    struct Open {
        bool group;           // else an indentation
        std::size_t columns;  // of an indentation
        std::vector<Doc> parts;
    };

    void append(Doc doc);
    void close();

    // The outermost level first; never empty.
    std::vector<Open> open_;
};

}  // namespace vorn_text

#endif
