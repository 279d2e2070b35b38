#include "byte_source.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

using vorn_fuzz::InputBytes;
using vorn_fuzz::SeededBytes;

TEST(ByteSource, InputBytesRunOutIntoTheFirstOption) {
    const std::string input("\x05\xFF\x01\x02", 4);
    InputBytes bytes(input);
    EXPECT_EQ(bytes.choose(3), 2U);       // 5 % 3
    EXPECT_TRUE(bytes.chance(100));       // 255 is below 100%
    EXPECT_EQ(bytes.choose(1000), 513U);  // two bytes, low first: 0x0201 % 1000
    EXPECT_EQ(bytes.rest(), "");
    EXPECT_FALSE(bytes.next());
    EXPECT_EQ(bytes.choose(7), 0U);
    EXPECT_FALSE(bytes.chance(100));
    EXPECT_EQ(bytes.weighted({0, 3, 1}), 1U);  // the first option with a weight
}

TEST(ByteSource, ChanceAndWeightsFollowTheByte) {
    const std::string zero(1, '\x00');
    InputBytes low(zero);
    EXPECT_FALSE(low.chance(0));
    const std::string all_ones(1, '\xFF');
    InputBytes high(all_ones);
    EXPECT_FALSE(high.chance(99));
    // Weights 1 and 3 make four values: 0x41 % 4 is 1, past the first option's one.
    InputBytes weighted("\x41");
    EXPECT_EQ(weighted.weighted({1, 3}), 1U);
}

TEST(ByteSource, SeededBytesAreReproducibleAndEndless) {
    SeededBytes first(42);
    SeededBytes second(42);
    SeededBytes other(43);
    std::vector<std::optional<std::uint8_t>> a;
    std::vector<std::optional<std::uint8_t>> b;
    std::vector<std::optional<std::uint8_t>> c;
    for (int i = 0; i < 100; ++i) {
        a.push_back(first.next());
        b.push_back(second.next());
        c.push_back(other.next());
    }
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    for (const auto& byte : a) {
        EXPECT_TRUE(byte);
    }
    // The first bytes of seed 0 are splitmix64's first output, low byte first.
    SeededBytes zero(0);
    std::uint64_t word = 0;
    for (unsigned i = 0; i < 8; ++i) {
        word |= std::uint64_t{*zero.next()} << (8 * i);
    }
    EXPECT_EQ(word, 0xE220A8397B1DCDAFULL);
}

}  // namespace
