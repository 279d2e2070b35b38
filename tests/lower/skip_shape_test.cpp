// Skip shapes: the loop follows which of the two skip rules a grammar defines, by exact name.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "lower/skip_shape.hpp"

namespace {

using vorn_lower::SkipShape;
using vorn_meta::optimizer::OptimizedExpr;
using vorn_meta::optimizer::OptimizedRule;

// Gives every rule the same type and the same body, so that the name is the only thing that can
// change the resulting shape. An empty list yields an empty grammar.
std::vector<OptimizedRule> rules_named(std::initializer_list<const char*> names) {
    std::vector<OptimizedRule> rules;
    for (const char* name : names) {
        rules.push_back(OptimizedRule{name, vorn_meta::ast::RuleType::Normal,
                                      OptimizedExpr(OptimizedExpr::Literal{"x"})});
    }
    return rules;
}

// The near misses differ by letter case or by one trailing letter. In the last row COMMENT comes
// before WHITESPACE with another rule between them, so neither order nor adjacency may matter.
TEST(SkipShape, FollowsTheSkipRulesDefined) {
    const struct {
        const char* label;
        std::vector<OptimizedRule> rules;
        SkipShape shape;
    } rows[] = {
        {"none", rules_named({"a", "b"}), SkipShape::None},
        {"empty grammar", rules_named({}), SkipShape::None},
        {"not exact", rules_named({"Whitespace", "COMMENTS"}), SkipShape::None},
        {"whitespace", rules_named({"a", "WHITESPACE"}), SkipShape::WhitespaceOnly},
        {"comment", rules_named({"COMMENT", "a"}), SkipShape::CommentOnly},
        {"both", rules_named({"COMMENT", "a", "WHITESPACE"}), SkipShape::Both},
    };
    for (const auto& row : rows) {
        // The label identifies the failing row, and the loop goes on to the remaining ones.
        EXPECT_EQ(vorn_lower::skip_shape(row.rules), row.shape) << row.label;
    }
}

}  // namespace
