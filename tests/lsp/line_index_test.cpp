// Byte offsets to protocol positions (lines, UTF-16 columns) and back.

#include "lsp/line_index.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vorn_lsp::LineIndex;
using vorn_lsp::TextPosition;

TEST(LineIndex, OffsetsAndPositionsRoundTrip) {
    struct Row {
        const char* name;
        std::string text;
        std::size_t offset;
        TextPosition position;
    };
    // Some literals are split before "a" because a hexadecimal escape would otherwise take that
    // letter as another digit.
    const std::vector<Row> rows = {
        {"start", "ab\ncd", 0, {0, 0}},
        {"after a line feed", "ab\ncd", 4, {1, 1}},
        {"end of text", "ab\ncd", 5, {1, 2}},
        {"after \\r\\n", "ab\r\ncd", 5, {1, 1}},
        {"after a lone \\r", "ab\rcd", 4, {1, 1}},
        {"empty last line", "ab\n", 3, {1, 0}},
        {"two-byte character", "\xc3\xa9x", 2, {0, 1}},
        {"three-byte characters", "\xe6\x97\xa5\xe6\x9c\xac=", 6, {0, 2}},
        {"astral character: two units", "\xf0\x9f\x98\x80x", 4, {0, 2}},
        {"after an astral character", "\xf0\x9f\x98\x80x", 5, {0, 3}},
        {"invalid byte: one unit",
         "\xff"
         "a",
         1,
         {0, 1}},
        {"truncated sequence: one unit per byte",
         "\xe6\x97"
         "a",
         2,
         {0, 2}},
        {"second line after non-ASCII",
         "\xc3\xa9\n\xf0\x9f\x98\x80"
         "b",
         7,
         {1, 2}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const LineIndex index(row.text);
        EXPECT_EQ(index.position(row.offset), row.position);
        EXPECT_EQ(index.offset(row.position), row.offset);
    }
}

// These positions have no exact offset, so they are checked one way only. A column too large stops
// before the line break: column 9 of "ab\r\ncd" gives 2, not 4. A line too large gives the end of
// the text.
TEST(LineIndex, OutOfRangeAndInsideCharacters) {
    struct Row {
        const char* name;
        std::string text;
        TextPosition position;
        std::size_t offset;  // what `position` maps to
    };
    const std::vector<Row> rows = {
        {"column past the line's end", "ab\ncd", {0, 9}, 2},
        {"column past a \\r\\n line's end", "ab\r\ncd", {0, 9}, 2},
        {"line past the last", "ab\ncd", {7, 0}, 5},
        {"inside a surrogate pair", "\xf0\x9f\x98\x80x", {0, 1}, 0},
        {"huge column", "ab", {0, static_cast<std::size_t>(-1)}, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(LineIndex(row.text).offset(row.position), row.offset);
    }
    // An offset inside a character or a line break counts as its start.
    EXPECT_EQ(LineIndex("\xc3\xa9x").position(1), (TextPosition{0, 0}));
    // Offset 2 lies between \r and \n, so it maps to column 1, where the break starts.
    EXPECT_EQ(LineIndex("a\r\nb").position(2), (TextPosition{0, 1}));
    EXPECT_EQ(LineIndex("ab").position(99), (TextPosition{0, 2}));
    // Three breaks of different kinds make four lines, the last one empty.
    EXPECT_EQ(LineIndex("a\r\nb\rc\n").line_count(), 4U);
}

}  // namespace
