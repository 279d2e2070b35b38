// Laying out text: groups on one line when they fit, chains that break only where they must and
// continue under their first operand, the two spacings, and trees deeper than any machine stack.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "text/doc.hpp"

namespace {

using vorn_text::Doc;
using vorn_text::render;
using vorn_text::Spacing;
using vorn_text::Style;

// `{` and `}` around `body`, broken into an indented block when it does not fit.
Doc block(Doc body) {
    return Doc::group(Doc("{") + Doc::nest(Doc::line() + body) + Doc::line() + "}");
}

// The operands with ` &&` and a line between them, as a fill.
Doc and_chain(std::vector<Doc> operands) {
    std::vector<Doc> items;
    for (Doc& operand : operands) {
        if (!items.empty()) {
            items.push_back(Doc(" &&") + Doc::line());
        }
        items.push_back(std::move(operand));
    }
    return Doc::fill(std::move(items));
}

Style tidy(std::size_t width, std::size_t max_indent = 100) {
    Style style;
    style.width = width;
    style.max_indent = max_indent;
    style.spacing = Spacing::tidy;
    return style;
}

TEST(Layout, GroupStaysOnOneLineWhenItFits) {
    EXPECT_EQ(render(block("abc"), 0, 7), "{ abc }");
    EXPECT_EQ(render(block("abc"), 0, 6), "{\n    abc\n}");
}

TEST(Layout, InnerGroupsDecideForThemselves) {
    // What follows a group on its line counts too: `zzzzzz` makes the outer group break.
    const Doc doc = block(Doc("x") + block("y")) + "zzzzzz";
    EXPECT_EQ(render(doc, 0, 100), "{ x{ y } }zzzzzz");
    EXPECT_EQ(render(doc, 0, 12), "{\n    x{ y }\n}zzzzzz");
    EXPECT_EQ(render(doc, 0, 9), "{\n    x{\n        y\n    }\n}zzzzzz");
}

TEST(Layout, IndentationCountsAgainstTheWidth) {
    EXPECT_EQ(render(block("abc"), 4, 11), "    { abc }");
    EXPECT_EQ(render(block("abc"), 4, 10), "    {\n        abc\n    }");
}

TEST(Layout, HardLineBreaksEveryGroupAroundIt) {
    const Doc doc = block(Doc("a") + Doc::hardline() + "b");
    EXPECT_EQ(render(doc, 0, 100), "{\n    a\n    b\n}");
}

TEST(Layout, EmptyLinesGetNoIndentation) {
    const Doc doc = Doc::nest(Doc::hardline() + "a" + Doc::hardline() + Doc::hardline() + "b");
    EXPECT_EQ(render(doc, 2, 100), "\n      a\n\n      b");
}

TEST(Layout, SoftLineIsNothingOnOneLine) {
    const Doc doc = Doc::group(Doc("f(") + Doc::nest(Doc::softline() + "x") + ")");
    EXPECT_EQ(render(doc, 0, 100), "f(x)");
    EXPECT_EQ(render(doc, 0, 3), "f(\n    x)");
}

TEST(Layout, FillBreaksOnlyBeforeOperandsThatDoNotFit) {
    const Doc chain = Doc("return ") + and_chain({"aaaa", "bbbb", "cccc", "dddd"}) + ";";
    EXPECT_EQ(render(chain, 0, 100), "return aaaa && bbbb && cccc && dddd;");
    // The ` &&` before a break counts against the width; broken lines continue under the first
    // operand.
    EXPECT_EQ(render(chain, 0, 26),
              "return aaaa && bbbb &&\n"
              "       cccc && dddd;");
    EXPECT_EQ(render(chain, 0, 22),
              "return aaaa && bbbb &&\n"
              "       cccc && dddd;");
    EXPECT_EQ(render(chain, 0, 21),
              "return aaaa &&\n"
              "       bbbb &&\n"
              "       cccc && dddd;");
    EXPECT_EQ(render(chain, 0, 19),
              "return aaaa &&\n"
              "       bbbb &&\n"
              "       cccc &&\n"
              "       dddd;");
}

TEST(Layout, NestTakesItsColumns) {
    const Doc doc = Doc::group(Doc("(") + Doc::nest(Doc::softline() + "x", 2) + ")");
    EXPECT_EQ(render(doc, 0, 2), "(\n  x)");
}

TEST(Layout, WidthsCountCodePoints) {
    // Four code points in eight bytes fit in seven columns with the braces and spaces.
    EXPECT_EQ(render(block("\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"), 0, 8),
              "{ \xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9 }");
}

TEST(Layout, SpacesAndIfBrokenAtTheEdgesOfLines) {
    // `space` goes before the next text on its line only; `if_broken` shows in a broken group.
    const Doc doc = Doc::group(Doc::if_broken("|") + "a" + Doc::space() + Doc::line() + "b") +
                    Doc::hardline() + Doc::space() + "c";
    EXPECT_EQ(render(doc, 0, 100), "a  b\nc");
    EXPECT_EQ(render(doc, 0, 3), "| a\nb\nc");
    // A broken `if_broken` counts its text and space against the width of what precedes it.
    const Doc after = Doc::group(Doc("x") + Doc::line() + "y") + Doc::if_broken("|") + "z";
    EXPECT_EQ(render(after, 0, 6), "x y| z");
    EXPECT_EQ(render(after, 0, 5), "x\ny| z");
}

TEST(Layout, MultilineTextBreaksItsGroupsAndCountsItsFirstLine) {
    const Doc inner = Doc::group(Doc("a") + Doc::line() + Doc::multiline("/* b\nc */"));
    EXPECT_EQ(render(inner, 0, 100), "a\n/* b\nc */");
    // Only the first line counts toward what follows the group.
    const Doc after = Doc::group(Doc("x") + Doc::line() + "y") + Doc::multiline("/*\nlong line */");
    EXPECT_EQ(render(after, 0, 5), "x y/*\nlong line */");
    EXPECT_EQ(render(after, 0, 4), "x\ny/*\nlong line */");
}

TEST(Layout, TidySpacingMergesBreaksAndTrims) {
    struct Row {
        const char* name;
        Doc doc;
        std::string expected;
    };
    const Row rows[] = {
        {"breaks in a row make one", Doc("a") + Doc::hardline() + Doc::hardline() + "b", "a\nb\n"},
        {"a blank line among them makes an empty line",
         Doc("a") + Doc::hardline() + Doc::blankline() + Doc::hardline() + "b", "a\n\nb\n"},
        {"the last break's indentation",
         Doc("a") + Doc::nest(Doc::hardline()) + Doc::hardline() + "b", "a\nb\n"},
        {"nothing before the first text", Doc::blankline() + Doc::space() + "a", "a\n"},
        {"a flat line is a space that merges",
         Doc::group(Doc("a") + Doc::space() + Doc::line() + "b"), "a b\n"},
        {"no space before a break", Doc("a") + Doc::space() + Doc::hardline() + "b", "a\nb\n"},
        {"nothing at all", Doc(), ""},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(render(row.doc, tidy(100)), row.expected) << row.name;
    }
}

TEST(Layout, TidySpacingMeasuresFromWhereTheNextTextGoes) {
    // The space waiting before the group counts; so does the indentation of a waiting break.
    const Doc spaced = Doc("ab") + Doc::space() + block("c");
    EXPECT_EQ(render(spaced, tidy(8)), "ab { c }\n");
    EXPECT_EQ(render(spaced, tidy(7)), "ab {\n    c\n}\n");
    const Doc broken = Doc("abcdef") + Doc::nest(Doc::hardline() + block("c"));
    EXPECT_EQ(render(broken, tidy(9)), "abcdef\n    { c }\n");
    EXPECT_EQ(render(broken, tidy(8)), "abcdef\n    {\n        c\n    }\n");
}

TEST(Layout, IndentationStopsAtTheLimit) {
    const Doc doc = Doc::nest(Doc::nest(Doc::hardline() + "a" + Doc::nest(Doc::hardline() + "b")));
    EXPECT_EQ(render(doc, tidy(100, 6)), "a\n      b\n");
    EXPECT_EQ(render(doc, tidy(100)), "a\n            b\n");
}

TEST(Layout, SharedPiecesPrintWherePlaced) {
    const Doc piece = block("x");
    EXPECT_EQ(render(piece + piece, 0, 100), "{ x }{ x }");
}

TEST(Layout, EmptyDocsPrintNothing) {
    EXPECT_TRUE(Doc().empty());
    EXPECT_TRUE(Doc("").empty());
    EXPECT_TRUE(Doc::concat({Doc(), Doc()}).empty());
    EXPECT_FALSE(Doc::line().empty());
    EXPECT_EQ(render(Doc() + "a" + Doc(), 0, 100), "a");
}

TEST(Layout, DeepTreesNeitherRecurseWhenPrintedNorWhenFreed) {
    constexpr std::size_t depth = 100000;
    Doc doc = "x";
    for (std::size_t i = 0; i < depth; ++i) {
        doc = Doc::concat({"(", doc, ")"});
    }
    const std::string text = render(doc, 0, 100);
    ASSERT_EQ(text.size(), 2 * depth + 1);
    EXPECT_EQ(text.substr(depth - 1, 3), "(x)");
}

}  // namespace
