#include "generator/layout.hpp"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <string_view>
#include <utility>

namespace vorn_generator {

struct Doc::Node {
    enum class Kind : std::uint8_t { Text, Line, HardLine, Concat, Nest, Group, Fill };

    Node(Kind kind, std::string text, std::vector<Doc> parts)
        : kind(kind), text(std::move(text)), parts(std::move(parts)) {
        for (const Doc& part : this->parts) {
            hard = hard || (part.node_ != nullptr && part.node_->hard);
        }
        hard = hard || kind == Kind::HardLine;
    }
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // Frees the pieces below without recursing: every piece that this node alone holds gives
    // its parts to a heap stack before it goes.
    ~Node() {
        std::vector<std::shared_ptr<Node>> pending;
        const auto take = [&pending](std::vector<Doc>& from) {
            for (Doc& part : from) {
                if (part.node_ != nullptr) {
                    pending.push_back(std::move(part.node_));
                }
            }
            from.clear();
        };
        take(parts);
        while (!pending.empty()) {
            std::shared_ptr<Node> node = std::move(pending.back());
            pending.pop_back();
            if (node.use_count() == 1) {
                take(node->parts);
            }
        }
    }

    Kind kind;
    // A text: the text. A line: what it prints when not broken.
    std::string text;
    // A concatenation or fill: all its parts. A nest or group: its one part.
    std::vector<Doc> parts;
    // True when a hard line break is somewhere inside.
    bool hard = false;
};

Doc::Doc(std::string text) {
    assert(text.find('\n') == std::string::npos);
    if (!text.empty()) {
        node_ = std::make_shared<Node>(Node::Kind::Text, std::move(text), std::vector<Doc>{});
    }
}

Doc::Doc(const char* text) : Doc(std::string(text)) {}

Doc Doc::line() {
    return Doc(std::make_shared<Node>(Node::Kind::Line, " ", std::vector<Doc>{}));
}

Doc Doc::softline() {
    return Doc(std::make_shared<Node>(Node::Kind::Line, "", std::vector<Doc>{}));
}

Doc Doc::hardline() {
    return Doc(std::make_shared<Node>(Node::Kind::HardLine, "", std::vector<Doc>{}));
}

Doc Doc::concat(std::vector<Doc> parts) {
    parts.erase(
        std::remove_if(parts.begin(), parts.end(), [](const Doc& part) { return part.empty(); }),
        parts.end());
    if (parts.empty()) {
        return {};
    }
    if (parts.size() == 1) {
        return std::move(parts.front());
    }
    return Doc(std::make_shared<Node>(Node::Kind::Concat, "", std::move(parts)));
}

Doc Doc::nest(Doc inner) {
    if (inner.empty()) {
        return {};
    }
    return Doc(std::make_shared<Node>(Node::Kind::Nest, "", std::vector<Doc>{std::move(inner)}));
}

Doc Doc::group(Doc inner) {
    if (inner.empty()) {
        return {};
    }
    return Doc(std::make_shared<Node>(Node::Kind::Group, "", std::vector<Doc>{std::move(inner)}));
}

Doc Doc::fill(std::vector<Doc> items) {
    if (items.empty()) {
        return {};
    }
    if (items.size() == 1) {
        return std::move(items.front());
    }
    // Empty items stay: operands and separators are told apart by their place.
    return Doc(std::make_shared<Node>(Node::Kind::Fill, "", std::move(items)));
}

Doc operator+(Doc a, Doc b) {
    return Doc::concat({std::move(a), std::move(b)});
}

namespace {

constexpr std::size_t nest_width = 4;

enum class Mode : std::uint8_t { Flat, Broken };

}  // namespace

// Lays out one `Doc`: a stack of pieces still to print, each with the indentation its line
// breaks take and whether its lines break. See Note [laying out emitted code].
class Layout {
  public:
    Layout(std::size_t indent, std::size_t width)
        : width_(width), column_(indent), pending_spaces_(indent) {}

    std::string run(const Doc& doc) {
        push(doc.node_.get(), column_, Mode::Broken);
        while (!stack_.empty()) {
            const Command command = stack_.back();
            stack_.pop_back();
            step(command);
        }
        return std::move(out_);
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
                write(node.text);
                break;
            case Kind::Line:
                if (command.mode == Mode::Flat) {
                    write(node.text);
                } else {
                    newline(command.indent);
                }
                break;
            case Kind::HardLine:
                newline(command.indent);
                break;
            case Kind::Concat:
                for (auto part = node.parts.rbegin(); part != node.parts.rend(); ++part) {
                    push(part->node_.get(), command.indent, command.mode);
                }
                break;
            case Kind::Nest:
                push(node.parts.front().node_.get(), command.indent + nest_width, command.mode);
                break;
            case Kind::Group: {
                const Node* inner = node.parts.front().node_.get();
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
        const std::vector<Doc>& items = node.parts;
        if (command.mode == Mode::Flat) {
            for (std::size_t i = items.size(); i > command.next; --i) {
                push(items[i - 1].node_.get(), command.indent, Mode::Flat);
            }
            return;
        }
        const bool starting = command.next == 0;
        const std::size_t column = starting ? column_ : command.indent;
        const std::size_t index = command.next;
        const Node* item = items[index].node_.get();
        // What has to fit on the line: the item, and after a separator the operand behind it.
        std::vector<Command>& probe = probe_;
        probe.clear();
        const std::size_t probe_end = index % 2 == 1 ? index + 2 : index + 1;
        if (probe_end < items.size()) {
            probe.push_back(Command{&node, column, Mode::Broken, probe_end});
        }
        for (std::size_t i = std::min(probe_end, items.size()); i > index; --i) {
            probe.push_back(Command{items[i - 1].node_.get(), column, Mode::Flat, 0});
        }
        const bool flat = !item_hard(items, index, probe_end) && fits(probe);
        if (index + 1 < items.size()) {
            push(&node, column, Mode::Broken, index + 1);
        }
        push(item, starting ? command.indent : column, flat ? Mode::Flat : Mode::Broken);
    }

    static bool item_hard(const std::vector<Doc>& items, std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to && i < items.size(); ++i) {
            if (items[i].node_ != nullptr && items[i].node_->hard) {
                return true;
            }
        }
        return false;
    }

    // True when `pending`, printed in its modes and followed by the rest of the stack, reaches
    // a line break that may be taken before it runs past the width. Uses `pending` up.
    bool fits(std::vector<Command>& pending) {
        long remaining = static_cast<long>(width_) - static_cast<long>(column_);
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
            switch (node.kind) {
                case Kind::Text:
                    remaining -= static_cast<long>(node.text.size());
                    break;
                case Kind::Line:
                    if (command.mode == Mode::Broken) {
                        return true;
                    }
                    remaining -= static_cast<long>(node.text.size());
                    break;
                case Kind::HardLine:
                    return true;
                case Kind::Concat:
                    for (auto part = node.parts.rbegin(); part != node.parts.rend(); ++part) {
                        if (part->node_ != nullptr) {
                            pending.push_back(Command{part->node_.get(), 0, command.mode, 0});
                        }
                    }
                    break;
                case Kind::Nest:
                case Kind::Group: {
                    const Mode mode = node.hard ? Mode::Broken : command.mode;
                    pending.push_back(Command{node.parts.front().node_.get(), 0, mode, 0});
                    break;
                }
                case Kind::Fill:
                    // A fill under way may break at its next separator, but only after the
                    // separator's own text (the ` &&` that ends the line).
                    if (command.mode == Mode::Broken) {
                        if (command.next + 1 < node.parts.size()) {
                            pending.push_back(Command{&node, 0, Mode::Broken, command.next + 1});
                        }
                        if (const Node* item = node.parts[command.next].node_.get()) {
                            pending.push_back(Command{item, 0, Mode::Broken, 0});
                        }
                    } else {
                        for (std::size_t i = node.parts.size(); i > command.next; --i) {
                            if (const Node* item = node.parts[i - 1].node_.get()) {
                                pending.push_back(Command{item, 0, Mode::Flat, 0});
                            }
                        }
                    }
                    break;
            }
        }
        return false;
    }

    void write(std::string_view text) {
        if (text.empty()) {
            return;
        }
        out_.append(pending_spaces_, ' ');
        pending_spaces_ = 0;
        out_ += text;
        column_ += text.size();
    }

    // Indentation is written with the next text, so that empty lines get none.
    void newline(std::size_t indent) {
        out_ += '\n';
        pending_spaces_ = indent;
        column_ = indent;
    }

    std::size_t width_;
    std::size_t column_;
    std::size_t pending_spaces_;
    std::string out_;
    std::vector<Command> stack_;
    // Scratch space of `fits`, kept to save an allocation per check.
    std::vector<Command> probe_;
};

std::string render(const Doc& doc, std::size_t indent, std::size_t width) {
    return Layout(indent, width).run(doc);
}

}  // namespace vorn_generator
