// Laying out emitted code: groups on one line when they fit, chains that break only where they
// must and continue under their first operand, and trees deeper than any machine stack.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "generator/cpp_forms.hpp"
#include "generator/layout.hpp"

namespace {

using vorn_generator::and_chain;
using vorn_generator::call_with_closure;
using vorn_generator::Doc;
using vorn_generator::render;

// `{` and `}` around `body`, broken into an indented block when it does not fit.
Doc block(Doc body) {
    return Doc::group(Doc("{") + Doc::nest(Doc::line() + body) + Doc::line() + "}");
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

TEST(Layout, ChainOperandsWithClosuresHugTheirCall) {
    // A first operand that breaks keeps the enclosing indentation; the operands after it
    // continue on its last line while they fit, then under the chain's first column.
    const Doc first = call_with_closure("state.optional", {}, "state.match_string(\"-\")");
    const Doc later = call_with_closure("state.repeat", {}, "visible::digit(state)");
    const Doc doc = Doc("return ") + and_chain({first, "visible::digit(state)", later}) + ";";
    EXPECT_EQ(render(doc, 0, 120),
              "return state.optional([](::vorn::ParserState<Rule>& state) { return "
              "state.match_string(\"-\"); }) &&\n"
              "       visible::digit(state) && state.repeat([](::vorn::ParserState<Rule>& state) { "
              "return visible::digit(state); });");
    EXPECT_EQ(render(doc, 0, 80),
              "return state.optional([](::vorn::ParserState<Rule>& state) {\n"
              "    return state.match_string(\"-\");\n"
              "}) && visible::digit(state) &&\n"
              "       state.repeat([](::vorn::ParserState<Rule>& state) {\n"
              "           return visible::digit(state);\n"
              "       });");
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
