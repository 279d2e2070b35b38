/*
 * Checks typed views over a queue of parse tokens written out by hand, so no parser is needed.
 * nested_queue() builds the queue, top() wraps its outermost pair in a view, and the tests ask
 * that view for children by type and compare the text they cover. Token positions are byte offsets
 * into input, so the expected strings can be read off it. The last test puts the same queue into a
 * parse result and turns that into a view.
 */
#include "vorn/view.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "test_rules.hpp"
#include "vorn/internal_error.hpp"
#include "vorn/iterators/pairs.hpp"
#include "vorn/result.hpp"

namespace {

using vorn_test::Rule;
using Token = vorn::QueueableToken<Rule>;
using Pairs = vorn::iterators::Pairs<Rule>;
using Error = vorn::error::Error<Rule>;

// Views as a generated parser declares them, without accessors: the functions under test are
// what the accessors call.
template <Rule rule>
struct TestView : vorn::View<Rule> {
    static constexpr Rule view_rule = rule;
    using vorn::View<Rule>::View;
};
using A = TestView<Rule::a>;
using B = TestView<Rule::b>;
using C = TestView<Rule::c>;
using R = TestView<Rule::r>;
using X = TestView<Rule::x>;

// r(0..10) holding a(0..1), b(1..3) with an a(2..3) inside, a(3..5) with an x(4..5) inside,
// c(5..6) and a(6..10): the children of a view's rule are its siblings, never pairs nested in
// them.
constexpr std::string_view input = "ab\ncdefghi";

// A start token holds the index of its end token and a byte offset; the end token holds the rule
// and its own offset. Token::start(6, 1) at index 3 thus pairs with the end of b at index 6,
// giving b(1..3). Inserting a token shifts the later ones, so indexes that point past it must
// change too.
Pairs nested_queue() {
    return Pairs::new_(
        {Token::start(15, 0), Token::start(2, 0), Token::end(Rule::a, 1), Token::start(6, 1),
         Token::start(5, 2), Token::end(Rule::a, 3), Token::end(Rule::b, 3), Token::start(10, 3),
         Token::start(9, 4), Token::end(Rule::x, 5), Token::end(Rule::a, 5), Token::start(12, 5),
         Token::end(Rule::c, 6), Token::start(14, 6), Token::end(Rule::a, 10),
         Token::end(Rule::r, 10)},
        input);
}

// The Pairs is a temporary gone when this returns, so callers rely on the view to keep the tokens
// alive.
R top() {
    return R(*nested_queue().peek());
}

template <class Range>
std::vector<std::string> texts(const Range& range) {
    std::vector<std::string> out;
    for (const auto& view : range) {
        out.emplace_back(view.text());
    }
    return out;
}

TEST(View, PairTextSpanAndPosition) {
    const R r = top();
    EXPECT_EQ(r.pair().as_rule(), Rule::r);
    EXPECT_EQ(r.text(), input);
    EXPECT_EQ(r.span().end(), 10U);
    const A last = vorn::one_child<A>(r, 2);
    EXPECT_EQ(last.line_col(), std::make_pair(std::size_t{2}, std::size_t{4}));
}

TEST(View, ChildrenAreSiblingsOfTheRuleOnly) {
    const R r = top();
    // Neither the a inside b nor anything inside the second a.
    EXPECT_EQ(texts(vorn::children<A>(r)), (std::vector<std::string>{"a", "cd", "fghi"}));
    EXPECT_EQ(vorn::children<A>(r).count(), 3U);
    EXPECT_TRUE(vorn::children<X>(r).empty());
    EXPECT_EQ(vorn::children<X>(r).count(), 0U);
    const A second = vorn::one_child<A>(r, 1);
    EXPECT_EQ(texts(vorn::children<X>(second)), (std::vector<std::string>{"d"}));
    // The first a has its end token right after its start, so it has no children.
    EXPECT_TRUE(vorn::children<A>(vorn::one_child<A>(r)).empty());
}

// The b between the first two a children uses up no skip: skipping 1 gives "cd". Skip 3 equals the
// number of matches and 7 exceeds it; both give an empty range and no optional child, while
// one_child throws.
TEST(View, SkipCountsOnlyChildrenOfTheRule) {
    const R r = top();
    struct Row {
        std::size_t skip;
        std::vector<std::string> rest;
        std::optional<std::string> next;
    };
    const std::vector<Row> rows = {
        {0, {"a", "cd", "fghi"}, "a"}, {1, {"cd", "fghi"}, "cd"}, {2, {"fghi"}, "fghi"},
        {3, {}, std::nullopt},         {7, {}, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("skip " + std::to_string(row.skip));
        EXPECT_EQ(texts(vorn::children<A>(r, row.skip)), row.rest);
        const std::optional<A> next = vorn::optional_child<A>(r, row.skip);
        EXPECT_EQ(next ? std::optional<std::string>(next->text()) : std::nullopt, row.next);
        if (row.next) {
            EXPECT_EQ(vorn::one_child<A>(r, row.skip).text(), *row.next);
        } else {
            EXPECT_THROW(static_cast<void>(vorn::one_child<A>(r, row.skip)), vorn::InternalError);
        }
    }
}

TEST(View, OneAndOptionalChildOfAnotherRule) {
    const R r = top();
    EXPECT_EQ(vorn::one_child<C>(r).text(), "e");
    EXPECT_EQ(vorn::optional_child<B>(r)->text(), "b\n");
    EXPECT_FALSE(vorn::optional_child<X>(r));
    EXPECT_THROW(static_cast<void>(vorn::one_child<X>(r)), vorn::InternalError);
}

TEST(View, IsAndAsTellChildrenApart) {
    const R r = top();
    // Asked of r, is and as look at its children, not at r's own rule: b is a direct child, x is
    // one level too deep.
    EXPECT_TRUE(r.is<B>());
    EXPECT_FALSE(r.is<X>());
    EXPECT_EQ(r.as<C>().text(), "e");
    EXPECT_THROW(static_cast<void>(r.as<X>()), vorn::InternalError);
}

TEST(View, IteratorsAreMultipass) {
    const auto range = vorn::children<A>(top());
    auto it = range.begin();
    const auto copy = it;
    EXPECT_EQ((*it++).text(), "a");
    EXPECT_EQ((*it).text(), "cd");
    EXPECT_EQ((*copy).text(), "a");
    EXPECT_NE(it, copy);
    ++it;
    ++it;
    EXPECT_EQ(it, range.end());
}

TEST(View, ViewResultOfAParse) {
    using Parsed = vorn::Result<Pairs, Error>;
    const auto ok = vorn::view_result<R>(Parsed::ok(nested_queue()));
    ASSERT_TRUE(ok.has_value());
    EXPECT_EQ(ok->text(), input);

    const Error error = Error::new_from_pos(vorn::error::ErrorVariant<Rule>::custom("no"),
                                            vorn::Position::new_internal(input, 3));
    const auto failed = vorn::view_result<R>(Parsed::err(error));
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().format(), error.format());

    // A parse from another rule, or of more than one pair, is no view of `R`.
    EXPECT_THROW(static_cast<void>(vorn::view_result<A>(Parsed::ok(nested_queue()))),
                 vorn::InternalError);
    // Two sibling pairs of the right rule, so the count alone causes the throw.
    const Pairs two = Pairs::new_(
        {Token::start(1, 0), Token::end(Rule::r, 1), Token::start(3, 1), Token::end(Rule::r, 2)},
        "rr");
    EXPECT_THROW(static_cast<void>(vorn::view_result<R>(Parsed::ok(two))), vorn::InternalError);
}

}  // namespace
