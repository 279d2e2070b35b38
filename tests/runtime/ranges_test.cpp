// The pair ranges as C++20 sees them: concepts and `std::ranges` algorithms. Compiled as C++20
// (the rest of the runtime tests are C++17).

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <ranges>
#include <string_view>
#include <vector>

#include "test_rules.hpp"
#include "vorn/iterators/pairs.hpp"
#include "vorn/view.hpp"

namespace {

using vorn_test::Rule;
using Token = vorn::QueueableToken<Rule>;
using Pairs = vorn::iterators::Pairs<Rule>;
using FlatPairs = vorn::iterators::FlatPairs<Rule>;
using RulePairs = vorn::iterators::RulePairs<Rule>;
using Children = decltype(std::declval<const vorn::iterators::Pair<Rule>&>().into_inner());

static_assert(std::forward_iterator<Pairs::iterator>);
static_assert(std::forward_iterator<FlatPairs::iterator>);
static_assert(std::forward_iterator<RulePairs::iterator>);

static_assert(std::ranges::forward_range<Pairs> && std::ranges::sized_range<Pairs> &&
              std::ranges::borrowed_range<Pairs> && std::ranges::view<Pairs>);
static_assert(std::ranges::forward_range<Children> && std::ranges::sized_range<Children>);
static_assert(std::ranges::forward_range<FlatPairs> && std::ranges::sized_range<FlatPairs> &&
              std::ranges::borrowed_range<FlatPairs> && std::ranges::view<FlatPairs>);
static_assert(std::ranges::forward_range<RulePairs> && std::ranges::borrowed_range<RulePairs> &&
              std::ranges::view<RulePairs>);

// A view type as a generated header declares one.
struct BView : vorn::View<Rule> {
    static constexpr Rule view_rule = Rule::b;
    using vorn::View<Rule>::View;
};
using BViews = vorn::ViewRange<BView>;
static_assert(std::forward_iterator<BViews::iterator>);
static_assert(std::ranges::forward_range<BViews> && std::ranges::borrowed_range<BViews> &&
              std::ranges::view<BViews>);

// a(0..5) containing b(0..2) and c(3..5), over "ab cd".
std::vector<Token> abc_queue() {
    return {Token::start(5, 0), Token::start(2, 0),     Token::end(Rule::b, 2),
            Token::start(4, 3), Token::end(Rule::c, 5), Token::end(Rule::a, 5)};
}

TEST(PairRanges, RangesAlgorithms) {
    const Pairs top = Pairs::new_(abc_queue(), "ab cd");
    const auto a = *top.peek();
    const auto is_c = [](const auto& pair) { return pair.as_rule() == Rule::c; };

    EXPECT_EQ(std::ranges::count_if(a.into_inner(), is_c), 1);
    EXPECT_EQ(std::ranges::count_if(top.flatten(), is_c), 1);
    EXPECT_EQ(std::ranges::distance(a.into_inner().of_rule(Rule::b)), 1);

    // A borrowed range: the iterator found in a temporary range is still usable.
    const auto c = std::ranges::find_if(a.into_inner(), is_c);
    EXPECT_EQ(c->as_str(), "cd");
    EXPECT_EQ(std::ranges::find_if(a.into_inner(),
                                   [](const auto& pair) { return pair.as_rule() == Rule::x; }),
              a.into_inner().end());
}

// Clang before 15 cannot compile libstdc++'s range adaptors at all (their `view_interface`
// constraints), whatever range they adapt.
#if !defined(__clang__) || __clang_major__ >= 15
TEST(PairRanges, RangeAdaptors) {
    const Pairs top = Pairs::new_(abc_queue(), "ab cd");
    std::vector<std::string_view> texts;
    for (const auto& pair : top.flatten() | std::views::filter([](const auto& pair) {
                                return pair.as_rule() != Rule::a;
                            })) {
        texts.push_back(pair.as_str());
    }
    EXPECT_EQ(texts, (std::vector<std::string_view>{"ab", "cd"}));
}
#endif

}  // namespace
