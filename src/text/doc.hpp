#ifndef VORN_TEXT_DOC_HPP
#define VORN_TEXT_DOC_HPP

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

/// What the tools share about laying out and measuring text.
namespace vorn_text {

// Note [laying out text]
// The generator's C++ and `vorn fmt`'s grammars are built as a `Doc`, a tree of text pieces and
// of the places where a line may break, and only then laid out at a width (100 columns, like
// the project's own sources). The layout is the classic pretty-printing scheme: a `group` is
// printed on one line when all of it fits in what is left of the line, together with what
// follows it up to the next place where a line may break, and otherwise its `line`s become line
// breaks while the groups inside it decide again for themselves. What follows a group is
// measured as it would print broken, so a later group's first `line` ends the measure. On top
// of that:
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
// - `nest` indents the lines broken inside it, by four columns unless told otherwise: the body
//   of a closure or a function, a rule's alternatives.
// - `hardline` and `blankline` always break, and every group around them is printed broken; so
//   does a `multiline` text.
// - `if_broken` prints its text, then a space, only when its group is broken (the `|` before a
//   rule's first alternative when they go one per line).
// - `space` is a space that is dropped at the start of a line and before a line break.
//
// Columns count code points. `Spacing::exact` (the generator's) writes every piece as it
// comes: each break is a line feed, and lines that only break get no indentation. Under
// `Spacing::tidy` (the formatter's) every space and break waits for the next text: breaks in
// a row make one (at the indentation of the last, with an empty line if any of them was a
// `blankline`), a `line` printed flat is a `space`, nothing is written before the first text,
// and the output ends with one line feed. The formatter also caps indentation (`max_indent`)
// at three fifths of the width, so that the text laid out grows with its number of lines, not
// with its lines times its nesting depth.
//
// So a closure whose body fits stays on one line,
// `[](::vorn::ParserState<Rule>& state) { return ...; }`, and one that does not opens a block
// with one statement per line, closing at the indentation of the line that opened it. The
// result is deterministic: it depends on the tree and the style only.
//
// Building, laying out and destroying a `Doc` never recurse: pending pieces wait on a heap
// vector, or on a list threaded through the dying nodes, so the depth of a tree is bounded by
// memory only (see Note [stack-safe walks]). A `Doc` shares its pieces: using one twice (as the
// generator's `Repeat` does with its operand) costs nothing until it is laid out. See Note [doc
// nodes].

/// A piece of text with the places where it may break across lines. An immutable value;
/// copies share their pieces. See Note [laying out text].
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
    /// `text` as is, line feeds and all: the groups around it are printed broken, its first
    /// line counts toward what fits, and the line after it goes on from its last line.
    static Doc multiline(std::string_view text);

    /// A space when its group is printed on one line, else a line break.
    static Doc line();
    /// Nothing when its group is printed on one line, else a line break.
    static Doc softline();
    /// Always a line break; the groups around it are printed broken.
    static Doc hardline();
    /// Always a line break with an empty line after it; the groups around it are printed
    /// broken.
    static Doc blankline();
    /// A space, dropped at the start of a line and before a line break.
    static Doc space();
    /// `text` and a `space` when its group is printed broken, nothing when it is on one line.
    /// `text` must not contain a line feed.
    static Doc if_broken(std::string_view text);
    /// The parts one after another.
    static Doc concat(std::vector<Doc> parts);
    /// The parts one after another, as `concat` without building a vector.
    template <class... Parts>
    static Doc concat_of(Parts&&... parts) {
        Doc items[] = {Doc(std::forward<Parts>(parts))...};
        return concat_items(items, sizeof...(Parts));
    }
    /// `inner` with the line breaks inside it indented `columns` (at most 255) further.
    static Doc nest(Doc inner, std::size_t columns = 4);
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

    /// The representation, for doc.cpp and render.cpp alone. See Note [doc nodes].
    struct Node;

  private:
    explicit Doc(Node* node) noexcept : node_(node) {}

    void swap(Doc& other) noexcept { std::swap(node_, other.node_); }
    // `count` items, moved from; empty ones are left out.
    static Doc concat_items(Doc* items, std::size_t count);
    // `inner` in a node of `kind` of its own.
    static Doc wrap(std::uint8_t kind, Doc inner, std::size_t columns);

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
    enum class Kind : std::uint8_t {
        Text,
        Line,
        HardLine,
        BlankLine,
        Space,
        IfBroken,
        Concat,
        Nest,
        Group,
        Fill
    };

    std::atomic<std::uint32_t> refs{1};
    Kind kind;
    // True when a hard line break is somewhere inside; for a text, when it holds a line feed.
    bool hard = false;
    // True for a node of `Doc::pinned`: its reference count is left alone and it is never
    // freed.
    bool pinned = false;
    // For a nest: the columns it indents by.
    std::uint8_t columns = 0;
    // A text, line, space or `if_broken`: the length of its text in bytes (what a line prints
    // when not broken). Otherwise the number of parts: all of them for a concatenation or fill,
    // one for a nest or group.
    std::uint32_t size = 0;
    // The columns it takes printed on one line (for a multiline text, its first line's).
    std::uint32_t flat_width = 0;
    // While the node is being freed: the next node to free.
    Node* next_dead = nullptr;

    [[nodiscard]] bool has_text() const noexcept { return kind < Kind::Concat; }
    // The columns `text` takes: its code points.
    [[nodiscard]] static std::uint32_t code_points(std::string_view text) noexcept;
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

/// The columns that emitted code and formatted grammars are laid out to.
inline constexpr std::size_t default_width = 100;

/// How spaces and line breaks are written. See Note [laying out text].
enum class Spacing : std::uint8_t {
    exact,  ///< every piece as it comes; no line feed at the end
    tidy,   ///< spaces and breaks merged and trimmed; one line feed at the end of any text
};

/// How `render` lays a `Doc` out.
struct Style {
    std::size_t width = default_width;  ///< the columns lines should keep within
    /// The indentation of every line, the first included.
    std::size_t indent = 0;
    /// The deepest indentation a line break gives.
    std::size_t max_indent = std::numeric_limits<std::size_t>::max();
    Spacing spacing = Spacing::exact;  ///< how spaces and breaks are written
};

/// `doc` laid out in `style`. O(size of the laid-out tree, times the width for the groups
/// measured). See Note [laying out text].
[[nodiscard]] std::string render(const Doc& doc, const Style& style);

/// `doc` laid out to `width` columns with exact spacing, every line indented by `indent`
/// spaces (a line with nothing on it gets no spaces). No trailing line feed.
[[nodiscard]] std::string render(const Doc& doc, std::size_t indent = 0,
                                 std::size_t width = default_width);

/// `render(doc, indent, width)` appended to `out`.
void render_to(std::string& out, const Doc& doc, std::size_t indent = 0,
               std::size_t width = default_width);

}  // namespace vorn_text

#endif
