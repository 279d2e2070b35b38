// Corpus files: the header, the cases' names, rules and inputs byte for byte, what they
// expect, the mistakes reported with their places, and rewriting expectations in place.

#include "cli/corpus_file.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using vorn_cli::CorpusFile;
using vorn_cli::CorpusSyntaxError;
using vorn_cli::Expectation;
using vorn_cli::read_corpus;

// Checks how corpus text is read into a header and cases, and how expectations are written back
// into that text. read_corpus yields a CorpusFile or throws a CorpusSyntaxError carrying a line, a
// column and a message. rewrite_corpus takes the original text, the CorpusFile read from it and
// new lines for chosen cases, and must leave the other bytes as they were. The tests go from the
// header through inputs and expectations to mistakes, and the last one reads its rewritten text
// again to close the circle.
TEST(CorpusFile, ReadsTheHeader) {
    // The byte order mark must not hide the # of the first comment. Blanks around a path and the
    // CR before a line break are dropped, and repeated grammar: lines add up in the order they are
    // written.
    const CorpusFile file = read_corpus(
        "\xEF\xBB\xBF# a comment\n\n  grammar:  a.vorn \r\ngrammar: ../b/c.vorn\n\trule: start\n"
        "# more\n=== x\n---\n");
    EXPECT_EQ(file.grammar, (std::vector<std::string>{"a.vorn", "../b/c.vorn"}));
    EXPECT_EQ(file.rule, "start");
    ASSERT_EQ(file.cases.size(), 1U);
    EXPECT_EQ(file.cases[0].line, 7U);
    // A file without a rule: line has no rule at all, which differs from an empty name.
    EXPECT_EQ(read_corpus("=== x\n---\n").rule, std::nullopt);
}

// The input is what lies between the header line and the separator, less its last line break. For
// `ab`, an empty line and the separator, the stretch is "ab\n\n" and the input "ab\n". It follows
// that no line and one empty line both give an empty input.
TEST(CorpusFile, TakesInputsByteForByte) {
    struct Row {
        const char* name;
        std::string text;
        std::string case_name;
        // Empty when the header line names no rule of its own.
        std::optional<std::string> rule;
        std::string input;
    };
    // A case ends only at a separator with as many dashes as its header has equals signs, so `====
    // a` runs to `----` and can hold `---` and `=== b` as input. The row with a NUL gives explicit
    // lengths, 14 bytes of text and 3 of input, because the literals would otherwise be cut at
    // that byte.
    const std::vector<Row> rows = {
        {"one line, no final line break", "=== a\nab\n---\n", "a", {}, "ab"},
        {"a blank line before the separator is a final line break",
         "=== a\nab\n\n---\n",
         "a",
         {},
         "ab\n"},
        {"empty: no line", "=== a\n---\n", "a", {}, ""},
        {"empty: one empty line", "=== a\n\n---\n", "a", {}, ""},
        {"a line break alone: two empty lines", "=== a\n\n\n---\n", "a", {}, "\n"},
        {"spaces kept at both ends", "=== a\n  ab  \n\t\n---\n", "a", {}, "  ab  \n\t"},
        {"CRLF: the last line break goes, the others stay",
         "=== a\r\nx\r\ny\r\n---\r\n",
         "a",
         {},
         "x\r\ny"},
        {"a lone CR is input", "=== a\nx\r\r\n---\n", "a", {}, "x\r"},
        {"other separators and headers inside a longer pair",
         "==== a\n---\n=== b\n----\n",
         "a",
         {},
         "---\n=== b"},
        {"a separator with trailing blanks", "=== a\nx\n--- \t\n", "a", {}, "x"},
        {"any bytes",
         std::string("=== a\n\x00\xFF\x1B\n---\n", 14),
         "a",
         {},
         std::string("\x00\xFF\x1B", 3)},
        {"a rule of its own", "=== a number (rule: value)\n1\n---\n", "a number", "value", "1"},
        {"spaces in the rule's parentheses", "=== a (rule:  value )\n1\n---\n", "a", "value", "1"},
        {"parentheses that name no rule stay in the name",
         "=== a (b) c\n1\n---\n",
         "a (b) c",
         {},
         "1"},
        {"the name trimmed", "===   spaced out \t\n1\n---\n", "spaced out", {}, "1"},
        {"the separator at the end of the file", "=== a\nx\n---", "a", {}, "x"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CorpusFile file = read_corpus(row.text);
        // Stops this test on a wrong count, since the checks below index the first case.
        ASSERT_EQ(file.cases.size(), 1U);
        EXPECT_EQ(file.cases[0].name, row.case_name);
        EXPECT_EQ(file.cases[0].rule, row.rule);
        EXPECT_EQ(file.cases[0].input, row.input);
    }
}

// An expectation is a tree, an error or missing, and comments and blanks around it do not count. A
// section with nothing but comments is missing, whereas `()` is a real expectation: a parse that
// gives no pairs.
TEST(CorpusFile, ReadsExpectations) {
    const CorpusFile file = read_corpus(
        "=== tree\nx\n---\n# before\n(a\n  (b \"x\"))  \n\n# after\n"
        "=== error\nx\n---\nerror 2:13\n"
        "=== error with a message\nx\n---\n  error 1:1:  expected \"a\", or b  \n"
        "=== missing\nx\n---\n# only a comment\n\n"
        "=== no pairs\nx\n---\n()\n");
    ASSERT_EQ(file.cases.size(), 5U);
    const Expectation& tree = file.cases[0].expected;
    EXPECT_EQ(tree.kind, Expectation::Kind::Tree);
    ASSERT_EQ(tree.tree.pairs.size(), 2U);
    // Pairs lie in one flat list with a parent before its children, so the nested b is the second
    // entry.
    EXPECT_EQ(tree.tree.pairs[1].text, "x");
    const Expectation& error = file.cases[1].expected;
    EXPECT_EQ(error.kind, Expectation::Kind::Error);
    EXPECT_EQ(error.error.line, 2U);
    EXPECT_EQ(error.error.column, 13U);
    EXPECT_EQ(error.error.message, std::nullopt);
    // The message is all that follows the second colon, trimmed at both ends; the quotes and the
    // comma inside it stay.
    EXPECT_EQ(file.cases[2].expected.error.message, "expected \"a\", or b");
    EXPECT_EQ(file.cases[3].expected.kind, Expectation::Kind::Missing);
    EXPECT_EQ(file.cases[4].expected.kind, Expectation::Kind::Tree);
    EXPECT_TRUE(file.cases[4].expected.tree.pairs.empty());
}

// Each text holds a mistake that must be reported with its exact place and message. Lines and
// columns count from 1 in the whole file, not within the case.
TEST(CorpusFile, ReportsMistakesWhereTheyAre) {
    struct Row {
        const char* name;
        std::string text;
        std::size_t line;
        std::size_t column;
        std::string message;
    };
    const std::vector<Row> rows = {
        {"an unknown header line", "grammar: a.vorn\n  input\n", 2, 3,
         "expected grammar: PATH, rule: NAME, a comment (#) or a case (=== NAME)"},
        {"an empty grammar path", "grammar:  \n", 1, 1,
         "grammar: needs the path of a grammar file"},
        {"an absolute grammar path", "grammar: /etc/x.vorn\n", 1, 1,
         "grammar: takes a path relative to the corpus file, not /etc/x.vorn"},
        {"a second rule:", "rule: a\nrule: b\n", 2, 1, "a second rule: line"},
        {"a rule: that is no name", "rule: a b\n", 1, 1, "rule: needs a rule name"},
        {"a case without a name", "=== \n---\n", 1, 4, "a case needs a name"},
        {"a case without a space", "===a\n---\n", 1, 4,
         "expected a space and the case's name after ==="},
        {"a name that is only a rule", "=== (rule: a)\n---\n", 1, 4, "a case needs a name"},
        {"a bad rule name", "=== x (rule: a-b)\n---\n", 1, 4, "(rule: ...) needs a rule name"},
        {"no separator", "=== x\ninput\n----\n", 1, 1,
         "the case x has no separator line --- after its input"},
        {"two cases of one name", "=== x\n---\n=== y\n---\n=== x\n---\n", 5, 1,
         "a second case named x (the names of a file's cases differ)"},
        {"a tree's mistake, placed in the file", "=== x\n---\n(a\n  (b \"\\q\"))\n", 4, 7,
         "unknown escape (\\\", \\\\, \\n, \\r, \\t, \\u{..}, \\x{..})"},
        {"columns count characters", "=== x\n---\n(\xC3\xA9)\n", 3, 2,
         "expected a rule name after ("},
        {"an error over two lines", "=== x\n---\nerror 1:1\n(a)\n", 3, 1,
         "an expected error is written on one line"},
        {"an error without its place", "=== x\n---\nerror: oops\n", 3, 1,
         "expected error LINE:COLUMN, optionally followed by : MESSAGE"},
        {"an error at column 0", "=== x\n---\nerror 1:0\n", 3, 1,
         "expected error LINE:COLUMN, optionally followed by : MESSAGE"},
        {"an error with text after its place", "=== x\n---\nerror 1:2 oops\n", 3, 1,
         "expected error LINE:COLUMN, optionally followed by : MESSAGE"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        try {
            // Getting past this call means the text was accepted, which the next line records as a
            // failure. An exception of another type is not caught here and fails the test too.
            static_cast<void>(read_corpus(row.text));
            ADD_FAILURE() << "read";
        } catch (const CorpusSyntaxError& e) {
            EXPECT_EQ(e.line(), row.line);
            EXPECT_EQ(e.column(), row.column);
            EXPECT_EQ(std::string(e.what()), row.message);
        }
    }
}

// A rule named `error` is a tree, not an expected error.
TEST(CorpusFile, ARuleNamedErrorIsATree) {
    // The opening parenthesis decides: an expected error starts with the bare word.
    const CorpusFile file = read_corpus("=== x\n---\n(error)\n");
    EXPECT_EQ(file.cases[0].expected.kind, Expectation::Kind::Tree);
}

TEST(CorpusFile, RewritesOnlyTheExpectationsGiven) {
    using Replacements = std::vector<std::pair<std::size_t, std::vector<std::string>>>;
    struct Row {
        const char* name;
        std::string text;
        // Pairs of a case's index and its new expectation, one string a line without line breaks.
        // Cases not listed keep their text.
        Replacements replacements;
        std::string rewritten;
    };
    // The replaced stretch runs from the start of the tree's first line to its last parenthesis:
    // the blanks before `(x` go, the three after `(y))` stay. A missing expectation goes right
    // after the separator, ahead of any comments. If the separator ends the file, a line break is
    // put before the new lines but none after them.
    const std::vector<Row> rows = {
        {"a tree replaced, the comments around it kept",
         "# head\n=== a\nin\n---\n# why\n  (x\n (y))   \n# after\n\n=== b\nin\n---\n(z)\n",
         {{0, {"(x", "  (w))"}}},
         "# head\n=== a\nin\n---\n# why\n(x\n  (w))   \n# after\n\n=== b\nin\n---\n(z)\n"},
        {"a missing expectation filled in before the comments after it",
         "=== a\nin\n---\n# note\n\n=== b\n---\n",
         {{0, {"(x)"}}},
         "=== a\nin\n---\n(x)\n# note\n\n=== b\n---\n"},
        {"two cases, given in any order",
         "=== a\n---\n(p)\n=== b\n---\nerror 1:1\n",
         {{1, {"(q)"}}, {0, {"error 1:1: no"}}},
         "=== a\n---\nerror 1:1: no\n=== b\n---\n(q)\n"},
        {"CRLF lines written with CRLF",
         "=== a\r\nin\r\n---\r\n(p)\r\n",
         {{0, {"(x", "  (y))"}}},
         "=== a\r\nin\r\n---\r\n(x\r\n  (y))\r\n"},
        {"a separator ending the file", "=== a\nin\n---", {{0, {"(x)"}}}, "=== a\nin\n---\n(x)"},
        {"the last expectation without a line break",
         "=== a\n---\n(p)",
         {{0, {"(x)"}}},
         "=== a\n---\n(x)"},
        {"nothing to replace", "=== a\n---\n(p)  # same\n", {}, "=== a\n---\n(p)  # same\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CorpusFile file = read_corpus(row.text);
        // The replacements may come in any order, and a new expectation may differ in length from
        // the old one, so replacing one case must not shift the place where another is written.
        const std::string rewritten = vorn_cli::rewrite_corpus(row.text, file, row.replacements);
        EXPECT_EQ(rewritten, row.rewritten);
        // What was written reads back as what was asked for.
        const CorpusFile again = read_corpus(rewritten);
        // The lines can only compare equal if the table already gives them in the printed form,
        // with two blanks for each level, as in `(x` and `  (w))`.
        for (const auto& [index, lines] : row.replacements) {
            EXPECT_EQ(vorn_cli::expectation_lines(again.cases[index].expected, {}), lines);
        }
    }
}

}  // namespace
