/*
 * Checks how a flat queue of start and end tokens is read as a tree of pairs. Most tests write a
 * queue by hand, pass it with its input to Pairs::new_, take the root with peek, and then go down
 * with into_inner or list the whole tree with flatten. Start tokens refer to their end tokens by
 * queue index, so adding or moving a token in a test queue means renumbering the others. Further
 * tests cover iterator traits, printed forms, rejected queues and the lookup from offset to line
 * and column.
 */
#include "vorn/iterators/pairs.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "test_rules.hpp"
#include "vorn/internal_error.hpp"
#include "vorn/iterators/line_index.hpp"

namespace {

using vorn_test::Rule;
using Token = vorn::QueueableToken<Rule>;
using Pairs = vorn::iterators::Pairs<Rule>;

// a(0..5) containing b(0..2) and c(3..5), over "ab cd".
std::vector<Token> abc_queue() {
    // The first argument of start is the queue index of the matching end token, the second an
    // input offset. Index 0 points at 5 and encloses the rest, 1 points at 2, and 3 points at 4.
    // The rule is given only with the end token.
    return {Token::start(5, 0), Token::start(2, 0),     Token::end(Rule::b, 2),
            Token::start(4, 3), Token::end(Rule::c, 5), Token::end(Rule::a, 5)};
}

constexpr std::string_view abc_input = "ab cd";

TEST(Pairs, EmptyQueue) {
    // An empty queue is a valid one with no pairs, not a malformed one.
    const Pairs pairs = Pairs::new_({}, "");
    EXPECT_EQ(pairs.len(), 0U);
    EXPECT_FALSE(pairs.peek());
    EXPECT_EQ(pairs.flatten().len(), 0U);
}

TEST(Pairs, TreeWalk) {
    Pairs top = Pairs::new_(abc_queue(), abc_input);
    // The queue holds three pairs, but len is 1 because b and c lie below a and are reached
    // through into_inner.
    EXPECT_EQ(top.len(), 1U);
    const auto a = top.peek();
    ASSERT_TRUE(a);
    EXPECT_EQ(top.len(), 1U);  // peek does not consume
    EXPECT_EQ(a->as_rule(), Rule::a);
    EXPECT_EQ(a->as_str(), "ab cd");

    Pairs inner = a->into_inner();
    EXPECT_EQ(inner.len(), 2U);
    const auto b = inner.next();
    EXPECT_EQ(inner.len(), 1U);
    const auto c = inner.next();
    // With b and c used up, next gives an empty optional and does not run on into the end token of
    // a.
    EXPECT_FALSE(inner.next());
    ASSERT_TRUE(b && c);
    EXPECT_EQ(b->as_rule(), Rule::b);
    EXPECT_EQ(c->as_str(), "cd");
    // Offsets stay relative to the whole input at each level, so c starts at 3 and not at 0.
    EXPECT_EQ(c->as_span().start(), 3U);
    EXPECT_TRUE(c->into_inner().is_empty());

    ASSERT_TRUE(top.next());
    EXPECT_EQ(top.len(), 0U);
}

TEST(Pairs, FlattenVisitsParentsBeforeChildren) {
    const Pairs top = Pairs::new_(abc_queue(), abc_input);
    auto flat = top.flatten();
    EXPECT_EQ(flat.len(), 3U);
    std::vector<Rule> rules;
    // The order is that of the start tokens in the queue: indices 0, 1 and 3 give a, b and c.
    for (const auto& pair : flat) {
        rules.push_back(pair.as_rule());
    }
    EXPECT_EQ(rules, (std::vector<Rule>{Rule::a, Rule::b, Rule::c}));
    EXPECT_EQ(flat.len(), 3U);  // iterating a copy
}

TEST(Pairs, RangeForLeavesTheCursorAndCopiesShareTheQueue) {
    const Pairs top = Pairs::new_(abc_queue(), abc_input);
    const auto a = *top.peek();
    std::vector<std::string_view> texts;
    for (const auto& child : a.into_inner()) {
        texts.push_back(child.as_str());
    }
    EXPECT_EQ(texts, (std::vector<std::string_view>{"ab", "cd"}));
    // The two pairs come from separate calls and are separate objects; they are equal because they
    // stand at the same place in one queue.
    EXPECT_EQ(*a.into_inner().peek(), *a.into_inner().peek());
}

// Iterators are positions: copies move independently, and equality is "same pair".
TEST(Pairs, IteratorsCompareByPosition) {
    const Pairs top = Pairs::new_(abc_queue(), abc_input);
    // The optional that peek returns is a temporary that dies with this statement, so inner must
    // hold nothing that points into it.
    const Pairs inner = top.peek()->into_inner();
    const auto first = inner.begin();
    EXPECT_NE(first, std::next(first));
    EXPECT_EQ(first, inner.begin());
    EXPECT_EQ(std::next(first, 2), inner.end());
    EXPECT_EQ(Pairs::iterator(), Pairs::iterator());

    auto it = inner.begin();
    const auto before = it++;
    EXPECT_EQ(before, first);
    EXPECT_EQ(it->as_rule(), Rule::c);
    EXPECT_EQ((*before).as_rule(), Rule::b);  // `it` moving left its old copy where it was

    const auto flat = top.flatten();
    auto f = flat.begin();
    EXPECT_NE(f, std::next(f));
    // The post-increment returns a copy still at a while f moves on to b; two more steps, over b
    // and c, reach the end.
    EXPECT_EQ((f++)->as_rule(), Rule::a);
    EXPECT_EQ(std::next(f, 2), flat.end());
}

// Checks at compile time the five members that std::iterator_traits reads. The reference type is
// Pair itself, so dereferencing yields a value; a C++17 forward iterator would have to yield a
// real reference, hence the input category. The pointer type only has to agree with what
// operator-> returns.
template <class It>
constexpr bool has_iterator_traits() {
    using Traits = std::iterator_traits<It>;
    using Pair = vorn::iterators::Pair<Rule>;
    return std::is_same_v<typename Traits::value_type, Pair> &&
           std::is_same_v<typename Traits::difference_type, std::ptrdiff_t> &&
           std::is_same_v<typename Traits::iterator_category, std::input_iterator_tag> &&
           std::is_same_v<typename Traits::reference, Pair> &&
           std::is_same_v<typename Traits::pointer,
                          decltype(std::declval<const It&>().operator->())>;
}
static_assert(has_iterator_traits<Pairs::iterator>());
static_assert(has_iterator_traits<vorn::iterators::FlatPairs<Rule>::iterator>());
static_assert(has_iterator_traits<vorn::iterators::RulePairs<Rule>::iterator>());

TEST(Pairs, StandardAlgorithms) {
    const Pairs top = Pairs::new_(abc_queue(), abc_input);
    const Pairs inner = top.peek()->into_inner();
    const auto is_c = [](const auto& pair) { return pair.as_rule() == Rule::c; };
    EXPECT_EQ(std::count_if(inner.begin(), inner.end(), is_c), 1);
    EXPECT_EQ(std::find_if(inner.begin(), inner.end(), is_c)->as_str(), "cd");
    const auto flat = top.flatten();
    EXPECT_EQ(std::count_if(flat.begin(), flat.end(), is_c), 1);
    EXPECT_EQ(std::distance(flat.begin(), flat.end()), 3);
}

// a(0..8) with children b(0..1), c(2..3) [containing b(2..3)], b(4..5), x(6..8), over
// "b c b xx".
std::vector<Token> siblings_queue() {
    // By index, a runs from 0 to 11, its children are 1 to 2, 3 to 6, 7 to 8 and 9 to 10, and the
    // inner b is 4 to 5. Each later child starts one past the end token of the child before it.
    return {Token::start(11, 0),    Token::start(2, 0),     Token::end(Rule::b, 1),
            Token::start(6, 2),     Token::start(5, 2),     Token::end(Rule::b, 3),
            Token::end(Rule::c, 3), Token::start(8, 4),     Token::end(Rule::b, 5),
            Token::start(10, 6),    Token::end(Rule::x, 8), Token::end(Rule::a, 8)};
}

TEST(Pairs, StandardNamesNthAndOfRule) {
    const Pairs top = Pairs::new_(siblings_queue(), "b c b xx");
    Pairs children = top.peek()->into_inner();
    EXPECT_EQ(children.size(), 4U);
    EXPECT_FALSE(children.empty());
    EXPECT_EQ(top.flatten().size(), 6U);
    EXPECT_FALSE(top.flatten().empty());
    EXPECT_TRUE(Pairs::new_({}, "").empty());
    EXPECT_TRUE(Pairs::new_({}, "").flatten().empty());

    const struct {
        std::size_t n;
        std::optional<std::size_t> start;  // of the n-th child, if any
    } nth_rows[] = {{0, 0}, {1, 2}, {2, 4}, {3, 6}, {4, std::nullopt}, {100, std::nullopt}};
    for (const auto& row : nth_rows) {
        // nth leaves the cursor alone: if it consumed, the row for 1 would no longer find the
        // child at offset 2 after the row for 0.
        const auto pair = children.nth(row.n);
        ASSERT_EQ(pair.has_value(), row.start.has_value()) << "nth(" << row.n << ")";
        if (pair) {
            EXPECT_EQ(pair->as_span().start(), *row.start) << "nth(" << row.n << ")";
        }
    }

    const struct {
        Rule rule;
        std::vector<std::string_view> texts;  // the direct children of the rule, in order
    } rule_rows[] = {{Rule::b, {"b", "b"}}, {Rule::c, {"c"}}, {Rule::x, {"xx"}}, {Rule::d, {}}};
    for (const auto& row : rule_rows) {
        std::vector<std::string_view> texts;
        // The b inside c has the text "b" too, so a search below the direct children would give
        // three entries for Rule::b and not two.
        for (const auto& pair : children.of_rule(row.rule)) {
            texts.push_back(pair.as_str());
        }
        EXPECT_EQ(texts, row.texts) << rule_name(row.rule);
        const auto first = children.of_rule(row.rule).first();
        EXPECT_EQ(first.has_value(), !row.texts.empty()) << rule_name(row.rule);
    }

    // Both see what remains of a cursor.
    ASSERT_TRUE(children.next());
    // One next has put the b at 0 behind the cursor. Index 0 now means c, and the first b left is
    // the one at 4, since the b at 2 is not a direct child.
    EXPECT_EQ(children.nth(0)->as_rule(), Rule::c);
    EXPECT_EQ(children.of_rule(Rule::b).first()->as_span().start(), 4U);
}

TEST(Pairs, TextForms) {
    const Pairs top = Pairs::new_(abc_queue(), abc_input);
    const auto a = *top.peek();
    // The bracketed list appears only for a pair with children, so b and c print just their
    // offsets. The form of a whole Pairs, below, adds brackets around the top level.
    EXPECT_EQ(a.to_alternate_string(), "a(0, 5, [b(0, 2), c(3, 5)])");
    EXPECT_EQ(to_string(a), "ab cd");
    EXPECT_EQ(top.to_alternate_string(), "[a(0, 5, [b(0, 2), c(3, 5)])]");

    // The start and end tokens share offset 2, which makes a pair that matched no characters.
    const Pairs empty_match = Pairs::new_({Token::start(1, 2), Token::end(Rule::x, 2)}, "abc");
    const auto x = *empty_match.peek();
    EXPECT_EQ(x.as_str(), "");
    EXPECT_EQ(x.as_span().start(), x.as_span().end());
    EXPECT_EQ(x.to_alternate_string(), "x(2, 2)");
}

TEST(Pairs, AlternateFormOfADeepTreeNeedsNoRecursion) {
    constexpr std::size_t depth = 200'000;
    std::vector<Token> queue;
    for (std::size_t i = 0; i < depth; ++i) {
        // Starts fill the first half of the queue and ends the second, mirrored: with a depth of
        // 3, indices 0, 1 and 2 would point at 5, 4 and 3.
        queue.push_back(Token::start(2 * depth - 1 - i, 0));
    }
    for (std::size_t i = 0; i < depth; ++i) {
        queue.push_back(Token::end(Rule::a, 0));
    }
    const Pairs top = Pairs::new_(std::move(queue), "");
    const std::string text = top.peek()->to_alternate_string();
    // Only both ends of the long text are compared. The innermost pair has no list, so the text
    // closes with its parenthesis followed by a bracket and a parenthesis for each level above.
    EXPECT_EQ(text.substr(0, 16), "a(0, 0, [a(0, 0,");
    EXPECT_EQ(text.substr(text.size() - 4), "])])");
}

TEST(Pairs, MalformedQueueIsRejected) {
    // Index 7 lies outside a queue of two tokens. The error comes from new_ itself, before a pair
    // is asked for.
    std::vector<Token> dangling = {Token::start(7, 0), Token::end(Rule::a, 1)};
    EXPECT_THROW(static_cast<void>(Pairs::new_(dangling, "ab")), vorn::InternalError);
    // Each `Start` points at the other's `End`.
    std::vector<Token> crossed = {Token::start(2, 0), Token::start(3, 0), Token::end(Rule::a, 1),
                                  Token::end(Rule::b, 1)};
    // Both indices are in range and name end tokens, so only the nesting is wrong: the pair 0 to 2
    // overlaps the pair 1 to 3 without enclosing it.
    EXPECT_THROW(static_cast<void>(Pairs::new_(crossed, "ab")), vorn::InternalError);
    EXPECT_THROW(static_cast<void>(Pairs::new_({Token::end(Rule::a, 0)}, "")), vorn::InternalError);
}

TEST(LineIndex, OffsetsAndLookup) {
    const vorn::iterators::LineIndex index("a\nb\n");
    // The newline at offset 3 opens one more line at 4, which is the end of the text.
    EXPECT_EQ(index.line_offsets(), (std::vector<std::size_t>{0, 2, 4}));
    EXPECT_EQ(vorn::iterators::LineIndex("").line_offsets(), std::vector<std::size_t>{0});

    const std::string_view text = "ab\r\n\xC3\xA9x\ny";
    const vorn::iterators::LineIndex lines(text);
    // The loop includes text.size(), as the end of input is a position too; the size test must
    // come before text[pos] to keep that index in range. Offset 5, the second byte of a two-byte
    // character, is skipped because it is no character boundary.
    for (std::size_t pos = 0; pos <= text.size(); ++pos) {
        if (pos < text.size() && vorn::detail::is_continuation(text[pos])) {
            continue;
        }
        EXPECT_EQ(lines.line_col(text, pos), vorn::Position::new_internal(text, pos).line_col())
            << "at " << pos;
    }
}

TEST(Pairs, LineColUsesTheSharedIndex) {
    const std::string_view input = "x\n  ab";
    const Pairs top = Pairs::new_({Token::start(1, 4), Token::end(Rule::a, 6)}, input);
    // The second line starts at offset 2, so offset 4 is its third column; lines and columns both
    // count from 1.
    EXPECT_EQ(top.peek()->line_col(), (std::pair<std::size_t, std::size_t>{2, 3}));
}

}  // namespace
