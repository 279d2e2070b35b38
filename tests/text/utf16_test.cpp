// Byte offsets into UTF-8 text as UTF-16 offsets, the table the playground's engine reports
// positions with (the language server's line index: tests/lsp/line_index_test.cpp).

#include "text/utf16.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace {

TEST(Utf16Offsets, CountsUnitsUpToEachByteOffset) {
    struct Row {
        const char* name;
        std::string text;
        std::vector<std::size_t> units;  // at byte offsets 0 .. size + 1
    };
    const std::vector<Row> rows = {
        {"ASCII", "ab", {0, 1, 2, 2}},
        {"two-byte character", "\xc3\xa9x", {0, 0, 1, 2, 2}},
        {"astral character: two units", "\xf0\x9f\x98\x80x", {0, 0, 0, 0, 2, 3, 3}},
        {"invalid byte: one unit",
         "\xff"
         "a",
         {0, 1, 2, 2}},
        {"truncated sequence: one unit per byte",
         "\xe6\x97"
         "a",
         {0, 1, 2, 3, 3}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const vorn_text::Utf16Offsets offsets(row.text);
        for (std::size_t byte = 0; byte < row.units.size(); ++byte) {
            EXPECT_EQ(offsets.at(byte), row.units[byte]) << "at byte " << byte;
        }
    }
}

}  // namespace
