#include "vorn/token_queue.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <utility>
#include <vector>

#include "test_rules.hpp"

namespace {

using vorn_test::Rule;
using Token = vorn::QueueableToken<Rule>;
using Queue = vorn::TokenQueue<Rule>;

Token token_at(std::size_t i) {
    return i % 2 == 0 ? Token::start(i + 1, i) : Token::end(Rule::b, i);
}

bool holds_tokens_up_to(const Queue& queue, std::size_t count) {
    if (queue.size() != count) {
        return false;
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (queue[i] != token_at(i)) {
            return false;
        }
    }
    return true;
}

TEST(QueueableToken, FieldsSurviveThePacking) {
    static_assert(sizeof(Token) == 8);
    const Token start = Token::start(Token::max_index, Token::max_input_size);
    EXPECT_TRUE(start.is_start());
    EXPECT_EQ(start.end_token_index(), Token::max_index);
    EXPECT_EQ(start.input_pos(), Token::max_input_size);
    const Token end = Token::end(Rule::r, 7);
    EXPECT_TRUE(end.is_end());
    EXPECT_EQ(end.rule(), Rule::r);
    EXPECT_EQ(end.input_pos(), 7U);
    Token later = Token::start(0, 3);
    later.set_end_token_index(42);
    EXPECT_EQ(later, Token::start(42, 3));
    EXPECT_NE(later, Token::end(Rule::a, 3));
}

// Growth crosses from a malloc block to mapped pages (1 MiB) and remaps them many times: every
// token must come through, and copies, moves and truncation must see the same tokens.
TEST(TokenQueue, KeepsEveryTokenAsItGrows) {
    constexpr std::size_t count = 3'000'000;  // 24 MB
    Queue queue;
    for (std::size_t i = 0; i < count; ++i) {
        queue.push_back(token_at(i));
    }
    ASSERT_TRUE(holds_tokens_up_to(queue, count));
    EXPECT_GE(queue.capacity(), count);
#if defined(__linux__)
    EXPECT_LE(queue.capacity(), count + count / 8 + 4096);  // mapped blocks grow by an eighth
#endif

    queue.truncate(1000);
    EXPECT_TRUE(holds_tokens_up_to(queue, 1000));
    queue.push_back(token_at(1000));
    EXPECT_TRUE(holds_tokens_up_to(queue, 1001));

    const Queue copy = queue;
    EXPECT_EQ(copy, queue);
    Queue moved = std::move(queue);
    EXPECT_TRUE(holds_tokens_up_to(moved, 1001));
    EXPECT_TRUE(queue.empty());  // NOLINT(bugprone-use-after-move): a moved-from queue is empty

    const std::vector<Token> tokens = {token_at(0), token_at(1)};
    EXPECT_TRUE(holds_tokens_up_to(Queue(tokens), 2));
    EXPECT_EQ(Queue(std::vector<Token>{}).size(), 0U);
}

}  // namespace
