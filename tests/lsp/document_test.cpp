// Applying a client's content changes to a document's text.

#include "lsp/document.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vorn_lsp::Json;

// The JSON library turns a braced list of pairs that start with a string into an object, so this
// yields a `range` object beside `text`.
Json ranged(int l1, int c1, int l2, int c2, const std::string& text) {
    return {{"range",
             {{"start", {{"line", l1}, {"character", c1}}},
              {"end", {{"line", l2}, {"character", c2}}}}},
            {"text", text}};
}

// Positions refer to the text as the earlier changes left it: in "abc", replacing column 0 to 1
// gives "xybc", and removing column 1 to 2 then gives "xbc". A reversed range 3 to 1 acts as 1 to
// 3, and positions past the end append.
TEST(Document, AppliesContentChangesInOrder) {
    struct Row {
        const char* name;
        std::string text;
        Json changes;
        std::string after;
    };
    const std::vector<Row> rows = {
        {"whole text", "a", Json::array({{{"text", "b"}}}), "b"},
        {"insertion after an emoji (two units)", "\xf0\x9f\x98\x80x",
         Json::array({ranged(0, 2, 0, 2, "y")}), "\xf0\x9f\x98\x80yx"},
        {"replacement over a line break", "ab\r\ncd", Json::array({ranged(0, 1, 1, 1, "-")}),
         "a-d"},
        {"each change on the text before it", "abc",
         Json::array({ranged(0, 0, 0, 1, "xy"), ranged(0, 1, 0, 2, "")}), "xbc"},
        {"whole text then a range", "abc", Json::array({{{"text", "12"}}, ranged(0, 2, 0, 2, "3")}),
         "123"},
        {"reversed range", "abcd", Json::array({ranged(0, 3, 0, 1, "")}), "ad"},
        {"past the end", "ab", Json::array({ranged(5, 0, 9, 9, "!")}), "ab!"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(vorn_lsp::apply_changes(row.text, row.changes), row.after);
    }
    // A negative line is refused with an exception, unlike one past the end.
    EXPECT_THROW(
        static_cast<void>(vorn_lsp::apply_changes("a", Json::array({ranged(-1, 0, 0, 0, "")}))),
        vorn_lsp::RpcError);
}

}  // namespace
