#ifndef VORN_LOWER_PAIR_SHAPE_TEXT_HPP
#define VORN_LOWER_PAIR_SHAPE_TEXT_HPP

#include <string>

#include "lower/pair_shape.hpp"

namespace vorn_lower {

// Note [the shape's text and JSON]
// What `vorn check --shape` prints, the language server's hover shows and the playground lists.
// The text gives each rule that makes pairs a block: its name on a line of its own, then a line
// per child, indented by two spaces, its name (a tagged child as `#tag = rule`) padded to the
// block's widest, its cardinality (`one`, `optional`, `many`, `one or more`) and, for a tagged
// child, which of the rule's pairs it names ("the 2nd string", "the a pairs from the 3rd on");
// `(no children)` for a rule without any; then, for a rule whose alternatives hold different
// children, a line per distinct alternative, `| ` and its children written as in a grammar,
// `?`, `*` or `+` after a name that is not exactly one (`| key value*`, `| (no children)`).
// The JSON is one object on one line, `{"rules":[...]}`, one entry per rule that makes pairs in
// definition order, `{"rule":NAME,"children":[CHILD...],"alternatives":[[CHILD...]...]}`, with
// each child `{"rule":NAME,"cardinality":"one"|"optional"|"many"|"one_or_more","tag":TAG,
// "index":N}`, `tag` and `index` null for an untagged child (see `ShapeChild`), and
// `alternatives` empty unless the alternatives differ. docs/cli.md describes both for users.

/// The block of the text form for one rule (see Note [the shape's text and JSON]), ending in a
/// line feed.
[[nodiscard]] std::string shape_text(const PairShape& shape);

/// The text form of every rule's shape, block after block.
[[nodiscard]] std::string shape_text(const GrammarShape& shape);

/// The JSON form of every rule's shape (see Note [the shape's text and JSON]), without a line
/// feed at its end.
[[nodiscard]] std::string shape_json(const GrammarShape& shape);

}  // namespace vorn_lower

#endif
