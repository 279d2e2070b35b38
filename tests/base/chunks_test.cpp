/*
 * Checks how a number of items is split into ranges for several threads: the ranges follow one
 * another without gaps, small counts are not split, and when several ranges throw, the exception
 * of the lowest one reaches the caller.
 */
#include "base/chunks.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using Range = std::pair<std::size_t, std::size_t>;

TEST(MapChunks, CoversTheItemsInOrder) {
    for (const std::size_t count : {0, 1, 7, 1000, 4099}) {
        SCOPED_TRACE(count);
        const std::vector<Range> chunks =
            vorn_base::map_chunks(count, 1, [](std::size_t begin, std::size_t end) {
                return Range{begin, end};
            });
        ASSERT_EQ(chunks.size(), vorn_base::chunk_count(count, 1));
        std::size_t next = 0;
        for (const Range& chunk : chunks) {
            EXPECT_EQ(chunk.first, next);
            // Equality admits an empty range, such as 0 to 0 when there are no items.
            EXPECT_LE(chunk.first, chunk.second);
            next = chunk.second;
        }
        EXPECT_EQ(next, count);
    }
}

TEST(MapChunks, SmallCountsTakeOneChunk) {
    EXPECT_EQ(vorn_base::chunk_count(0, 256), 1U);
    // 511 is one short of two chunks of 256 items.
    EXPECT_EQ(vorn_base::chunk_count(511, 256), 1U);
    EXPECT_LE(vorn_base::chunk_count(1000000, 256), vorn_base::max_chunk_threads);
}

TEST(MapChunks, RethrowsTheLowestChunksException) {
    // Every chunk from the second on throws its first item: the one rethrown is what a single
    // pass in order would have met first.
    const std::size_t count = 1000;
    // With two chunks only one would throw, leaving no choice between exceptions to test.
    if (vorn_base::chunk_count(count, 1) < 3) {
        GTEST_SKIP() << "fewer than three hardware threads";
    }
    try {
        static_cast<void>(vorn_base::map_chunks(count, 1, [](std::size_t begin, std::size_t) {
            if (begin != 0) {
                throw std::runtime_error(std::to_string(begin));
            }
            return 0;
        }));
        FAIL();
    } catch (const std::runtime_error& e) {
        // The second chunk starts at the rounded-down share: with 3 chunks of 1000 items, at 333.
        EXPECT_EQ(std::string(e.what()), std::to_string(count / vorn_base::chunk_count(count, 1)));
    }
}

}  // namespace
