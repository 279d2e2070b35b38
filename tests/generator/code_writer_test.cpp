// Writing a source file: lines at an indentation, blocks of text re-indented, and emitted code
// laid out at the indentation it is written at.

#include <gtest/gtest.h>

#include <string>

#include "generator/code_writer.hpp"
#include "generator/cpp_forms.hpp"

namespace {

using vorn_generator::CodeWriter;
using vorn_generator::Doc;
using vorn_generator::member_function;

TEST(CodeWriter, WritesLinesAtTheIndentation) {
    CodeWriter out;
    out.line("struct rules {");
    out.indent();
    out.line("struct hidden {};");
    out.blank_line();
    out.line("");
    out.dedent();
    out.line("};");
    out.dedent();
    out.line("// at the margin");
    EXPECT_EQ(out.text(),
              "struct rules {\n"
              "    struct hidden {};\n"
              "\n"
              "\n"
              "};\n"
              "// at the margin\n");
}

TEST(CodeWriter, ReindentsBlocksOfText) {
    CodeWriter out;
    out.indent();
    out.lines("a {\n    b;\n\n}\n");
    out.lines("c");
    EXPECT_EQ(out.text(), "    a {\n        b;\n\n    }\n    c\n");
}

TEST(CodeWriter, LaysOutCodeAtItsIndentation) {
    const Doc function = member_function("ANY", "state.skip(1)");
    CodeWriter wide;
    wide.indent();
    wide.indent();
    wide.write(function);
    EXPECT_EQ(
        wide.text(),
        "        static bool ANY(::vorn::ParserState<Rule>& state) { return state.skip(1); }\n");

    // The same function no longer fits in 80 columns at that indentation.
    CodeWriter narrow(80);
    narrow.indent();
    narrow.indent();
    narrow.write(function);
    EXPECT_EQ(narrow.text(),
              "        static bool ANY(::vorn::ParserState<Rule>& state) {\n"
              "            return state.skip(1);\n"
              "        }\n");
}

TEST(CodeWriter, TakeEmptiesTheWriter) {
    CodeWriter out;
    out.indent();
    out.line("x");
    EXPECT_EQ(out.take(), "    x\n");
    EXPECT_EQ(out.text(), "");
    EXPECT_EQ(out.indentation(), 0U);
}

}  // namespace
