/*
 * Builds and frees the nodes of a Doc tree; no layout is decided here. Each factory works out
 * flat_width and hard as it makes a node, from its text or its direct parts, so building never
 * walks a finished tree. Parts are moved into the parent, which holds their references until
 * release drops them. An empty Doc is a null node_, so the combining functions test for it before
 * they read a part's fields.
 */
#include "text/doc.hpp"

#include <cassert>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>

namespace vorn_text {

namespace {

using Node = Doc::Node;
using Kind = Node::Kind;

// A node with room for `payload` bytes after its header.
Node* allocate(Kind kind, std::size_t payload) {
    // The payload stays raw bytes here: the caller must copy text in or construct each Doc in
    // place. refs starts at 1, the reference taken over by the Doc made from the node.
    void* memory = ::operator new(sizeof(Node) + payload);
    Node* node = new (memory) Node;
    node->kind = kind;
    return node;
}

// A node holding `text`, as wide as it is.
Node* text_node(Kind kind, std::string_view text) {
    Node* node = allocate(kind, text.size());
    node->size = static_cast<std::uint32_t>(text.size());
    node->flat_width = Node::code_points(text);
    std::memcpy(static_cast<void*>(node + 1), text.data(), text.size());
    return node;
}

}  // namespace

// Its bytes that are not UTF-8 continuation bytes. Most texts are ASCII, where that is all of
// them: eight bytes at a time tell.
std::uint32_t Doc::Node::code_points(std::string_view text) noexcept {
    constexpr std::uint64_t high_bits = 0x8080808080808080U;
    std::size_t i = 0;
    while (i + 8 <= text.size()) {
        std::uint64_t word = 0;
        std::memcpy(&word, text.data() + i, 8);
        // A set high bit means a byte outside ASCII, and the loop below then counts the rest byte
        // by byte. For 10 ASCII bytes, i stops at 8 and that loop adds 2.
        if ((word & high_bits) != 0) {
            break;
        }
        i += 8;
    }
    auto count = static_cast<std::uint32_t>(i);
    for (; i < text.size(); ++i) {
        count += (static_cast<unsigned char>(text[i]) & 0xC0U) != 0x80U ? 1U : 0U;
    }
    return count;
}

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
            // Placement new, as the payload is raw memory and an assignment would release its
            // bytes as if they were a node. The move nulls the item, so its fields are read first.
            new (parts++) Doc(std::move(items[i]));
        }
    }
    return Doc(node);
}

// Frees the pieces below without recursing: the nodes whose last reference goes wait on a
// list threaded through them. See Note [doc nodes].
void Doc::release(Node* node) noexcept {
    // A pinned node leaves before its counter is touched. fetch_sub returns the count before the
    // decrement, so 1 means the last reference went; acquire-release orders the other owners'
    // earlier uses before the delete.
    if (node == nullptr || node->pinned ||
        node->refs.fetch_sub(1, std::memory_order_acq_rel) != 1) {
        return;
    }
    node->next_dead = nullptr;
    while (node != nullptr) {
        Node* next = node->next_dead;
        if (!node->has_text()) {
            Doc* parts = node->parts();
            for (std::uint32_t i = 0; i < node->size; ++i) {
                Node* part = parts[i].node_;
                // A part held twice by this node alone has count 2: the first pass lowers it to 1
                // and the second puts it on the list, so it is freed once.
                if (part != nullptr && !part->pinned &&
                    part->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
                    part->next_dead = next;
                    next = part;
                }
            }
        }
        // This does not run the destructors of the parts; their references were already dropped in
        // the loop above.
        node->~Node();
        ::operator delete(node);
        node = next;
    }
}

Doc Doc::pinned(Doc doc) noexcept {
    if (doc.node_ != nullptr) {
        // The flag is a plain bool that retain and release read, so it must be set before copies
        // reach other threads. Parts need no flag: this node is never freed and keeps its
        // references to them.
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
    char* out = reinterpret_cast<char*>(node + 1);
    for (const std::string_view piece : pieces) {
        std::memcpy(out, piece.data(), piece.size());
        out += piece.size();
    }
    node->flat_width = Node::code_points(node->text());
    return Doc(node);
}

Doc Doc::multiline(std::string_view text) {
    const std::size_t first_break = text.find('\n');
    if (first_break == std::string_view::npos) {
        return Doc(text);
    }
    Doc doc(text_node(Kind::Text, text));
    doc.node_->hard = true;
    // For "ab", a line feed and "cde", size is 6 but flat_width is 2.
    doc.node_->flat_width = Node::code_points(text.substr(0, first_break));
    return doc;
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

Doc Doc::blankline() {
    Doc doc(text_node(Kind::BlankLine, ""));
    doc.node_->hard = true;
    return doc;
}

Doc Doc::space() {
    return Doc(text_node(Kind::Space, " "));
}

Doc Doc::if_broken(std::string_view text) {
    assert(text.find('\n') == std::string_view::npos);
    Doc doc(text_node(Kind::IfBroken, text));
    doc.node_->flat_width = 0;  // it prints nothing on one line
    return doc;
}

Doc Doc::concat(std::vector<Doc> parts) {
    return concat_items(parts.data(), parts.size());
}

Doc Doc::wrap(std::uint8_t kind, Doc inner, std::size_t columns) {
    if (inner.empty()) {
        return {};
    }
    Node* node = allocate(static_cast<Kind>(kind), sizeof(Doc));
    node->size = 1;
    node->columns = static_cast<std::uint8_t>(columns);
    // Both fields are read before the move below leaves inner.node_ null.
    node->hard = inner.node_->hard;
    node->flat_width = inner.node_->flat_width;
    new (node->parts()) Doc(std::move(inner));
    return Doc(node);
}

Doc Doc::nest(Doc inner, std::size_t columns) {
    assert(columns <= 255);
    return wrap(static_cast<std::uint8_t>(Kind::Nest), std::move(inner), columns);
}

Doc Doc::group(Doc inner) {
    return wrap(static_cast<std::uint8_t>(Kind::Group), std::move(inner), 0);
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
        // An empty item has no node to read; it adds no width but still takes its slot, which
        // keeps operands at even places and separators at odd ones.
        if (!item.empty()) {
            node->hard = node->hard || item.node_->hard;
            node->flat_width += item.node_->flat_width;
        }
        new (parts++) Doc(std::move(item));
    }
    return Doc(node);
}

Doc operator+(Doc a, Doc b) {
    // Sums nest: with three non-empty operands, a + b + c is a concatenation of two parts, the
    // first itself a concatenation.
    Doc items[] = {std::move(a), std::move(b)};
    return Doc::concat_items(items, 2);
}

}  // namespace vorn_text
