// vorn test: corpus files run through the command, their failures' diffs and the summary,
// the exit status, --filter, --update rewriting expectations in place, grammars that do not
// check, and paths that cannot be run.

#include "cli_fixture.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace cli_test;

// Sums of numbers and parenthesized sums.
constexpr const char* sums_grammar =
    "WHITESPACE = _{ \" \" | \"\\n\" }\n"
    "sum = { SOI ~ term ~ (\"+\" ~ term)* ~ EOI }\n"
    "term = { number | \"(\" ~ inner ~ \")\" }\n"
    "inner = { term ~ (\"+\" ~ term)* }\n"
    "number = @{ ASCII_DIGIT+ }\n";

// Cases that all pass: trees with and without texts, errors with and without messages, the
// first rule (WHITESPACE left out), the file's rule and a case's own, inputs of every shape.
constexpr const char* passing_corpus = R"(# Sums.
grammar: sums.vorn

=== one number, the first rule by default
1
---
(sum (term (number)) (EOI))

=== texts where given
1 + 22
---
(sum
  (term (number "1"))
  (term (number))
  (EOI ""))

=== nested
(1 + 2)
---
(sum (term (inner (term (number)) (term (number "2")))) (EOI))

=== a number alone (rule: number)
42
---
(number "42")

=== an error's place
1 +
---
error 1:4

=== an error's place and message
+
---
error 1:1: expected '0'..'9' or "("

=== the empty input
---
error 1:1

=== an input with its final line break
7

---
(sum (term (number "7")) (EOI ""))
)";

struct Row {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // written before the run
    Args args;
    int status;
    std::string out;
    std::string err;
};

// The exit status follows the cases: 1 as soon as one fails, 0 when none does, which includes a
// run whose filter leaves no case at all. Failures are part of the report on stdout, so stderr
// stays empty in these rows.
TEST_F(Cli, TestRunsCorpora) {
    const std::string failing_header = "grammar: sums.vorn\n\n";
    // Both sides of a diff are laid out with one node a line, so a tree written on one line does
    // not differ by its layout. In the first failing row the expected tree has 6 lines and the
    // actual one 10, hence @@ -1,6 +1,10 @@. The actual side shows texts for the rules whose texts
    // the case shows: (number "3") brings out "2" but leaves EOI bare. A case that expects an
    // error, or nothing yet, gives no such hint, and the leaves then show their texts, EOI's empty
    // one too.
    const std::vector<Row> rows = {
        {"every case passes",
         {{"a.vorntest", passing_corpus}},
         test({"a.vorntest"}),
         0,
         "8 passed, 0 failed\n",
         ""},
        {"a wrong subtree, pointed at by the diff",
         {{"a.vorntest", failing_header + "=== nested\n(1 + 2) + 3\n---\n"
                                          "(sum (term (number)) (term (number)) (EOI))\n"}},
         test({"a.vorntest"}),
         1,
         "FAIL a.vorntest:3: nested\n"
         "--- expected\n"
         "+++ actual\n"
         "@@ -1,6 +1,10 @@\n"
         " (sum\n"
         "   (term\n"
         "-    (number))\n"
         "+    (inner\n"
         "+      (term\n"
         "+        (number))\n"
         "+      (term\n"
         "+        (number))))\n"
         "   (term\n"
         "     (number))\n"
         "   (EOI))\n"
         "\n"
         "0 passed, 1 failed\n",
         ""},
        {"a text that differs, and the texts the case shows",
         {{"a.vorntest", failing_header + "=== texts\n1 + 2\n---\n"
                                          "(sum (term (number \"1\")) (term (number \"3\")) "
                                          "(EOI))\n"}},
         test({"a.vorntest"}),
         1,
         "FAIL a.vorntest:3: texts\n"
         "--- expected\n"
         "+++ actual\n"
         "@@ -2,5 +2,5 @@\n"
         "   (term\n"
         "     (number \"1\"))\n"
         "   (term\n"
         "-    (number \"3\"))\n"
         "+    (number \"2\"))\n"
         "   (EOI))\n"
         "\n"
         "0 passed, 1 failed\n",
         ""},
        {"an error expected, a tree given, and the other way round",
         {{"a.vorntest", failing_header + "=== parses\n1\n---\nerror 1:1\n\n"
                                          "=== fails\n1 +\n---\n(sum)\n\n"
                                          "=== fails elsewhere\n1 +\n---\nerror 1:3\n\n"
                                          "=== fails otherwise\n1 +\n---\nerror 1:4: oops\n"}},
         test({"a.vorntest"}),
         1,
         "FAIL a.vorntest:3: parses\n"
         "--- expected\n+++ actual\n@@ -1,1 +1,4 @@\n"
         "-error 1:1\n+(sum\n+  (term\n+    (number \"1\"))\n+  (EOI \"\"))\n\n"
         "FAIL a.vorntest:8: fails\n"
         "--- expected\n+++ actual\n@@ -1,1 +1,1 @@\n"
         "-(sum)\n+error 1:4: expected '0'..'9' or \"(\"\n\n"
         "FAIL a.vorntest:13: fails elsewhere\n"
         "--- expected\n+++ actual\n@@ -1,1 +1,1 @@\n"
         "-error 1:3\n+error 1:4: expected '0'..'9' or \"(\"\n\n"
         "FAIL a.vorntest:18: fails otherwise\n"
         "--- expected\n+++ actual\n@@ -1,1 +1,1 @@\n"
         "-error 1:4: oops\n+error 1:4: expected '0'..'9' or \"(\"\n\n"
         "0 passed, 4 failed\n",
         ""},
        {"an expectation not written yet",
         {{"a.vorntest", failing_header + "=== new\n1\n---\n# to do\n"}},
         test({"a.vorntest"}),
         1,
         "FAIL a.vorntest:3: new\n"
         "no expectation yet (vorn test --update writes what the parse gives)\n"
         "--- expected\n+++ actual\n@@ -0,0 +1,4 @@\n"
         "+(sum\n+  (term\n+    (number \"1\"))\n+  (EOI \"\"))\n\n"
         "0 passed, 1 failed\n",
         ""},
        {"a rule the grammar does not have",
         {{"a.vorntest",
           "grammar: sums.vorn\nrule: total\n=== one\n1\n---\n(total)\n"
           "=== own rule (rule: term)\n1\n---\n(term (number))\n"}},
         test({"a.vorntest"}),
         1,
         "FAIL a.vorntest:3: one\nno rule total in the grammar\n\n1 passed, 1 failed\n",
         ""},
        {"--filter runs the cases whose names hold the text",
         {{"a.vorntest", passing_corpus}},
         test({"a.vorntest", "--filter", "error"}),
         0,
         "2 passed, 0 failed\n",
         ""},
        {"--filter matching nothing",
         {{"a.vorntest", passing_corpus}},
         test({"--filter=nothing like it", "a.vorntest"}),
         0,
         "0 passed, 0 failed\n",
         ""},
        {"directories walked in the order of their paths, other files left out",
         {{"d/b/z.vorntest", "grammar: ../../sums.vorn\n=== z\nx\n---\n(sum)\n"},
          {"d/a.vorntest", "grammar: ../sums.vorn\n=== a\nx\n---\n(sum)\n"},
          {"d/b/notes.txt", "=== not a corpus\n"},
          {"d/c.vorntest", "grammar: ../sums.vorn\n=== c\n1\n---\n(sum (term (number)) (EOI))\n"}},
         test({"d"}),
         1,
         "FAIL d/a.vorntest:2: a\n--- expected\n+++ actual\n@@ -1,1 +1,1 @@\n"
         "-(sum)\n+error 1:1: expected '0'..'9' or \"(\"\n\n"
         "FAIL d/b/z.vorntest:2: z\n--- expected\n+++ actual\n@@ -1,1 +1,1 @@\n"
         "-(sum)\n+error 1:1: expected '0'..'9' or \"(\"\n\n"
         "1 passed, 2 failed\n",
         ""},
        {"a file named twice runs once",
         {{"a.vorntest", passing_corpus}},
         test({"a.vorntest", ".", "./a.vorntest"}),
         0,
         "8 passed, 0 failed\n",
         ""},
        {"the current directory by default",
         {{"a.vorntest", passing_corpus}, {"more/b.vorntest", "grammar: ../sums.vorn\n"}},
         test({}),
         0,
         "8 passed, 0 failed\n",
         ""},
        {"the command line's grammar for files naming none, their own for the others",
         {{"x.vorn", "x = { \"x\" }\n"},
          {"plain.vorntest", "=== x\nx\n---\n(x)\n"},
          {"own.vorntest", "grammar: sums.vorn\n=== sum\n1\n---\n(sum (term (number)) (EOI))\n"}},
         test({"plain.vorntest", "own.vorntest", "--grammar", "x.vorn"}),
         0,
         "2 passed, 0 failed\n",
         ""},
        {"an inline grammar",
         {{"plain.vorntest", "=== x\nx\n---\n(x)\n"}},
         test({"plain.vorntest", "--grammar-inline", "x = { \"x\" }"}),
         0,
         "1 passed, 0 failed\n",
         ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        write("sums.vorn", sums_grammar);
        // Taken after the grammar is written and before the row's files are, so that the
        // difference at the end is what the row and its command added.
        const std::set<std::string> before = files();
        // A corpus file's grammar path starts from the file's own directory: d/b/z.vorntest needs
        // ../../sums.vorn to reach the one grammar at the top.
        for (const auto& [name, text] : row.files) {
            write(name, text);
        }
        const Outcome outcome = run(row.args);
        EXPECT_EQ(outcome.status, row.status);
        EXPECT_EQ(outcome.out, row.out);
        EXPECT_EQ(outcome.err, row.err);
        // Later rows rely on this row's corpora being gone: the one that runs the current
        // directory expects exactly 8 cases, and a leftover *.vorntest file would be walked and
        // counted as well.
        take_new(before);
    }
}

// A grammar that does not check fails each file's cases with its message, shown once however
// many files name it; the other files still run.
TEST_F(Cli, TestFailsTheCasesOfAGrammarThatDoesNotCheck) {
    write("bad.vorn", "a = { b }\n");
    write("sums.vorn", sums_grammar);
    // Two cases here and one in the next file make the 3 failures of the summary, and cover both
    // wordings, "its 2 cases fail" and "its 1 case fails".
    write("1.vorntest", "grammar: bad.vorn\n=== one\nx\n---\n(a)\n=== two\nx\n---\n(a)\n");
    write("2.vorntest", "grammar: bad.vorn\n=== three\nx\n---\n(a)\n");
    write("3.vorntest", "grammar: sums.vorn\n=== fine\n1\n---\n(sum (term (number)) (EOI))\n");
    // The walk goes in the order of the paths, so 1.vorntest is reported first and carries the
    // whole message, and 2.vorntest can refer back to it.
    const Outcome outcome = run(test({"."}));
    // A grammar that can be read but does not check counts as failed cases, status 1; one that
    // cannot be opened is an error of the run, status 2, as the next test has it.
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.out,
              "FAIL ./1.vorntest: the grammar does not check, so its 2 cases fail\n"
              "error: grammar error\n\n"
              " --> bad.vorn:1:7\n"
              "  |\n"
              "1 | a = { b }\n"
              "  |       ^\n"
              "  |\n"
              "  = rule b is undefined\n\n"
              "FAIL ./2.vorntest: the grammar does not check, so its 1 case fails\n"
              "(its error is shown above)\n\n"
              "1 passed, 3 failed\n");
}

// Status 2 tells a path that could not be run from a case that failed, and it wins over the case
// that passed in the same run. The errors go to stderr, while the summary stays on stdout.
TEST_F(Cli, TestReportsPathsItCannotRun) {
    write("sums.vorn", sums_grammar);
    make_dir("empty/sub");
    // Each row names this file after the path that cannot be run, so its pass shows that the run
    // went on past the error. It is written before the snapshots and serves the whole table.
    write("ok.vorntest", "grammar: sums.vorn\n=== ok\n1\n---\n(sum (term (number)) (EOI))\n");
    struct ErrorRow {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;
        Args args;
        std::string err;
    };
    // Each row fails at a different step: finding the path, walking the directory, reading the
    // corpus, choosing a grammar, opening the grammar. The corpus that does not read is reported
    // with line and column, 2:1 for the hello on its second line.
    const std::vector<ErrorRow> rows = {
        {"a path that does not exist",
         {},
         test({"nope.vorntest", "ok.vorntest"}),
         "error: error opening \"nope.vorntest\": No such file or directory\n"
         " --> nope.vorntest\n"},
        {"a directory without corpus files",
         {},
         test({"empty", "ok.vorntest"}),
         "error: no corpus files (*.vorntest) under empty\n"},
        {"a file that is no corpus file",
         {{"bad.vorntest", "grammar: sums.vorn\nhello\n"}},
         test({"bad.vorntest", "ok.vorntest"}),
         "error: bad.vorntest:2:1: expected grammar: PATH, rule: NAME, a comment (#) or a case "
         "(=== NAME)\n"},
        {"a file naming no grammar, run without one",
         {{"bare.vorntest", "=== x\n---\n"}},
         test({"bare.vorntest", "ok.vorntest"}),
         "error: bare.vorntest: names no grammar (give it a grammar: line, or run it with "
         "--grammar)\n"},
        {"a grammar that cannot be read",
         {{"lost.vorntest", "grammar: lost.vorn\n=== x\n---\n"}},
         test({"lost.vorntest", "ok.vorntest"}),
         "error: error opening \"lost.vorn\": No such file or directory\n --> lost.vorn\n"},
    };
    for (const ErrorRow& row : rows) {
        SCOPED_TRACE(row.name);
        const std::set<std::string> before = files();
        for (const auto& [name, text] : row.files) {
            write(name, text);
        }
        const Outcome outcome = run(row.args);
        EXPECT_EQ(outcome.status, 2);
        // The paths that can run still do.
        EXPECT_EQ(outcome.out, "1 passed, 0 failed\n");
        EXPECT_EQ(outcome.err, row.err);
        take_new(before);
    }
}

// A usage error leaves stdout empty, without even a summary of 0 cases, and shares status 2 with
// the paths that cannot be run.
TEST_F(Cli, TestUsageErrors) {
    const std::vector<std::pair<Args, std::string>> rows = {
        {test({"--frobnicate"}), "unknown option --frobnicate"},
        {test({"--filter="}), "option --filter needs a value"},
        {test({"--update", "--update"}), "option --update given twice"},
    };
    for (const auto& [args, message] : rows) {
        SCOPED_TRACE(message);
        const Outcome outcome = run(args);
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, "error: " + message + "\n\n" + test_usage + "\n");
    }
}

// --update rewrites what the failed cases expect, from what their parses give, and nothing
// else: names, inputs, comments, blank lines and passing cases stay byte for byte, and the
// texts a case showed are the texts it shows again.
TEST_F(Cli, TestUpdateRewritesFailedExpectationsInPlace) {
    write("sums.vorn", sums_grammar);
    const std::string original =
        "# Sums, some of them out of date.\r\n"
        "grammar: sums.vorn\r\n"
        "\r\n"
        "=== passes, laid out its own way\r\n"
        "1\r\n"
        "---\r\n"
        "(sum (term (number)) (EOI))   # kept\r\n"
        "\r\n"
        "=== a wrong tree, texts of numbers shown\r\n"
        "1 + 2\r\n"
        "---\r\n"
        "# the comment before stays\r\n"
        "(sum (term (number \"1\")))\r\n"
        "# and the one after\r\n"
        "\r\n"
        "=== was an error\r\n"
        "3\r\n"
        "---\r\n"
        "error 1:1\r\n"
        "=== not written yet\r\n"
        "+\r\n"
        "---\r\n";
    const std::string updated =
        "# Sums, some of them out of date.\r\n"
        "grammar: sums.vorn\r\n"
        "\r\n"
        "=== passes, laid out its own way\r\n"
        "1\r\n"
        "---\r\n"
        "(sum (term (number)) (EOI))   # kept\r\n"
        "\r\n"
        "=== a wrong tree, texts of numbers shown\r\n"
        "1 + 2\r\n"
        "---\r\n"
        "# the comment before stays\r\n"
        "(sum\r\n"
        "  (term\r\n"
        "    (number \"1\"))\r\n"
        "  (term\r\n"
        "    (number \"2\"))\r\n"
        "  (EOI))\r\n"
        "# and the one after\r\n"
        "\r\n"
        "=== was an error\r\n"
        "3\r\n"
        "---\r\n"
        "(sum\r\n"
        "  (term\r\n"
        "    (number \"3\"))\r\n"
        "  (EOI \"\"))\r\n"
        "=== not written yet\r\n"
        "+\r\n"
        "---\r\n"
        "error 1:1: expected '0'..'9' or \"(\"\r\n";
    write("a.vorntest", original);
    write("b.vorntest", "grammar: sums.vorn\n=== fine\n1\n---\n(sum (term (number)) (EOI))\n");
    const std::set<std::string> before = files();

    const Outcome first = run(test({"--update", "."}));
    // Rewritten cases count as updated, not as failed, so the status is 0.
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(first.err, "");
    EXPECT_EQ(first.out,
              "updated ./a.vorntest:9: a wrong tree, texts of numbers shown\n"
              "updated ./a.vorntest:16: was an error\n"
              "updated ./a.vorntest:20: not written yet\n"
              "2 passed, 0 failed, 3 updated\n");
    EXPECT_EQ(read("a.vorntest"), updated);
    EXPECT_EQ(files(), before);  // no temporary file left behind

    // A run without --update reads the rewritten file back: its four cases and the one of
    // b.vorntest pass, so what was written reads as an expectation and holds.
    const Outcome again = run(test({"."}));
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.out, "5 passed, 0 failed\n");
    const Outcome nothing_to_do = run(test({"--update", "."}));
    EXPECT_EQ(nothing_to_do.out, "5 passed, 0 failed, 0 updated\n");
    EXPECT_EQ(read("a.vorntest"), updated);
}

// What --update cannot rewrite stays a failure: a case whose rule is missing, and the cases of
// a grammar that does not check. --filter limits what it rewrites.
TEST_F(Cli, TestUpdateLeavesWhatHasNoParse) {
    write("sums.vorn", sums_grammar);
    write("bad.vorn", "a = { b }\n");
    const std::string no_rule = "grammar: sums.vorn\n=== x (rule: nope)\n1\n---\n(nope)\n";
    const std::string bad = "grammar: bad.vorn\n=== y\n1\n---\n(a)\n";
    const std::string filtered = "grammar: sums.vorn\n=== other\n1\n---\n(sum)\n";
    write("1.vorntest", no_rule);
    write("2.vorntest", bad);
    write("3.vorntest", filtered);
    // The filter takes in the case x and leaves out other, whose name has no x. The expectation
    // (sum) of that case would fail if it ran, so the unchanged 3.vorntest shows that a filtered
    // case is not rewritten either.
    const Outcome outcome = run(test({"--update", "--filter", "x", "1.vorntest", "3.vorntest"}));
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(
        outcome.out,
        "FAIL 1.vorntest:2: x\nno rule nope in the grammar\n\n0 passed, 1 failed, 0 updated\n");
    const Outcome bad_outcome = run(test({"--update", "2.vorntest"}));
    EXPECT_EQ(bad_outcome.status, 1);
    EXPECT_NE(bad_outcome.out.find("the grammar does not check"), std::string::npos);
    EXPECT_EQ(read("1.vorntest"), no_rule);
    EXPECT_EQ(read("2.vorntest"), bad);
    EXPECT_EQ(read("3.vorntest"), filtered);
}

// A symbolic link back up the tree is not followed, so the walk ends; a link to a corpus file
// is run as the file.
TEST_F(Cli, TestWalksNoDirectoryLinks) {
    write("sums.vorn", sums_grammar);
    write("d/a.vorntest", "grammar: ../sums.vorn\n=== a\n1\n---\n(sum (term (number)) (EOI))\n");
    // loop leads back to its own parent d. Followed, it would show a.vorntest again under d/loop,
    // then under d/loop/loop, and so on.
    fs::create_directory_symlink(work_ / "d", work_ / "d" / "loop");
    fs::create_symlink(work_ / "d" / "a.vorntest", work_ / "d" / "link.vorntest");
    const Outcome outcome = run(test({"d"}));
    EXPECT_EQ(outcome.status, 0);
    // a.vorntest and link.vorntest count as two runs. Spelling one path in different ways does not
    // run a file twice, as the row with ./a.vorntest has it, but a link under another name is a
    // file of its own.
    EXPECT_EQ(outcome.out, "2 passed, 0 failed\n");
}

}  // namespace
