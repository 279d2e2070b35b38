// Laying a `Doc` out into lines. See Note [laying out text].

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/doc.hpp"

namespace vorn_text {

namespace {

enum class Mode : std::uint8_t { Flat, Broken };

}  // namespace

// Lays out one `Doc`: a stack of pieces still to print, each with the indentation its line
// breaks take and whether its lines break, and the spaces and breaks waiting for the next
// text. See Note [laying out text].
class Layout {
  public:
    Layout(std::string& out, const Style& style)
        : style_(style),
          column_(style.indent),
          pending_indent_(style.indent),
          pending_(style.indent != 0),
          out_(out) {}

    void run(const Doc& doc) {
        push(doc.node_, column_, Mode::Broken);
        while (!stack_.empty()) {
            const Command command = stack_.back();
            stack_.pop_back();
            step(command);
        }
        if (style_.spacing == Spacing::tidy && wrote_) {
            out_ += '\n';
        }
    }

  private:
    using Node = Doc::Node;
    using Kind = Node::Kind;

    struct Command {
        const Node* node;
        // The column a line break inside goes to; for a fill under way, the fill's own column.
        std::size_t indent;
        Mode mode;
        // For a fill under way: the index of its next item.
        std::size_t next;
    };

    void push(const Node* node, std::size_t indent, Mode mode, std::size_t next = 0) {
        if (node != nullptr) {
            stack_.push_back(Command{node, indent, mode, next});
        }
    }

    void step(const Command& command) {
        const Node& node = *command.node;
        switch (node.kind) {
            case Kind::Text:
                write(node);
                break;
            case Kind::Line:
                if (command.mode == Mode::Broken) {
                    line_break(command.indent, false);
                } else if (style_.spacing == Spacing::exact) {
                    write(node);
                } else if (node.size != 0) {
                    space();
                }
                break;
            case Kind::HardLine:
                line_break(command.indent, false);
                break;
            case Kind::BlankLine:
                line_break(command.indent, true);
                break;
            case Kind::Space:
                space();
                break;
            case Kind::IfBroken:
                if (command.mode == Mode::Broken) {
                    write(node);
                    space();
                }
                break;
            case Kind::Concat:
                for (std::size_t i = node.size; i > 0; --i) {
                    push(node.parts()[i - 1].node_, command.indent, command.mode);
                }
                break;
            case Kind::Nest:
                push(node.parts()[0].node_, command.indent + node.columns, command.mode);
                break;
            case Kind::Group: {
                const Node* inner = node.parts()[0].node_;
                bool flat = command.mode == Mode::Flat;
                if (!flat && !node.hard) {
                    probe_.assign(1, Command{inner, command.indent, Mode::Flat, 0});
                    flat = fits(probe_);
                }
                push(inner, command.indent, flat ? Mode::Flat : Mode::Broken);
                break;
            }
            case Kind::Fill:
                step_fill(command);
                break;
        }
    }

    // One item of a fill: the first operand keeps the enclosing indentation, every later item
    // breaks to the fill's column; a separator breaks only when the operand after it does not
    // fit behind it.
    void step_fill(const Command& command) {
        const Node& node = *command.node;
        const Doc* items = node.parts();
        const std::size_t count = node.size;
        if (command.mode == Mode::Flat) {
            for (std::size_t i = count; i > command.next; --i) {
                push(items[i - 1].node_, command.indent, Mode::Flat);
            }
            return;
        }
        const bool starting = command.next == 0;
        const std::size_t column = starting ? start_column() : command.indent;
        const std::size_t index = command.next;
        const Node* item = items[index].node_;
        // What has to fit on the line: the item, and after a separator the operand behind it.
        std::vector<Command>& probe = probe_;
        probe.clear();
        const std::size_t probe_end = index % 2 == 1 ? index + 2 : index + 1;
        if (probe_end < count) {
            probe.push_back(Command{&node, column, Mode::Broken, probe_end});
        }
        for (std::size_t i = std::min(probe_end, count); i > index; --i) {
            if (items[i - 1].node_ != nullptr) {
                probe.push_back(Command{items[i - 1].node_, column, Mode::Flat, 0});
            }
        }
        const bool flat = !item_hard(items, count, index, probe_end) && fits(probe);
        if (index + 1 < count) {
            push(&node, column, Mode::Broken, index + 1);
        }
        push(item, starting ? command.indent : column, flat ? Mode::Flat : Mode::Broken);
    }

    static bool item_hard(const Doc* items, std::size_t count, std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to && i < count; ++i) {
            if (items[i].node_ != nullptr && items[i].node_->hard) {
                return true;
            }
        }
        return false;
    }

    // True when `pending`, printed in its modes and followed by the rest of the stack, reaches
    // a line break that may be taken before it runs past the width. Uses `pending` up.
    bool fits(std::vector<Command>& pending) {
        long remaining = static_cast<long>(style_.width) - static_cast<long>(start_column());
        std::size_t rest = stack_.size();
        while (remaining >= 0) {
            Command command{};
            if (!pending.empty()) {
                command = pending.back();
                pending.pop_back();
            } else if (rest > 0) {
                command = stack_[--rest];
            } else {
                return true;
            }
            const Node& node = *command.node;
            // Printed on one line, a piece without a hard break only takes its columns: the
            // remaining room shrinks by its width, piece by piece, before any break.
            if (command.mode == Mode::Flat && !node.hard && command.next == 0) {
                remaining -= static_cast<long>(node.flat_width);
                continue;
            }
            switch (node.kind) {
                case Kind::Text:
                    remaining -= static_cast<long>(node.flat_width);
                    if (node.hard) {
                        return remaining >= 0;  // its first line ends at its line feed
                    }
                    break;
                case Kind::Line:
                    if (command.mode == Mode::Broken) {
                        return true;
                    }
                    remaining -= static_cast<long>(node.flat_width);
                    break;
                case Kind::HardLine:
                case Kind::BlankLine:
                    return true;
                case Kind::Space:
                    remaining -= 1;
                    break;
                case Kind::IfBroken:
                    // Broken: the text and the space after it.
                    remaining -= static_cast<long>(Node::code_points(node.text())) + 1;
                    break;
                case Kind::Concat:
                    for (std::size_t i = node.size; i > 0; --i) {
                        pending.push_back(Command{node.parts()[i - 1].node_, 0, command.mode, 0});
                    }
                    break;
                case Kind::Nest:
                case Kind::Group: {
                    const Mode mode = node.hard ? Mode::Broken : command.mode;
                    pending.push_back(Command{node.parts()[0].node_, 0, mode, 0});
                    break;
                }
                case Kind::Fill:
                    // A fill under way may break at its next separator, but only after the
                    // separator's own text (the ` &&` that ends the line).
                    if (command.mode == Mode::Broken) {
                        if (command.next + 1 < node.size) {
                            pending.push_back(Command{&node, 0, Mode::Broken, command.next + 1});
                        }
                        if (const Node* item = node.parts()[command.next].node_) {
                            pending.push_back(Command{item, 0, Mode::Broken, 0});
                        }
                    } else {
                        for (std::size_t i = node.size; i > command.next; --i) {
                            if (const Node* item = node.parts()[i - 1].node_) {
                                pending.push_back(Command{item, 0, Mode::Flat, 0});
                            }
                        }
                    }
                    break;
            }
        }
        return false;
    }

    // The column the next text starts at, after the space or break waiting for it.
    [[nodiscard]] std::size_t start_column() const noexcept {
        if (pending_break_) {
            return break_indent_;
        }
        return pending_space_ ? column_ + 1 : column_;
    }

    // Writes what waits for a text, then the text of `node`.
    void write(const Node& node) {
        const std::string_view text = node.text();
        if (text.empty()) {
            return;
        }
        if (pending_) {
            write_pending();
        }
        out_.append(text.data(), text.size());
        if (node.hard) {
            column_ = Node::code_points(text.substr(text.rfind('\n') + 1));
        } else {
            column_ += node.flat_width;
        }
        line_has_text_ = true;
        wrote_ = true;
    }

    // The break, indentation or space that waits for the text about to be written. Out of
    // line, so that `write`, run for every text, stays small enough to inline.
    [[gnu::noinline]] void write_pending() {
        if (pending_break_ && wrote_) {
            out_ += blank_ ? "\n\n" : "\n";
            out_.append(break_indent_, ' ');
            column_ = break_indent_;
        } else {
            out_.append(pending_indent_, ' ');
            if (pending_space_) {
                out_ += ' ';
                ++column_;
            }
        }
        pending_break_ = false;
        pending_space_ = false;
        pending_indent_ = 0;
        pending_ = false;
    }

    // A space before the next text on this line, if there is one.
    void space() {
        if (line_has_text_ && !pending_break_) {
            pending_space_ = true;
            pending_ = true;
        }
    }

    // A line break to `indent` columns (at most the style's deepest): written at once with
    // exact spacing, its indentation with the next text, so that empty lines get none; with
    // tidy spacing, merged with the breaks next to it and written with the next text.
    void line_break(std::size_t indent, bool blank) {
        indent = std::min(indent, style_.max_indent);
        pending_space_ = false;
        line_has_text_ = false;
        if (style_.spacing == Spacing::tidy) {
            blank_ = (pending_break_ && blank_) || blank;
            pending_break_ = true;
            pending_ = true;
            break_indent_ = indent;
            return;
        }
        out_ += blank ? "\n\n" : "\n";
        pending_indent_ = indent;
        pending_ = indent != 0;
        column_ = indent;
    }

    const Style& style_;
    std::size_t column_;
    // Exact spacing: the indentation of the current line, written with its first text.
    std::size_t pending_indent_;
    // A space waits for the next text on this line.
    bool pending_space_ = false;
    // Tidy spacing: a line break (an empty line too when `blank_`) to `break_indent_` waits
    // for the next text.
    bool pending_break_ = false;
    bool blank_ = false;
    std::size_t break_indent_ = 0;
    // One of the three above waits.
    bool pending_;
    bool line_has_text_ = false;
    // Something has been written.
    bool wrote_ = false;
    std::string& out_;
    std::vector<Command> stack_;
    // Scratch space of `fits`, kept to save an allocation per check.
    std::vector<Command> probe_;
};

std::string render(const Doc& doc, const Style& style) {
    std::string out;
    Layout(out, style).run(doc);
    return out;
}

std::string render(const Doc& doc, std::size_t indent, std::size_t width) {
    std::string out;
    render_to(out, doc, indent, width);
    return out;
}

void render_to(std::string& out, const Doc& doc, std::size_t indent, std::size_t width) {
    Style style;
    style.width = width;
    style.indent = indent;
    Layout(out, style).run(doc);
}

}  // namespace vorn_text
