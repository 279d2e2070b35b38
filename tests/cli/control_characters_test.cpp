// Control characters in what the command prints: from inputs, grammars and arguments.

#include "cli_fixture.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace cli_test;

// Runs the command on inputs, grammars and arguments holding control characters and compares
// everything it prints with expected text in which those bytes appear as escapes. The test first
// writes its files, then builds a table of argument lists, standard inputs and expected results,
// and runs the rows in one loop. Escapes are wider than the characters they replace, so the rows
// also fix where the marks under an excerpt land, while reported columns still count the
// characters of the source.
TEST_F(Cli, ControlCharactersFromInputsAndGrammarsPrintEscaped) {
    // Four bytes but three characters, as U+009B takes two bytes in UTF-8: the span therefore ends
    // at column 4, and the JSON end place has byte offset 4 as well.
    write("c1.txt", "a\xC2\x9B\x1B");
    write("esc.txt", "\x1B\tz");
    write("esc.vorn", "a = { \"\x1B\" ~ b }\n");
    write("c1.vorn", "a = { \"\xC2\x9B\" ~ \"\x7F\" }\n");
    // The length is passed because a string built from the bare literal would stop at the embedded
    // NUL, leaving a different mistake to report.
    write("nul.vorn", std::string("a = { \"x\" \0 }\n", 15));
    struct Row {
        const char* name;
        Args args;
        // Only the last row fills this: its arguments name no input file, so the parse reads `ab`
        // from here and reports it as <stdin>.
        std::string input;  // the standard input
        int status;
        std::string out;
        std::string err;
    };
    const Args any = {"--grammar-inline", "a = { ANY* }", "--rule", "a", "c1.txt"};
    // Copies the shared arguments before adding to them, so one row's extra options don't leak
    // into the next.
    const auto with_any = [&any](Args more) {
        Args args = any;
        args.insert(args.end(), more.begin(), more.end());
        return parse(args);
    };
    // Shared by the check and fmt rows, which must report the same mistake alike. The NUL is
    // character 11, and the mark stays under the first column of its escape because nothing before
    // it was widened.
    const std::string nul_excerpt =
        " --> nul.vorn:1:11\n"
        "  |\n"
        "1 | a = { \"x\" \\u{00} }\n"
        "  |           ^---\n"
        "  |\n"
        "  = expected `{`, `}`, `~`, `|`, `?`, `*`, or `+`\n";
    const std::vector<Row> rows = {
        {"a C1 control in the tree", with_any({}), "", 0, "a 1:1-1:4 \"a\\u{9b}\\u{1b}\"\n", ""},
        {"a C1 control in JSON", with_any({"--format=json"}), "", 0,
         "[" + json_leaf("a", place(0, 1, 1), place(4, 1, 4), "\"a\\u009b\\u001b\"") + "]\n", ""},
        {"the input's line in a parse error, the mark moved past the escape",
         parse({"--grammar-inline", "a = { ANY ~ ANY ~ b }\nb = { \"x\" }", "--rule", "a",
                "esc.txt"}),
         "", 1, "",
         " --> esc.txt:1:3\n"
         "  |\n"
         "1 | \\u{1b}\tz\n"
         "  |       \t^---\n"
         "  |\n"
         "  = expected \"x\"\n"},
        {"the grammar's line in a grammar error", check({"esc.vorn"}), "", 1, "",
         "error: grammar error\n"
         "\n"
         " --> esc.vorn:1:13\n"
         "  |\n"
         "1 | a = { \"\\u{1b}\" ~ b }\n"
         "  |                  ^\n"
         "  |\n"
         "  = rule b is undefined\n"},
        {"a stretch of marks spans the escapes",
         check({"--grammar-inline", "a = { (\"\x1B\"?)* }"}), "", 1, "",
         "error: grammar error\n"
         "\n"
         " --> <inline 1>:1:7\n"
         "  |\n"
         "1 | a = { (\"\\u{1b}\"?)* }\n"
         "  |       ^----------^\n"
         "  |\n"
         "  = expression inside repetition cannot fail and will repeat infinitely\n"},
        {"a NUL byte in a grammar: the whole message, the byte escaped", check({"nul.vorn"}), "", 1,
         "", "error: error parsing\n" + nul_excerpt},
        {"a NUL byte in a grammar to format", fmt({"nul.vorn"}), "", 1, "",
         "error: error parsing\n" + nul_excerpt},
        {"the grammar's line in a syntax error", check({"--grammar-inline", "a = { \"\x1B\" ~ }"}),
         "", 1, "",
         "error: error parsing\n"
         " --> <inline 1>:1:13\n"
         "  |\n"
         "1 | a = { \"\\u{1b}\" ~ }\n"
         "  |                  ^---\n"
         "  |\n"
         "  = expected term\n"},
        {"the optimized rules", check({"c1.vorn", "--show-optimized"}), "", 0,
         "a = { \"\\u{9b}\" ~ \"\\x7F\" }\n", ""},
        {"a file name in a message",
         parse({"--grammar-inline", "a = { ANY }", "--rule", "a", "in\x1B\xFF.txt"}), "", 1, "",
         "error: error opening \"in\\u{1b}\\x{ff}.txt\": No such file or directory\n"
         " --> in\\u{1b}\\x{ff}.txt\n"},
        {"an argument in a usage error", check({"--grammar-inline", grammar, "--x\x1B"}), "", 2, "",
         "error: unknown option --x\\u{1b}\n\n" + std::string(check_usage) + "\n"},
        {"a range in the detail of a failure",
         parse({"--grammar-inline", "a = { \"a\" ~ '\\u{80}'..'\\u{9f}' }", "--rule", "a",
                "--detail"}),
         "ab", 1, "",
         " --> <stdin>:1:2\n"
         "  |\n"
         "1 | ab\n"
         "  |  ^---\n"
         "  |\n"
         "  = expected '\\u{80}'..'\\u{9f}'\n"
         "\n"
         "farthest position: 1:2\n"
         "expected tokens: '\\u{80}'..'\\u{9f}'\n"
         "unexpected tokens: none\n"
         "call stacks:\n"
         "  a\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Outcome outcome = run_with_input(row.args, row.input);
        // Whole streams are compared, so a raw control byte anywhere, or output on the wrong
        // stream, fails the row.
        EXPECT_EQ(outcome.status, row.status);
        EXPECT_EQ(outcome.out, row.out);
        EXPECT_EQ(outcome.err, row.err);
    }
}

}  // namespace
