#ifndef VORN_GENERATOR_LAYOUT_HPP
#define VORN_GENERATOR_LAYOUT_HPP

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

/// The code generator: C++ source for the parser of an optimized grammar.
namespace vorn_generator {

// Note [laying out emitted code]
// Emitted code is built as a `Doc`, a tree of text pieces and of the places where a line may
// break, and only then laid out at a width (100 columns, like the project's own sources). The
// layout is the classic pretty-printing scheme: a `group` is printed on one line when all of it
// fits in what is left of the line, and otherwise its `line`s become line breaks while the
// groups inside it decide again for themselves. On top of that:
//
// - `fill` lays out the operands of an `&&` or `||` chain: each separator breaks only when the
//   next operand does not fit on the line whole, and broken lines continue at the column where
//   the chain began (under the first operand, as in `return a &&\n       b;`). So a later
//   operand whose closure has to break starts a line of its own, and its closing `})` lines up
//   with its call. The first operand keeps the enclosing indentation for its own breaks, so a
//   chain that starts with a call taking a closure reads like a plain call:
//       return state.sequence([](::vorn::ParserState<Rule>& state) {
//           return ...;
//       }) && hidden::skip(state) &&
//              state.optional(...);
// - `nest` indents the lines broken inside it by four columns, the body of a closure or a
//   function.
// - `hardline` always breaks, and every group around it is printed broken.
//
// So a closure whose body fits stays on one line,
// `[](::vorn::ParserState<Rule>& state) { return ...; }`, and one that does not opens a block
// with one statement per line, closing at the indentation of the line that opened it. The
// result is deterministic: it depends on the tree and the width only.
//
// Laying out and destroying a `Doc` never recurse: pending pieces wait on a heap vector, or on
// a list threaded through the dying nodes, so the depth of a tree is bounded by memory only
// (see Note [stack-safe walks]). A `Doc` shares its pieces: using one twice (as `Repeat` does
// with its operand) costs nothing until it is laid out. See Note [doc nodes].

/// A piece of emitted code with the places where it may break across lines. An immutable
/// value; copies share their pieces. See Note [laying out emitted code].
class Doc {
  public:
    /// Nothing.
    Doc() = default;
    /// `text` as is; it must not contain a line feed.
    Doc(std::string_view text);  // NOLINT(google-explicit-constructor)
    /// `text` as is; it must not contain a line feed.
    Doc(const std::string& text) : Doc(std::string_view(text)) {}  // NOLINT
    /// `text` as is; it must not contain a line feed.
    Doc(const char* text) : Doc(std::string_view(text)) {}  // NOLINT

    Doc(const Doc& other) noexcept : node_(other.node_) { retain(node_); }
    Doc(Doc&& other) noexcept : node_(other.node_) { other.node_ = nullptr; }
    Doc& operator=(const Doc& other) noexcept {
        Doc(other).swap(*this);
        return *this;
    }
    Doc& operator=(Doc&& other) noexcept {
        Doc(std::move(other)).swap(*this);
        return *this;
    }
    ~Doc() { release(node_); }

    /// The pieces one after another as one text; together they must not contain a line feed.
    static Doc text(std::initializer_list<std::string_view> pieces);

    /// A space when its group is printed on one line, else a line break.
    static Doc line();
    /// Nothing when its group is printed on one line, else a line break.
    static Doc softline();
    /// Always a line break; the groups around it are printed broken.
    static Doc hardline();
    /// The parts one after another.
    static Doc concat(std::vector<Doc> parts);
    /// The parts one after another, as `concat` without building a vector.
    template <class... Parts>
    static Doc concat_of(Parts&&... parts) {
        Doc items[] = {Doc(std::forward<Parts>(parts))...};
        return concat_items(items, sizeof...(Parts));
    }
    /// `inner` with the line breaks inside it indented four columns further.
    static Doc nest(Doc inner);
    /// `inner` on one line if it fits, else with its line breaks taken.
    static Doc group(Doc inner);
    /// Operands and separators alternating, `operand, separator, operand, ...`: each separator
    /// is printed broken only when the operand after it would not fit on the line. Broken
    /// lines continue at the column where the fill starts.
    static Doc fill(std::vector<Doc> items);

    /// `doc`, kept for the rest of the process: copies of it share its pieces without counting
    /// references, so that threads building code from it never write to it. For the pieces
    /// made once and used everywhere, held in function-local statics.
    static Doc pinned(Doc doc) noexcept;

    /// True for a `Doc` that prints nothing and holds no line break.
    [[nodiscard]] bool empty() const noexcept { return node_ == nullptr; }

    /// `a` followed by `b`.
    friend Doc operator+(Doc a, Doc b);

    /// The representation, for layout.cpp alone. See Note [doc nodes].
    struct Node;

  private:
    explicit Doc(Node* node) noexcept : node_(node) {}

    void swap(Doc& other) noexcept { std::swap(node_, other.node_); }
    // `count` items, moved from; empty ones are left out.
    static Doc concat_items(Doc* items, std::size_t count);

    static void retain(Node* node) noexcept;
    static void release(Node* node) noexcept;

    Node* node_ = nullptr;

    friend class Layout;
};

// Note [doc nodes]
// A `Doc` node is one allocation: a header and then either its text or its parts, as a `Doc`
// array. Layout makes hundreds of thousands of them for a large grammar, so they carry their
// own reference count (atomic, as copies may be shared between threads like any immutable
// value) rather than a `std::shared_ptr`'s control block, a `std::string` and a
// `std::vector` of their own. The few pieces that every rule uses (a line, ` &&`, a closing
// parenthesis) are pinned: counting their references from several threads at once would
// make their one counter bounce between the cores.
struct Doc::Node {
    enum class Kind : std::uint8_t { Text, Line, HardLine, Concat, Nest, Group, Fill };

    std::atomic<std::uint32_t> refs{1};
    Kind kind;
    // True when a hard line break is somewhere inside.
    bool hard = false;
    // True for a node of `Doc::pinned`: its reference count is left alone and it is never
    // freed.
    bool pinned = false;
    // A text or line: the length of its text (what a line prints when not broken). Otherwise
    // the number of parts: all of them for a concatenation or fill, one for a nest or group.
    std::uint32_t size = 0;
    // The columns it takes printed on one line; meaningful only when it holds no hard break.
    std::uint32_t flat_width = 0;
    // While the node is being freed: the next node to free.
    Node* next_dead = nullptr;

    [[nodiscard]] std::string_view text() const noexcept {
        return {reinterpret_cast<const char*>(this + 1), size};
    }
    [[nodiscard]] const Doc* parts() const noexcept {
        return reinterpret_cast<const Doc*>(this + 1);
    }
    [[nodiscard]] Doc* parts() noexcept { return reinterpret_cast<Doc*>(this + 1); }
};

inline void Doc::retain(Node* node) noexcept {
    if (node != nullptr && !node->pinned) {
        node->refs.fetch_add(1, std::memory_order_relaxed);
    }
}

/// The columns that emitted code is laid out to.
inline constexpr std::size_t default_width = 100;

/// `doc` laid out to `width` columns, every line indented by `indent` spaces (a line with
/// nothing on it gets no spaces). No trailing line feed. See Note [laying out emitted code].
[[nodiscard]] std::string render(const Doc& doc, std::size_t indent = 0,
                                 std::size_t width = default_width);

/// `render(doc, indent, width)` appended to `out`.
void render_to(std::string& out, const Doc& doc, std::size_t indent = 0,
               std::size_t width = default_width);

}  // namespace vorn_generator

#endif
