// Grammar warnings: printed on standard error by vorn check and vorn generate, which go on.

#include "cli_fixture.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using namespace cli_test;

TEST_F(Cli, GrammarWarningsGoToStandardErrorWithoutFailing) {
    // Two of the three ranges run backwards. 'a'..'a' matches one character and must get no
    // warning.
    write("ranges.vorn", "a = { 'z'..'a' | 'a'..'a' }\nb = { 'b'..'\\u{01}' }\n");
    // The heading comes once, and each warning follows after a blank line. The carets span the
    // whole range: 'z'..'a' is 8 characters from column 7, so the marks run from column 7 to 14.
    const std::string warnings =
        "warning: grammar warning\n"
        "\n"
        " --> ranges.vorn:1:7\n"
        "  |\n"
        "1 | a = { 'z'..'a' | 'a'..'a' }\n"
        "  |       ^------^\n"
        "  |\n"
        "  = range 'z'..'a' matches nothing: its first character comes after its last\n"
        "\n"
        " --> ranges.vorn:2:7\n"
        "  |\n"
        "2 | b = { 'b'..'\\u{01}' }\n"
        "  |       ^-----------^\n"
        "  |\n"
        "  = range 'b'..'\\u{01}' matches nothing: its first character comes after its last\n";
    // The marks cover just the tag, #t, at columns 7 and 8. Only the first line of the two-line
    // grammar is quoted.
    const std::string tag_warning =
        "warning: grammar warning\n"
        "\n"
        " --> <inline 1>:1:7\n"
        "  |\n"
        "1 | r = { #t = a | a }\n"
        "  |       ^^\n"
        "  |\n"
        "  = tag #t names no position: other alternatives of a choice make a pairs otherwise\n";
    struct Row {
        const char* name;
        Args args;
        int status;
        std::string out;
        std::string err;
        // Names of the files that the command adds to the directory; empty for check, which writes
        // none.
        std::set<std::string> written;
    };
    // Every row expects status 0, with or without warnings. In the row on counts, {3, 1} and {5,2}
    // warn but {2,2} doesn't; the first is reported at column 18, past the quoted brace at column
    // 15, and each message spells the count as the grammar does, spaces included. The same tagged
    // grammar warns with views and is silent under --no-views. A grammar without rules still gets
    // a place, 1:1, even when its only line is empty.
    const std::vector<Row> rows = {
        {"check", check({"ranges.vorn"}), 0, "", warnings, {}},
        {"check --show-optimized",
         check({"ranges.vorn", "--show-optimized"}),
         0,
         "a = { 'z'..'a' | 'a'..'a' }\nb = { 'b'..'\\x01' }\n",
         warnings,
         {}},
        {"generate",
         generate({"--name", "P", "--grammar", "ranges.vorn", "--out", "p"}),
         0,
         "",
         warnings,
         {"p.hpp", "p.cpp"}},
        {"a count whose minimum comes after its maximum",
         check({"--grammar-inline", "a = { (\"x\" | \"{\"){3, 1} ~ \"y\"{2,2} ~ \"z\"{5,2} }"}),
         0,
         "",
         "warning: grammar warning\n"
         "\n"
         " --> <inline 1>:1:18\n"
         "  |\n"
         "1 | a = { (\"x\" | \"{\"){3, 1} ~ \"y\"{2,2} ~ \"z\"{5,2} }\n"
         "  |                  ^----^\n"
         "  |\n"
         "  = repetition {3, 1} repeats exactly 1 time: its minimum comes after its maximum\n"
         "\n"
         " --> <inline 1>:1:41\n"
         "  |\n"
         "1 | a = { (\"x\" | \"{\"){3, 1} ~ \"y\"{2,2} ~ \"z\"{5,2} }\n"
         "  |                                         ^---^\n"
         "  |\n"
         "  = repetition {5,2} repeats exactly 2 times: its minimum comes after its maximum\n",
         {}},
        {"generate: a tag that names no position, with views and without",
         generate({"--name", "P", "--grammar-inline", "r = { #t = a | a }\na = { \"x\" }", "--out",
                   "t"}),
         0,
         "",
         tag_warning,
         {"t.hpp", "t.cpp"}},
        {"generate --no-views: no accessors, so no tag warning",
         generate({"--name", "P", "--grammar-inline", "r = { #t = a | a }\na = { \"x\" }", "--out",
                   "u", "--no-views"}),
         0,
         "",
         "",
         {"u.hpp", "u.cpp"}},
        {"a range of one character",
         check({"--grammar-inline", "a = { 'a'..'a' }"}),
         0,
         "",
         "",
         {}},
        {"a grammar of comments alone",
         check({"--grammar-inline", "// nothing\n"}),
         0,
         "",
         "warning: grammar warning\n"
         "\n"
         " --> <inline 1>:1:1\n"
         "  |\n"
         "1 | // nothing\n"
         "  | ^---\n"
         "  |\n"
         "  = the grammar has no rules\n",
         {}},
        {"an empty grammar",
         check({"--grammar-inline", ""}),
         0,
         "",
         "warning: grammar warning\n"
         "\n"
         " --> <inline 1>:1:1\n"
         "  |\n"
         "1 | \n"
         "  | ^---\n"
         "  |\n"
         "  = the grammar has no rules\n",
         {}},
    };
    // Taken after ranges.vorn is written, so that the input doesn't count as a file the command
    // made.
    const std::set<std::string> before = files();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Outcome outcome = run(row.args);
        EXPECT_EQ(outcome.status, row.status);
        EXPECT_EQ(outcome.out, row.out);
        // Standard error is compared in full, so an extra warning fails a row just as a missing
        // one does.
        EXPECT_EQ(outcome.err, row.err);
        // The set `before` stays the same for all rows, yet each row lists only its own files:
        // p.hpp from the first generate must not turn up again in the rows after it.
        EXPECT_EQ(take_new(before), row.written);
    }
}

}  // namespace
