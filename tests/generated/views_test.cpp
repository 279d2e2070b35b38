// The typed views of a generated parser, compiled and run: what each accessor returns against
// the pairs it stands for, over tests/grammars/views.vorn (names that must be respelled, a rule
// holding itself, tags at fixed places, alternatives).

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "Views.hpp"
#include "vorn/internal_error.hpp"

namespace {

namespace gv = gen::views_test;
namespace views = gv::views;
using gv::Rule;

template <class Range>
std::vector<std::string> texts(const Range& range) {
    std::vector<std::string> out;
    for (const auto& view : range) {
        out.emplace_back(view.text());
    }
    return out;
}

// The texts of the children of `pair` of rule `rule`, as walking the pairs finds them.
std::vector<std::string> child_texts(const vorn::iterators::Pair<Rule>& pair, Rule rule) {
    std::vector<std::string> out;
    for (const auto& child : pair.into_inner()) {
        if (child.as_rule() == rule) {
            out.emplace_back(child.as_str());
        }
    }
    return out;
}

// The accessors' types follow the cardinalities, and respelled names stand in for the members
// every view has.
static_assert(std::is_same_v<decltype(std::declval<views::views_>().text_()), views::text_>);
static_assert(
    std::is_same_v<decltype(std::declval<views::views_>().pair_()), std::optional<views::pair_>>);
static_assert(
    std::is_same_v<decltype(std::declval<views::views_>().span_()), vorn::ViewRange<views::span_>>);
static_assert(
    std::is_same_v<decltype(std::declval<views::expr>().expr_()), std::optional<views::expr>>);
static_assert(std::is_same_v<decltype(std::declval<views::term>().first()), views::digit>);
static_assert(std::is_same_v<gv::view_of<Rule::views>::type, views::views_>);

// `parse_view` refuses a temporary string, as `parse` does.
template <class T, class = void>
struct parses_view : std::false_type {};
template <class T>
struct parses_view<T, std::void_t<decltype(gv::Views::parse_view<Rule::views>(std::declval<T>()))>>
    : std::true_type {};
static_assert(parses_view<const std::string&>::value);
static_assert(!parses_view<std::string&&>::value);

TEST(GeneratedViews, AccessorsAgainstThePairs) {
    struct Row {
        std::string input;
        std::size_t spans;
        bool pair;
        std::vector<std::string> terms;  // of the outer expression
        std::optional<std::pair<std::string, std::string>> member;
    };
    const std::vector<Row> rows = {
        {"t 1", 0, false, {"1"}, std::nullopt},
        // The skip before a repetition that matches nothing stays in the text of a pair that
        // ends there (a term before an operator, an expression before a member).
        {"tpss 1,2,3 + 4 - 5,6 k:v", 2, true, {"1,2,3", "4 ", "5,6"}, {{"k", "v"}}},
        {"ts (7 + 8,9) ab:cd", 1, false, {}, {{"ab", "cd"}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.input);
        const auto parsed = gv::Views::parse_view<Rule::views>(row.input);
        ASSERT_TRUE(parsed.has_value()) << parsed.error();
        const views::views_& top = *parsed;
        EXPECT_EQ(top.text(), row.input);
        EXPECT_EQ(top.text_().text(), "t");
        EXPECT_EQ(top.pair_().has_value(), row.pair);
        EXPECT_EQ(top.span_().count(), row.spans);
        EXPECT_EQ(texts(top.span_()), child_texts(top.pair(), Rule::span));
        EXPECT_EQ(top.EOI().text(), "");

        const views::expr expr = top.expr();
        EXPECT_EQ(texts(expr.term()), row.terms);
        EXPECT_EQ(texts(expr.op()), child_texts(expr.pair(), Rule::op));
        // The parenthesized alternative holds an expression and no terms.
        EXPECT_EQ(expr.is<views::term>(), !row.terms.empty());
        EXPECT_EQ(expr.expr_().has_value(), row.terms.empty());
        for (const views::term& term : expr.term()) {
            const std::vector<std::string> digits = child_texts(term.pair(), Rule::digit);
            EXPECT_EQ(texts(term.digit()), digits);
            EXPECT_EQ(term.first().text(), digits.front());
            EXPECT_EQ(texts(term.rest()),
                      std::vector<std::string>(digits.begin() + 1, digits.end()));
        }
        if (const std::optional<views::expr> inner = expr.expr_()) {
            EXPECT_EQ(texts(inner->term()), (std::vector<std::string>{"7 ", "8,9"}));
            EXPECT_EQ(texts(inner->term().begin()->rest()), (std::vector<std::string>{}));
        }

        const std::optional<views::member> member = top.member();
        ASSERT_EQ(member.has_value(), row.member.has_value());
        if (member) {
            EXPECT_EQ(member->key().text(), row.member->first);
            EXPECT_EQ(member->value().text(), row.member->second);
            EXPECT_EQ(texts(member->name()), child_texts(member->pair(), Rule::name));
        }
    }
}

TEST(GeneratedViews, ParseViewGivesTheErrorOfParse) {
    for (const std::string_view input : {"", "t", "t 1 +", "x 1", "t 1 k:"}) {
        SCOPED_TRACE(std::string(input));
        const auto view = gv::Views::parse_view<Rule::views>(input);
        const auto pairs = gv::Views::parse(Rule::views, input);
        ASSERT_FALSE(view.has_value());
        ASSERT_FALSE(pairs.has_value());
        EXPECT_EQ(view.error().format(), pairs.error().format());
    }
}

// `visit_view` calls the overload of the pair's rule, whichever it is.
TEST(GeneratedViews, VisitChildrenInOrder) {
    const auto parsed = gv::Views::parse_view<Rule::views>("tps 1 + 2 a:b");
    ASSERT_TRUE(parsed.has_value());
    std::vector<std::string> seen;
    vorn::visit_children(*parsed, [&seen](const auto& child) {
        seen.push_back(std::string(gv::rule_name(std::decay_t<decltype(child)>::view_rule)) + " " +
                       std::string(child.text()));
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"text t", "pair p", "span s", "expr 1 + 2 ",
                                              "member a:b", "EOI "}));
    const std::string rule = gv::visit_view(parsed->pair(), [](const auto& view) {
        return std::string(gv::rule_name(std::decay_t<decltype(view)>::view_rule));
    });
    EXPECT_EQ(rule, "views");
}

// Rules named like the generated code's own names: their views and accessors are respelled where
// a name would hide or clash, and compile and work either way.
TEST(GeneratedViews, AwkwardNames) {
    const auto parsed = gv::Views::parse_view<Rule::names>("svRiiaowVyrlp");
    ASSERT_TRUE(parsed.has_value()) << parsed.error();
    const views::names& names = *parsed;
    EXPECT_EQ(names.std().text(), "s");
    EXPECT_EQ(names.vorn().text(), "v");
    EXPECT_EQ(names.Rule_().text(), "R");
    const views::is_ is = names.is_();
    EXPECT_EQ(is.text(), "ii");
    EXPECT_EQ(is.is_2()->text(), "i");  // `is_` names the type itself
    EXPECT_EQ(names.as_().text(), "a");
    EXPECT_EQ(names.view_of().text(), "o");
    EXPECT_EQ(names.visit_view().text(), "w");
    EXPECT_EQ(names.View_().text(), "V");
    EXPECT_EQ(names.rule_type_().text(), "y");
    EXPECT_EQ(names.view_rule_().text(), "r");
    EXPECT_EQ(names.line_col_().text(), "l");
    EXPECT_EQ(names.optional().text(), "p");
    EXPECT_FALSE(names.names_().has_value());
    static_assert(std::is_same_v<gv::view_of<Rule::View>::type, views::View_>);
}

}  // namespace
