#ifndef VORN_CLI_CORPUS_TREE_HPP
#define VORN_CLI_CORPUS_TREE_HPP

#include <cstddef>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "vm/interpreter.hpp"

namespace vorn_cli {

// Note [corpus trees]
// A corpus case expects the pairs of a parse as S-expressions of rule names, one per
// top-level pair, each pair's children inside its parentheses:
//
//     (object (member (string (contents "a")) (number "1"))) (EOI)
//
// A pair without children may carry its text, quoted and escaped as `vorn parse` prints it
// (Note [quoted text]), but whole; a pair written without one matches whatever it matched.
// Layout is free: spaces, tabs and line breaks between the parts are all alike, and `#` starts
// a comment that runs to the end of its line. A parse giving no pairs at all is written `()`.
//
// The tree is held flat, as its pairs in document order with their depths (the top level at
// 0), so that reading, comparing and printing it are loops, however deep the pairs nest. The
// printed form (what `--update` writes and what a failure's diff compares) puts one pair on a
// line, indented two spaces a level up to `tree_indent_levels` levels, with a pair's closing
// parentheses after its last descendant on that descendant's line:
//
//     (object
//       (member
//         (string
//           (contents "a"))
//         (number "1")))
//     (EOI)

/// One pair of a tree, in document order.
struct TreePair {
    std::size_t depth = 0;            ///< 0 for a top-level pair
    std::string rule;                 ///< the rule's name
    std::optional<std::string> text;  ///< the whole matched text, for a pair without children
};

/// The pairs of a parse, or what a case expects of them (see Note [corpus trees]).
struct CorpusTree {
    std::vector<TreePair> pairs;  ///< in document order
};

/// A mistake in the text of a tree, `offset` bytes into it.
class TreeSyntaxError : public std::runtime_error {
  public:
    /// The mistake `message` at `offset`.
    TreeSyntaxError(std::size_t offset, const std::string& message)
        : std::runtime_error(message), offset_(offset) {}
    /// Where in the text the mistake is.
    [[nodiscard]] std::size_t offset() const noexcept { return offset_; }

  private:
    std::size_t offset_;
};

/// The tree written in `text` (see Note [corpus trees]). Throws `TreeSyntaxError` for a text
/// that is not one: an unbalanced parenthesis, a pair without a rule name, a text on a pair
/// with children, a bad escape, `()` among other pairs, or nothing at all.
[[nodiscard]] CorpusTree read_tree(std::string_view text);

/// The pairs of a successful parse, each pair without children with its text.
///
/// Complexity: linear in the pairs and the text they cover.
[[nodiscard]] CorpusTree tree_of(const vorn_vm::Pairs& pairs);

/// Whether `actual` (a parse's tree, every leaf with its text) is what `expected` asks for: the
/// same rules in the same shape, and each text that `expected` gives equal.
[[nodiscard]] bool tree_matches(const CorpusTree& expected, const CorpusTree& actual);

/// The rules whose pairs `tree` shows with a text somewhere.
[[nodiscard]] std::set<std::string> rules_with_text(const CorpusTree& tree);

/// Which texts `tree_lines` shows: every one, none, or those of some rules.
struct TextShown {
    bool all = true;              ///< every leaf's text; when false, those of `rules` alone
    std::set<std::string> rules;  ///< the rules whose texts are shown unless `all`
};

/// `tree` printed one pair a line (see Note [corpus trees]), showing the texts `shown` asks
/// for. The lines hold no line break.
[[nodiscard]] std::vector<std::string> tree_lines(const CorpusTree& tree, const TextShown& shown);

}  // namespace vorn_cli

#endif
