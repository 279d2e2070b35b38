#ifndef VORN_FMT_LAYOUT_HPP
#define VORN_FMT_LAYOUT_HPP

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vorn_fmt {

// Note [line layout]
// Text is laid out from a flat list of operations: texts, spaces, line breaks of three kinds,
// indentation changes and groups. A group is laid out flat, every `line` in it a space and
// every `soft_line` nothing, when all of it fits on the rest of the current line (together with
// what follows it up to the next possible break) and it holds no forced break; otherwise it is
// broken, and its own `line`s and `soft_line`s start new lines, while each group inside it
// decides again for itself. A group inside a flat one is flat. Forced breaks (`hard_line`,
// `blank_line`, and a text that holds a line break) break every group around them.
//
// Spaces and breaks are pending until the next text: a space at the start of a line or before a
// break is dropped, several breaks in a row make one (at the indentation of the last, with an
// empty line if any of them asked for one), and nothing is written before the first text or
// after the last but one final line break. Columns count code points.
//
// The list is flat rather than a tree so that any nesting depth is laid out without recursion.
// Indentation stops growing at three fifths of the width, so that the text laid out grows with
// the number of lines, not with the lines times the nesting depth.

/// A text under construction, laid out into lines by `print` (see Note [line layout]).
class Layout {
  public:
    /// Appends `text` as it is. A text holding a line break breaks every group around it.
    void text(std::string_view text);
    /// Appends a space, dropped at the start of a line and before a break.
    void space();
    /// Appends a space in a flat group and a line break in a broken one.
    void line();
    /// Appends nothing in a flat group and a line break in a broken one.
    void soft_line();
    /// Appends a line break, breaking every group around it.
    void hard_line();
    /// Appends a line break with an empty line after it, breaking every group around it.
    void blank_line();
    /// Appends `text` and a space in a broken group, nothing in a flat one.
    void if_broken(std::string_view text);
    /// Indents the lines that start after this by `columns` more, until `dedent`.
    void indent(int columns);
    /// Ends the innermost `indent`.
    void dedent();
    /// Opens a group (see Note [line layout]), closed by `close_group`.
    void open_group();
    /// Closes the innermost group.
    void close_group();

    /// The laid-out text, lines at most `width` code points where the groups allow, ending with
    /// a line break unless it is empty. Every group and indentation must have been closed.
    [[nodiscard]] std::string print(std::size_t width) const;

  private:
    enum class Kind : unsigned char {
        Text,
        Space,
        Line,
        SoftLine,
        HardLine,
        BlankLine,
        IfBroken,
        Indent,
        Dedent,
        GroupOpen,
        GroupClose
    };
    struct Op {
        Kind kind;
        int columns = 0;         // for Indent
        std::size_t start = 0;   // the text's offset in `texts_` (Text, IfBroken)
        std::size_t length = 0;  // the text's length
        std::size_t width = 0;   // the text's width in code points
        bool multiline = false;  // the text holds a line break
        std::size_t close = 0;   // for GroupOpen: the index of its GroupClose
        bool forced = false;     // for GroupOpen: holds a forced break
    };

    void add_text(Kind kind, std::string_view text);
    [[nodiscard]] bool fits(std::size_t open, std::size_t room) const;

    std::vector<Op> ops_;
    std::string texts_;
    std::vector<std::size_t> open_groups_;
};

}  // namespace vorn_fmt

#endif
