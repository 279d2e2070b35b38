#ifndef VORN_GENERATOR_LAYOUT_HPP
#define VORN_GENERATOR_LAYOUT_HPP

#include <cstddef>
#include <memory>
#include <string>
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
//       return state.sequence([](auto& state) {
//           return ...;
//       }) && hidden::skip(state) &&
//              state.optional(...);
// - `nest` indents the lines broken inside it by four columns, the body of a closure or a
//   function.
// - `hardline` always breaks, and every group around it is printed broken.
//
// So a closure whose body fits stays on one line, `[](auto& state) { return ...; }`, and one
// that does not opens a block with one statement per line, closing at the indentation of the
// line that opened it. The result is deterministic: it depends on the tree and the width only.
//
// Laying out and destroying a `Doc` never recurse: pending pieces wait on heap vectors, so the
// depth of a tree is bounded by memory only (see Note [stack-safe walks]). A `Doc` shares its
// pieces: using one twice (as `Repeat` does with its operand) costs nothing until it is laid
// out.

/// A piece of emitted code with the places where it may break across lines. An immutable
/// value; copies share their pieces. See Note [laying out emitted code].
class Doc {
  public:
    /// Nothing.
    Doc() = default;
    /// `text` as is; it must not contain a line feed.
    Doc(std::string text);  // NOLINT(google-explicit-constructor)
    /// `text` as is; it must not contain a line feed.
    Doc(const char* text);  // NOLINT(google-explicit-constructor)

    /// A space when its group is printed on one line, else a line break.
    static Doc line();
    /// Nothing when its group is printed on one line, else a line break.
    static Doc softline();
    /// Always a line break; the groups around it are printed broken.
    static Doc hardline();
    /// The parts one after another.
    static Doc concat(std::vector<Doc> parts);
    /// `inner` with the line breaks inside it indented four columns further.
    static Doc nest(Doc inner);
    /// `inner` on one line if it fits, else with its line breaks taken.
    static Doc group(Doc inner);
    /// Operands and separators alternating, `operand, separator, operand, ...`: each separator
    /// is printed broken only when the operand after it would not fit on the line. Broken
    /// lines continue at the column where the fill starts.
    static Doc fill(std::vector<Doc> items);

    /// True for a `Doc` that prints nothing and holds no line break.
    [[nodiscard]] bool empty() const noexcept { return node_ == nullptr; }

    /// `a` followed by `b`.
    friend Doc operator+(Doc a, Doc b);

  private:
    struct Node;

    explicit Doc(std::shared_ptr<Node> node) noexcept : node_(std::move(node)) {}

    std::shared_ptr<Node> node_;

    friend class Layout;
};

/// The columns that emitted code is laid out to.
inline constexpr std::size_t default_width = 100;

/// `doc` laid out to `width` columns, every line indented by `indent` spaces (a line with
/// nothing on it gets no spaces). No trailing line feed. See Note [laying out emitted code].
[[nodiscard]] std::string render(const Doc& doc, std::size_t indent = 0,
                                 std::size_t width = default_width);

}  // namespace vorn_generator

#endif
