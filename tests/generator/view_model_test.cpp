/*
 * Checks how `view_types` turns a grammar's shape into view types: which accessors a rule's type
 * gets, what they are called and which children they take, and how the types themselves are named.
 * The first test runs a table of rules, wraps each one in a small shape and looks only at the
 * first type returned. Expected and actual accessors both become strings through `describe`, so a
 * mismatch prints as readable text. The second test builds a single shape whose rule names clash
 * and compares the names of all the resulting types in order.
 */
#include "generator/view_model.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lower/pair_shape.hpp"

namespace {

using vorn_generator::view_types;
using vorn_generator::ViewAccessor;
using vorn_generator::ViewType;
using vorn_lower::Cardinality;
using vorn_lower::GrammarShape;
using vorn_lower::PairShape;
using vorn_lower::ShapeChild;

// Without a tag this is the entry for all children of `rule`; with one it is the entry for a
// tagged child, and `index` then says how many children of that rule come before it. In the
// `member` row `value` has index 1 because the `key` string precedes it.
ShapeChild child(std::string rule, Cardinality cardinality, std::string tag = "",
                 std::size_t index = 0) {
    ShapeChild made;
    made.rule = std::move(rule);
    made.cardinality = cardinality;
    made.tag = std::move(tag);
    made.index = index;
    return made;
}

// An accessor as the rows write it.
struct Expected {
    std::string name;
    std::string rule;
    Cardinality cardinality;
    // The defaults are those of an accessor named after its rule: it passes over nothing and takes
    // everything from there on, whatever its cardinality. Rows for tagged children spell out both
    // values.
    std::size_t skip = 0;
    bool rest = true;
};

// One line per accessor, with the cardinality as its enumerator's number. The `value` accessor of
// the `member` row ends in `skip 1 next`, while `args` in the `call` row ends in `skip 1 rest`,
// because a repeated tag does not stop after one child.
std::string describe(const ViewAccessor& accessor) {
    return accessor.name + ": " + accessor.rule + " " +
           std::to_string(static_cast<int>(accessor.cardinality)) + " skip " +
           std::to_string(accessor.skip) + (accessor.rest ? " rest" : " next");
}

// Going through a real `ViewAccessor` keeps a single format for both sides, so changing the text
// above cannot make them disagree.
std::string describe(const Expected& expected) {
    ViewAccessor accessor;
    accessor.name = expected.name;
    accessor.rule = expected.rule;
    accessor.cardinality = expected.cardinality;
    accessor.skip = expected.skip;
    accessor.rest = expected.rest;
    return describe(accessor);
}

TEST(ViewModel, AccessorsOfOneRule) {
    struct Row {
        const char* name;
        std::string rule;
        std::vector<ShapeChild> children;
        // One accessor per child, in the children's order. The order matters for clashes: in the
        // row about taken names, `text` gets `text_` first, so the rule `text_` becomes `text_2`
        // and the later tag `text` becomes `text_3`.
        std::vector<Expected> accessors;
    };
    const std::vector<Row> rows = {
        {"each cardinality as the shape gives it",
         "r",
         {child("a", Cardinality::one), child("b", Cardinality::optional),
          child("c", Cardinality::many), child("d", Cardinality::one_or_more)},
         {{"a", "a", Cardinality::one},
          {"b", "b", Cardinality::optional},
          {"c", "c", Cardinality::many},
          {"d", "d", Cardinality::one_or_more}}},
        // member = { #key = string ~ ":" ~ #value = string }
        {"tags beside the rule-named accessor, each at its place",
         "member",
         {child("string", Cardinality::one_or_more), child("string", Cardinality::one, "key", 0),
          child("string", Cardinality::one, "value", 1)},
         {{"string", "string", Cardinality::one_or_more},
          {"key", "string", Cardinality::one, 0, false},
          {"value", "string", Cardinality::one, 1, false}}},
        // call = { #callee = name ~ (#args = name)* }
        {"a repeated tag takes all the rest",
         "call",
         {child("name", Cardinality::one_or_more), child("name", Cardinality::one, "callee", 0),
          child("name", Cardinality::many, "args", 1)},
         {{"name", "name", Cardinality::one_or_more},
          {"callee", "name", Cardinality::one, 0, false},
          {"args", "name", Cardinality::many, 1, true}}},
        // r = { #k = a ~ #v = a? | "-" }: an optional tag takes the next one, others may follow
        {"an optional tag takes only the next one",
         "r",
         {child("a", Cardinality::many), child("a", Cardinality::optional, "k", 0),
          child("a", Cardinality::optional, "v", 1)},
         {{"a", "a", Cardinality::many},
          {"k", "a", Cardinality::optional, 0, false},
          {"v", "a", Cardinality::optional, 1, false}}},
        {"names of the view's own members get _",
         "r",
         {child("text", Cardinality::one), child("pair", Cardinality::optional),
          child("span", Cardinality::many), child("line_col", Cardinality::one),
          child("is", Cardinality::one), child("as", Cardinality::one),
          child("view_rule", Cardinality::one), child("rule_type", Cardinality::one),
          child("views", Cardinality::one), child("View", Cardinality::one)},
         {{"text_", "text", Cardinality::one},
          {"pair_", "pair", Cardinality::optional},
          {"span_", "span", Cardinality::many},
          {"line_col_", "line_col", Cardinality::one},
          {"is_", "is", Cardinality::one},
          {"as_", "as", Cardinality::one},
          {"view_rule_", "view_rule", Cardinality::one},
          {"rule_type_", "rule_type", Cardinality::one},
          {"views_", "views", Cardinality::one},
          {"View_", "View", Cardinality::one}}},
        {"a child of the rule itself is not named like its type",
         "expr",
         {child("expr", Cardinality::many), child("term", Cardinality::one)},
         {{"expr_", "expr", Cardinality::many}, {"term", "term", Cardinality::one}}},
        {"names taken by an earlier accessor: _ then _2, in the shape's order",
         "r",
         {child("text", Cardinality::one), child("text_", Cardinality::one),
          child("member", Cardinality::one), child("member", Cardinality::one, "member", 0),
          child("member", Cardinality::one, "text", 0)},
         {{"text_", "text", Cardinality::one},
          {"text_2", "text_", Cardinality::one},
          {"member", "member", Cardinality::one},
          {"member_", "member", Cardinality::one, 0, false},
          {"text_3", "member", Cardinality::one, 0, false}}},
        {"rule and tag names are C++ identifiers",
         "r",
         {child("true", Cardinality::one), child("__a", Cardinality::one),
          child("true", Cardinality::one, "class", 0)},
         {{"true_", "true", Cardinality::one},
          {"_x_a", "__a", Cardinality::one},
          {"class_", "true", Cardinality::one, 0, false}}},
    };
    for (const Row& row : rows) {
        // The trace adds the row's name to each failure below, and it ends with the iteration.
        SCOPED_TRACE(row.name);
        GrammarShape shape;
        // The rule under test has to go in first, because its type is read back with `front()`.
        shape.rules.push_back(PairShape{row.rule, row.children, {}});
        for (const ShapeChild& each : row.children) {
            // Each child rule gets an empty definition of its own. Tagged entries are passed over
            // because the rows also list their rule untagged, and the rule itself because it is
            // already defined; either would otherwise appear twice. The `member` row thus yields
            // just `member` and `string`.
            if (each.tag.empty() && each.rule != row.rule) {
                shape.rules.push_back(PairShape{each.rule, {}, {}});
            }
        }
        const std::vector<ViewType> types = view_types(shape);
        // `front()` on an empty vector is undefined, so an empty result must end the test here.
        ASSERT_FALSE(types.empty());
        std::vector<std::string> actual;
        for (const ViewAccessor& accessor : types.front().accessors) {
            actual.push_back(describe(accessor));
        }
        std::vector<std::string> expected;
        for (const Expected& accessor : row.accessors) {
            expected.push_back(describe(accessor));
        }
        // Comparing whole vectors also catches a missing, extra or reordered accessor.
        EXPECT_EQ(actual, expected);
    }
}

// Unlike accessors, type names do not go to whoever comes first. `views` precedes `views_` but
// still ends up as `views_2`, since the later rule can keep its name as written; `pair` yields to
// `pair_` in the same way. `text` has no such rival and simply gets `text_`.
TEST(ViewModel, TypeNames) {
    GrammarShape shape;
    // `EOI` appears only as a child and has no entry in the shape, which is why seven entries give
    // eight types.
    shape.rules.push_back(PairShape{"views", {child("EOI", Cardinality::one)}, {}});
    shape.rules.push_back(PairShape{"views_", {}, {}});
    // The third field is filled for this rule alone, so `int` is the one type expected to carry
    // the `alternatives` mark. Its name changes for another reason: `int` is a keyword.
    shape.rules.push_back(PairShape{"int", {}, {{{child("a", Cardinality::one)}}, {{}}}});
    shape.rules.push_back(PairShape{"a", {}, {}});
    shape.rules.push_back(PairShape{"text", {}, {}});
    shape.rules.push_back(PairShape{"pair", {}, {}});
    shape.rules.push_back(PairShape{"pair_", {}, {}});
    const std::vector<ViewType> types = view_types(shape);
    std::vector<std::string> names;
    names.reserve(types.size());
    for (const ViewType& type : types) {
        names.push_back(type.rule + " " + type.name + (type.alternatives ? " alternatives" : ""));
    }
    // `views` would hide the namespace and `text` the member `text()`; a built-in child gets a
    // type of its own, last.
    EXPECT_EQ(names, (std::vector<std::string>{"views views_2", "views_ views_",
                                               "int int_ alternatives", "a a", "text text_",
                                               "pair pair_2", "pair_ pair_", "EOI EOI"}));
}

}  // namespace
