#ifndef VORN_LOWER_PAIR_SHAPE_HPP
#define VORN_LOWER_PAIR_SHAPE_HPP

#include <cstddef>
#include <string>
#include <vector>

#include "meta/parser/parser.hpp"

namespace vorn_lower {

/// How many pairs of one child rule a parent pair holds, as the grammar fixes it.
enum class Cardinality : unsigned char {
    one,          ///< exactly one
    optional,     ///< zero or one
    many,         ///< zero or more
    one_or_more,  ///< one or more
};

/// One child rule of a pair: the pairs of rule `rule` directly inside it (silent rules looked
/// through), how many there are, and the tag that names them, if any.
struct ShapeChild {
    std::string rule;         ///< the child's rule name
    Cardinality cardinality;  ///< how many pairs of it the parent holds
    std::string tag;          ///< the `#tag` naming these children; empty when untagged
    std::size_t offset = 0;   ///< byte offset in the grammar text of the child's first use
};

/// The children of one alternative of a rule whose alternatives hold different children.
struct ShapeAlternative {
    std::vector<ShapeChild> children;  ///< in the order the grammar first names them
};

/// A tag that cannot name a fixed position among its parent's children: no accessor is made
/// for it, and the grammar's check warns at its place.
struct TagProblem {
    std::string rule;        ///< the rule whose body holds the tag
    std::string tag;         ///< the tag's name
    std::size_t offset = 0;  ///< byte offset of the tag in the grammar text
    std::string message;     ///< why it names no position, as the warning says it
};

/// The shape of the pairs of one rule that makes pairs.
struct PairShape {
    std::string rule;                            ///< the rule's name
    std::vector<ShapeChild> children;            ///< every child rule, alternatives merged
    std::vector<ShapeAlternative> alternatives;  ///< empty unless alternatives differ
};

/// The shapes of a grammar: one per rule that makes pairs, in definition order, and the tags
/// that name no position.
struct GrammarShape {
    std::vector<PairShape> rules;      ///< one per rule that makes pairs
    std::vector<TagProblem> problems;  ///< tags for which no accessor is made
};

/// The shapes of the pairs of a checked grammar's converted rules.
[[nodiscard]] GrammarShape pair_shapes(const std::vector<vorn_meta::parser::ParserRule>& rules);

}  // namespace vorn_lower

#endif
