#include "generator/layout.hpp"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>

namespace vorn_generator {

namespace {

using Node = Doc::Node;
using Kind = Node::Kind;

// A node with room for `payload` bytes after its header.
Node* allocate(Kind kind, std::size_t payload) {
    void* memory = ::operator new(sizeof(Node) + payload);
    Node* node = new (memory) Node;
    node->kind = kind;
    return node;
}

Node* text_node(Kind kind, std::string_view text) {
    Node* node = allocate(kind, text.size());
    node->size = static_cast<std::uint32_t>(text.size());
    node->flat_width = node->size;
    std::memcpy(static_cast<void*>(node + 1), text.data(), text.size());
    return node;
}

}  // namespace

// Takes the non-empty ones of `count` items, moved from, as the parts of a new node.
Doc Doc::concat_items(Doc* items, std::size_t count) {
    std::size_t kept = 0;
    Doc* only = nullptr;
    for (std::size_t i = 0; i < count; ++i) {
        if (!items[i].empty()) {
            ++kept;
            only = &items[i];
        }
    }
    if (kept <= 1) {
        return kept == 0 ? Doc() : std::move(*only);
    }
    Node* node = allocate(Kind::Concat, kept * sizeof(Doc));
    node->size = static_cast<std::uint32_t>(kept);
    Doc* parts = node->parts();
    for (std::size_t i = 0; i < count; ++i) {
        if (!items[i].empty()) {
            node->hard = node->hard || items[i].node_->hard;
            node->flat_width += items[i].node_->flat_width;
            new (parts++) Doc(std::move(items[i]));
        }
    }
    return Doc(node);
}

// Frees the pieces below without recursing: the nodes whose last reference goes wait on a
// list threaded through them. See Note [doc nodes].
void Doc::release(Node* node) noexcept {
    if (node == nullptr || node->pinned ||
        node->refs.fetch_sub(1, std::memory_order_acq_rel) != 1) {
        return;
    }
    node->next_dead = nullptr;
    while (node != nullptr) {
        Node* next = node->next_dead;
        if (node->kind != Kind::Text && node->kind != Kind::Line && node->kind != Kind::HardLine) {
            Doc* parts = node->parts();
            for (std::uint32_t i = 0; i < node->size; ++i) {
                Node* part = parts[i].node_;
                if (part != nullptr && !part->pinned &&
                    part->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
                    part->next_dead = next;
                    next = part;
                }
            }
        }
        node->~Node();
        ::operator delete(node);
        node = next;
    }
}

Doc Doc::pinned(Doc doc) noexcept {
    if (doc.node_ != nullptr) {
        doc.node_->pinned = true;
    }
    return doc;
}

Doc::Doc(std::string_view text) {
    assert(text.find('\n') == std::string_view::npos);
    if (!text.empty()) {
        node_ = text_node(Kind::Text, text);
    }
}

Doc Doc::text(std::initializer_list<std::string_view> pieces) {
    std::size_t size = 0;
    for (const std::string_view piece : pieces) {
        assert(piece.find('\n') == std::string_view::npos);
        size += piece.size();
    }
    if (size == 0) {
        return {};
    }
    Node* node = allocate(Kind::Text, size);
    node->size = static_cast<std::uint32_t>(size);
    node->flat_width = node->size;
    char* out = reinterpret_cast<char*>(node + 1);
    for (const std::string_view piece : pieces) {
        std::memcpy(out, piece.data(), piece.size());
        out += piece.size();
    }
    return Doc(node);
}

Doc Doc::line() {
    return Doc(text_node(Kind::Line, " "));
}

Doc Doc::softline() {
    return Doc(text_node(Kind::Line, ""));
}

Doc Doc::hardline() {
    Doc doc(text_node(Kind::HardLine, ""));
    doc.node_->hard = true;
    return doc;
}

Doc Doc::concat(std::vector<Doc> parts) {
    return concat_items(parts.data(), parts.size());
}

Doc Doc::nest(Doc inner) {
    if (inner.empty()) {
        return {};
    }
    Node* node = allocate(Kind::Nest, sizeof(Doc));
    node->size = 1;
    node->hard = inner.node_->hard;
    node->flat_width = inner.node_->flat_width;
    new (node->parts()) Doc(std::move(inner));
    return Doc(node);
}

Doc Doc::group(Doc inner) {
    if (inner.empty()) {
        return {};
    }
    Node* node = allocate(Kind::Group, sizeof(Doc));
    node->size = 1;
    node->hard = inner.node_->hard;
    node->flat_width = inner.node_->flat_width;
    new (node->parts()) Doc(std::move(inner));
    return Doc(node);
}

Doc Doc::fill(std::vector<Doc> items) {
    if (items.empty()) {
        return {};
    }
    if (items.size() == 1) {
        return std::move(items.front());
    }
    // Empty items stay: operands and separators are told apart by their place.
    Node* node = allocate(Kind::Fill, items.size() * sizeof(Doc));
    node->size = static_cast<std::uint32_t>(items.size());
    Doc* parts = node->parts();
    for (Doc& item : items) {
        if (!item.empty()) {
            node->hard = node->hard || item.node_->hard;
            node->flat_width += item.node_->flat_width;
        }
        new (parts++) Doc(std::move(item));
    }
    return Doc(node);
}

Doc operator+(Doc a, Doc b) {
    Doc items[] = {std::move(a), std::move(b)};
    return Doc::concat_items(items, 2);
}

namespace {

constexpr std::size_t nest_width = 4;

enum class Mode : std::uint8_t { Flat, Broken };

}  // namespace

// Lays out one `Doc`: a stack of pieces still to print, each with the indentation its line
// breaks take and whether its lines break. See Note [laying out emitted code].
class Layout {
  public:
    Layout(std::string& out, std::size_t indent, std::size_t width)
        : width_(width), column_(indent), pending_spaces_(indent), out_(out) {}

    void run(const Doc& doc) {
        push(doc.node_, column_, Mode::Broken);
        while (!stack_.empty()) {
            const Command command = stack_.back();
            stack_.pop_back();
            step(command);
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
                write(node.text());
                break;
            case Kind::Line:
                if (command.mode == Mode::Flat) {
                    write(node.text());
                } else {
                    newline(command.indent);
                }
                break;
            case Kind::HardLine:
                newline(command.indent);
                break;
            case Kind::Concat:
                for (std::size_t i = node.size; i > 0; --i) {
                    push(node.parts()[i - 1].node_, command.indent, command.mode);
                }
                break;
            case Kind::Nest:
                push(node.parts()[0].node_, command.indent + nest_width, command.mode);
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
        const std::size_t column = starting ? column_ : command.indent;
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
            // Printed on one line, a piece without a hard break only takes its columns: the
            // remaining room shrinks by its width, piece by piece, before any break.
            if (command.mode == Mode::Flat && !node.hard && command.next == 0) {
                remaining -= static_cast<long>(node.flat_width);
                continue;
            }
            switch (node.kind) {
                case Kind::Text:
                    remaining -= static_cast<long>(node.size);
                    break;
                case Kind::Line:
                    if (command.mode == Mode::Broken) {
                        return true;
                    }
                    remaining -= static_cast<long>(node.size);
                    break;
                case Kind::HardLine:
                    return true;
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

    void write(std::string_view text) {
        if (text.empty()) {
            return;
        }
        if (pending_spaces_ != 0) {
            out_.append(pending_spaces_, ' ');
            pending_spaces_ = 0;
        }
        out_.append(text.data(), text.size());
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
    std::string& out_;
    std::vector<Command> stack_;
    // Scratch space of `fits`, kept to save an allocation per check.
    std::vector<Command> probe_;
};

std::string render(const Doc& doc, std::size_t indent, std::size_t width) {
    std::string out;
    render_to(out, doc, indent, width);
    return out;
}

void render_to(std::string& out, const Doc& doc, std::size_t indent, std::size_t width) {
    Layout(out, indent, width).run(doc);
}

}  // namespace vorn_generator
