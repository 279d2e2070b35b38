// Grammar sources: joining them, and where their errors are shown.

#include "cli_fixture.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace cli_test;

// Each row parses "b" with rule b, which its last or only source defines. The pair is found only
// if that source begins on a fresh line, outside a comment that ends the source before it.
TEST_F(Cli, GrammarSourcesJoinLineByLine) {
    write("commented.vorn", "a = { \"a\" }\n// ends here");
    // The comment is followed by a lone carriage return, with no line feed. Taking that for a
    // finished line could leave next.vorn inside the comment.
    write("carriage.vorn", "a = { \"a\" } // ends here\r");
    write("next.vorn", "b = { \"b\" }\n");
    // The literal is split after the mark because a hex escape takes every hex digit that follows,
    // so the b of the rule would otherwise become part of \xBF.
    write("bom.vorn",
          "\xEF\xBB\xBF"
          "b = { \"b\" }");
    struct Row {
        const char* name;
        Args args;
    };
    const std::vector<Row> rows = {
        {"a file ending in a line comment",
         parse({"commented.vorn", "next.vorn", "--rule", "b", "-"})},
        {"a file ending in a carriage return",
         parse({"carriage.vorn", "next.vorn", "--rule", "b", "-"})},
        {"inline text ending in a line comment",
         parse({"--grammar-inline", "a = { \"a\" } // ends here", "--grammar-inline",
                "b = { \"b\" }", "--rule", "b"})},
        {"a file starting with a byte order mark", parse({"bom.vorn", "--rule", "b", "-"})},
        {"a byte order mark on a later file",
         parse({"commented.vorn", "bom.vorn", "--rule", "b", "-"})},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Outcome outcome = run_with_input(row.args, "b");
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.err, "");
        EXPECT_EQ(outcome.out, "b 1:1-1:2 \"b\"\n");
    }
}

// Sources are parsed as one grammar, yet each error must give the name, line and column within its
// own source.
TEST_F(Cli, GrammarErrorsNameTheSourceTheyLieIn) {
    write("g.vorn",
          "// items, separated by commas\n"
          "word = { ASCII_ALPHA+ }\n"
          "item = { word }\n"
          "lists = { item ~ (\", \" ~ itme)* }\n");
    write("a.vorn", "a = { \"a\" }\n// ends here");
    write("syntax.vorn", "b = { \"b\" ~ }");
    // Nothing in a.vorn closes this comment, so it swallows that file too. The error belongs at
    // the opening, 2:1 of open.vorn.
    write("open.vorn", "a = { \"a\" }\n/* open\n");
    write("bom.vorn",
          "\xEF\xBB\xBF"
          "a = { b }");
    // The repeated group opens at 1:7 here and closes in runs_to.vorn. The expected stretch stops
    // at the end of this file, and its last line shows a line feed that the text written here
    // lacks.
    write("runs_on.vorn", "w = { (\"\" ~\n \"\"");
    write("runs_to.vorn", " ~ \"\")* }\n");
    struct Row {
        const char* name;
        Args args;
        std::string message;
    };
    const std::vector<Row> rows = {
        {"one file", check({"g.vorn"}),
         "grammar error\n"
         "\n"
         " --> g.vorn:4:26\n"
         "  |\n"
         "4 | lists = { item ~ (\", \" ~ itme)* }\n"
         "  |                          ^--^\n"
         "  |\n"
         "  = rule itme is undefined\n"
         "  = help: did you mean `item`?"},
        {"a syntax error in the second file", check({"a.vorn", "syntax.vorn"}),
         "error parsing\n"
         " --> syntax.vorn:1:13\n"
         "  |\n"
         "1 | b = { \"b\" ~ }\n"
         "  |             ^---\n"
         "  |\n"
         "  = expected term"},
        {"inline sources counted apart from files",
         check({"--grammar-inline", "x = { y }", "a.vorn", "--grammar-inline", "z = { w }"}),
         "grammar error\n"
         "\n"
         " --> <inline 1>:1:7\n"
         "  |\n"
         "1 | x = { y }\n"
         "  |       ^\n"
         "  |\n"
         "  = rule y is undefined\n"
         "\n"
         " --> <inline 2>:1:7\n"
         "  |\n"
         "1 | z = { w }\n"
         "  |       ^\n"
         "  |\n"
         "  = rule w is undefined"},
        {"a comment left open before the next file", check({"open.vorn", "a.vorn"}),
         "error parsing\n"
         " --> open.vorn:2:1\n"
         "  |\n"
         "2 | /* open\n"
         "  | ^---\n"
         "  |\n"
         "  = expected EOI or rule"},
        {"columns after a byte order mark", check({"bom.vorn"}),
         "grammar error\n"
         "\n"
         " --> bom.vorn:1:7\n"
         "  |\n"
         "1 | a = { b }\n"
         "  |       ^\n"
         "  |\n"
         "  = rule b is undefined"},
        {"a stretch running on into the next file ends with its own",
         check({"runs_on.vorn", "runs_to.vorn"}),
         "grammar error\n"
         "\n"
         " --> runs_on.vorn:1:7\n"
         "  |\n"
         "1 | w = { (\"\" ~\n"
         "2 |  \"\"␊\n"
         "  |   ^---^\n"
         "  |\n"
         "  = expression inside repetition cannot fail and will repeat infinitely"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Outcome outcome = run(row.args);
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.out, "");
        // The command's prefix and final line feed are added here, so the rows hold just the
        // message. Comparing all of the error output also proves that nothing else is printed.
        EXPECT_EQ(outcome.err, "error: " + row.message + "\n");
    }
}

}  // namespace
