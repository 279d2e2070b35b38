// vorn check: sound and bad grammars, the optimized rules, usage errors.

#include "cli_fixture.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace cli_test;

// The rows name their grammar sources in different ways, alone or joined; a sound grammar leaves
// both output streams empty.
TEST_F(Cli, CheckAcceptsASoundGrammarSilently) {
    write("a.vorn", "a = { \"a\" }\n");
    // Two rows reach this file: one by its path from the working directory, the other as b.vorn
    // with --manifest-dir=m, which finds it in the src directory under m.
    write("m/src/b.vorn", "b = { \"b\" }\n");
    struct Row {
        const char* name;
        Args args;
    };
    const std::vector<Row> rows = {
        {"a file as an argument", check({"a.vorn"})},
        {"--grammar", check({"--grammar", "a.vorn"})},
        {"--grammar-inline", check({"--grammar-inline", grammar})},
        {"arguments and options joined in order",
         check({"a.vorn", "--grammar-inline", "c = { a ~ b }", "--grammar", "m/src/b.vorn"})},
        {"arguments resolve against the manifest directory",
         check({"b.vorn", "--manifest-dir=m", "--grammar-inline", "c = { b }"})},
        {"a file after --", check({"--", "a.vorn"})},
        {"the standard input as -", check({"-", "--grammar-inline", "c = { a }"})},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Every row gets the same standard input, but it matters only to the row with -, where it
        // defines the rule a that the inline c = { a } refers to.
        const Outcome outcome = run_with_input(row.args, "a = { \"a\" }\n");
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, "");
    }
}

// Positions count from 1 within the source at fault: in c = { a ~ b } the undefined b is the 11th
// character, and a.vorn before it does not shift the line. Inline texts are numbered apart from
// files, so that second source is still inline 1.
TEST_F(Cli, CheckRejectsABadGrammarWithItsMessage) {
    write("a.vorn", "a = { \"a\" }\n");
    struct Row {
        const char* name;
        Args args;
        std::string message;
    };
    const std::vector<Row> rows = {
        {"syntax error", check({"--grammar-inline", "a = { b ~ }"}),
         "error parsing\n"
         " --> <inline 1>:1:11\n"
         "  |\n"
         "1 | a = { b ~ }\n"
         "  |           ^---\n"
         "  |\n"
         "  = expected term"},
        {"undefined rule, placed in its own source",
         check({"a.vorn", "--grammar-inline", "c = { a ~ b }"}),
         "grammar error\n"
         "\n"
         " --> <inline 1>:1:11\n"
         "  |\n"
         "1 | c = { a ~ b }\n"
         "  |           ^\n"
         "  |\n"
         "  = rule b is undefined"},
        {"missing file", check({"x.vorn"}),
         "error opening \"x.vorn\": No such file or directory\n --> x.vorn"},
        {"an error on the standard input, named after it", check({"-"}),
         "grammar error\n"
         "\n"
         " --> <stdin>:1:7\n"
         "  |\n"
         "1 | a = { b }\n"
         "  |       ^\n"
         "  |\n"
         "  = rule b is undefined"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Meant for the row with - alone: its undefined b stands at column 7.
        const Outcome outcome = run_with_input(row.args, "a = { b }\n");
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.out, "");
        // The rows leave out the prefix and the final line break, which all these failures share.
        EXPECT_EQ(outcome.err, "error: " + row.message + "\n");
    }
}

// The rules print in their rewritten form: a repetition with + becomes one copy followed by a
// starred copy, and 'a'..'z'{2} becomes the range twice in sequence. The modifiers _, $, @ and !
// and the string escapes come back as written, and the rules keep their order.
TEST_F(Cli, CheckShowsTheOptimizedRules) {
    write("kinds.vorn",
          "top = { SOI ~ (silent | atomic)+ ~ EOI }\n"
          "silent = _{ \"s\" ~ compound }\n"
          "compound = ${ \"c\" ~ !\"d\" ~ non_atomic? }\n"
          "atomic = @{ 'a'..'z'{2} }\n"
          "non_atomic = !{ ^\"n\" ~ (\"\\\"\" | \"\\t\") }\n"
          "WHITESPACE = _{ \" \" }\n");
    const Outcome outcome = run(check({"kinds.vorn", "--show-optimized"}));
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.out,
              "top = { SOI ~ ((silent | atomic) ~ (silent | atomic)*) ~ EOI }\n"
              "silent = _{ \"s\" ~ compound }\n"
              "compound = ${ \"c\" ~ !\"d\" ~ non_atomic? }\n"
              "atomic = @{ 'a'..'z' ~ 'a'..'z' }\n"
              "non_atomic = !{ ^\"n\" ~ (\"\\\"\" | \"\\t\") }\n"
              "WHITESPACE = _{ \" \" }\n");
}

// A wrong command line exits with 2, a bad grammar with 1. --shape may stand without a value, so
// --shape followed by --shape=json counts as given twice, while --shape= is an empty format name,
// which leaves two spaces in its message.
TEST_F(Cli, CheckUsageErrorsExitTwoWithTheMessageAndItsUsage) {
    struct Row {
        const char* name;
        Args args;
        std::string message;
    };
    const std::vector<Row> rows = {
        {"no grammar", check({}),
         "a grammar is required: a file, --grammar PATH or --grammar-inline TEXT"},
        {"only a flag", check({"--show-optimized"}),
         "a grammar is required: a file, --grammar PATH or --grammar-inline TEXT"},
        {"unknown option", check({"--grammar-inline", grammar, "--rule", "a"}),
         "unknown option --rule"},
        {"flag with a value", check({"--grammar-inline", grammar, "--show-optimized=yes"}),
         "option --show-optimized takes no value"},
        {"flag given twice",
         check({"--grammar-inline", grammar, "--show-optimized", "--show-optimized"}),
         "option --show-optimized given twice"},
        {"option without value", check({"--grammar-inline"}),
         "option --grammar-inline needs a value"},
        {"--manifest-dir given twice",
         check({"--grammar-inline", grammar, "--manifest-dir", ".", "--manifest-dir=."}),
         "option --manifest-dir given twice"},
        {"unknown --shape format", check({"--grammar-inline", grammar, "--shape=xml"}),
         "option --shape: unknown format xml (text or json)"},
        {"an empty --shape format", check({"--grammar-inline", grammar, "--shape="}),
         "option --shape: unknown format  (text or json)"},
        {"--shape given twice", check({"--grammar-inline", grammar, "--shape", "--shape=json"}),
         "option --shape given twice"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Outcome outcome = run(row.args);
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.out, "");
        // The whole of standard error is compared: the message, a blank line, then the usage of
        // this command alone.
        EXPECT_EQ(outcome.err, "error: " + row.message + "\n\n" + check_usage + "\n");
    }
}

}  // namespace
