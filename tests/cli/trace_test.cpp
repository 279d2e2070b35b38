// vorn parse --trace and --stats: the trace's lines and JSON objects, its rules and limit, the
// statistics, their usage errors, and the result left as it is without them.

#include "cli_fixture.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace cli_test;

// Nested rules, a silent one, a built-in and the skip, none of which the trace shows but the
// grammar's rules.
constexpr const char* list_grammar =
    "list = { SOI ~ item ~ (\",\" ~ item)* ~ EOI }\n"
    "item = { number | word }\n"
    "number = @{ ASCII_DIGIT+ }\n"
    "word = _{ ASCII_ALPHA+ }\n"
    "WHITESPACE = _{ \" \" | NEWLINE }\n";

// A rule given up and read again: `b` matches twice at 0.
constexpr const char* backtracking_grammar =
    "a = { b ~ \"x\" | c }\n"
    "c = { b ~ \"y\" }\n"
    "b = { \"bb\" }\n";

// In the fast forms, where a look at the next byte rules `number` out at `x`, so that it is not
// attempted there.
const std::string list_trace =
    "list at 1:1 \"7, x\"\n"
    "  item at 1:1 \"7, x\"\n"
    "    number at 1:1 \"7, x\"\n"
    "    number matched 1:1-1:2 \"7\"\n"
    "  item matched 1:1-1:2 \"7\"\n"
    "  item at 1:4 \"x\"\n"
    "    word at 1:4 \"x\"\n"
    "    word matched 1:4-1:5 \"x\"\n"
    "  item matched 1:4-1:5 \"x\"\n"
    "list matched 1:1-1:5 \"7, x\"\n";

// word is silent, so the second item has no child and shows its own text; a pair with children
// shows its place alone. EOI makes a pair here, although the trace has no line for it.
const std::string list_tree =
    "list 1:1-1:5\n"
    "  item 1:1-1:2\n"
    "    number 1:1-1:2 \"7\"\n"
    "  item 1:4-1:5 \"x\"\n"
    "  EOI 1:5-1:5 \"\"\n";

// The place object of the JSON output. The offset counts from 0, line and column from 1, so the
// third byte of a one-line input is json_place(2, 1, 3).
std::string json_place(int offset, int line, int column) {
    return "{\"offset\":" + std::to_string(offset) + ",\"line\":" + std::to_string(line) +
           ",\"column\":" + std::to_string(column) + "}";
}

TEST_F(Cli, TraceShowsEveryRuleAttemptBeforeTheResult) {
    write("list.vorn", list_grammar);
    write("bt.vorn", backtracking_grammar);
    write("ok.txt", "7, x");
    // WHITESPACE takes spaces and line breaks but no tab, so the item after the comma fails at
    // 1:3. The tab and the line break also show how the trace escapes texts.
    write("bad.txt", "7,\t\n");
    // These 28 digits exceed the 24 characters that the trace shows of a text before it puts the
    // dots. The place is not cut: the match ends at 1:29.
    write("long.txt", "1234567890123456789012345678");
    struct Row {
        const char* name;
        Args args;
        int status;
        std::string out;
    };
    // A trace that names rules shows them and what they call, with the depth counted from the
    // named rule: --trace=c leaves out a and the first b, and puts c at the margin with the second
    // b under it. The limit counts events, one to a line: of the 10 in list_trace, 3 are shown and
    // 7 are left out. A parse that fails in the fast forms is run again for its error, and the
    // trace shows that second run, with a note in front.
    const std::vector<Row> rows = {
        {"every attempt, then the pairs",
         {"list.vorn", "--rule", "list", "ok.txt", "--trace"},
         0,
         list_trace + list_tree},
        {"--format none leaves the trace alone",
         {"list.vorn", "--rule", "list", "ok.txt", "--trace", "--format=none"},
         0,
         list_trace},
        {"the plain forms attempt what the fast forms rule out",
         {"list.vorn", "--rule", "list", "ok.txt", "--trace=number,word", "--format=none",
          "--forms=plain"},
         0,
         "number at 1:1 \"7, x\"\n"
         "number matched 1:1-1:2 \"7\"\n"
         "number at 1:4 \"x\"\n"
         "number failed at 1:4 \"x\"\n"
         "word at 1:4 \"x\"\n"
         "word matched 1:4-1:5 \"x\"\n"},
        {"a rule that calls others brings them along",
         {"bt.vorn", "--rule", "a", "-", "--trace=c", "--format=none"},
         0,
         "c at 1:1 \"bby\"\n"
         "  b at 1:1 \"bby\"\n"
         "  b matched 1:1-1:3 \"bb\"\n"
         "c matched 1:1-1:4 \"bby\"\n"},
        {"the limit, and how many were left out",
         {"list.vorn", "--rule", "list", "ok.txt", "--trace", "--trace-limit", "3",
          "--format=none"},
         0,
         "list at 1:1 \"7, x\"\n"
         "  item at 1:1 \"7, x\"\n"
         "    number at 1:1 \"7, x\"\n"
         "note: 7 more events left out after the first 3\n"},
        {"a failed fast run: the run that made the error, escaped as the tree escapes",
         {"list.vorn", "--rule", "list", "bad.txt", "--trace=item"},
         1,
         "note: the parse ran 2 times; the trace shows the last run (detailed), whose outcome "
         "is the result\n"
         "item at 1:1 \"7,\\t\\n\"\n"
         "  number at 1:1 \"7,\\t\\n\"\n"
         "  number matched 1:1-1:2 \"7\"\n"
         "item matched 1:1-1:2 \"7\"\n"
         "item at 1:3 \"\\t\\n\"\n"
         "  number at 1:3 \"\\t\\n\"\n"
         "  number failed at 1:3 \"\\t\\n\"\n"
         "  word at 1:3 \"\\t\\n\"\n"
         "  word failed at 1:3 \"\\t\\n\"\n"
         "item failed at 1:3 \"\\t\\n\"\n"},
        {"the plain forms run once",
         {"list.vorn", "--rule", "list", "bad.txt", "--trace=word", "--forms=plain"},
         1,
         "word at 1:3 \"\\t\\n\"\n"
         "word failed at 1:3 \"\\t\\n\"\n"},
        {"long texts are cut",
         {"list.vorn", "--rule", "item", "long.txt", "--trace", "--format=none"},
         0,
         "item at 1:1 \"123456789012345678901234\"...\n"
         "  number at 1:1 \"123456789012345678901234\"...\n"
         "  number matched 1:1-1:29 \"123456789012345678901234\"...\n"
         "item matched 1:1-1:29 \"123456789012345678901234\"...\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The row that names - reads bby from standard input; the others name a file and do not
        // depend on this text.
        const Outcome outcome = run_with_input(parse(row.args), "bby");
        EXPECT_EQ(outcome.status, row.status) << outcome.err;
        EXPECT_EQ(outcome.out, row.out);
    }
}

TEST_F(Cli, TraceInJsonIsOneObjectAnEvent) {
    write("list.vorn", list_grammar);
    // The input ends after the comma, so the second item fails at offset 2, and the run that is
    // shown is the second, detailed one. The text form says so in a note in front; in JSON the
    // closing end object says it with runs and run.
    const Outcome outcome = run_with_input(
        parse({"list.vorn", "--rule", "list", "--trace=item", "--format=json"}), "7,");
    EXPECT_EQ(outcome.status, 1);
    const std::string at0 = json_place(0, 1, 1);
    const std::string at1 = json_place(1, 1, 2);
    const std::string at2 = json_place(2, 1, 3);
    // Enter and fail events carry a start, match events an end as well. The end object counts the
    // 10 events above it, itself left out, and nothing follows it because the failed parse prints
    // no pairs.
    EXPECT_EQ(outcome.out,
              "{\"event\":\"enter\",\"rule\":\"item\",\"depth\":0,\"start\":" + at0 + "}\n" +
                  "{\"event\":\"enter\",\"rule\":\"number\",\"depth\":1,\"start\":" + at0 + "}\n" +
                  "{\"event\":\"match\",\"rule\":\"number\",\"depth\":1,\"start\":" + at0 +
                  ",\"end\":" + at1 + "}\n" +
                  "{\"event\":\"match\",\"rule\":\"item\",\"depth\":0,\"start\":" + at0 +
                  ",\"end\":" + at1 + "}\n" +
                  "{\"event\":\"enter\",\"rule\":\"item\",\"depth\":0,\"start\":" + at2 + "}\n" +
                  "{\"event\":\"enter\",\"rule\":\"number\",\"depth\":1,\"start\":" + at2 + "}\n" +
                  "{\"event\":\"fail\",\"rule\":\"number\",\"depth\":1,\"start\":" + at2 + "}\n" +
                  "{\"event\":\"enter\",\"rule\":\"word\",\"depth\":1,\"start\":" + at2 + "}\n" +
                  "{\"event\":\"fail\",\"rule\":\"word\",\"depth\":1,\"start\":" + at2 + "}\n" +
                  "{\"event\":\"fail\",\"rule\":\"item\",\"depth\":0,\"start\":" + at2 + "}\n" +
                  "{\"event\":\"end\",\"runs\":2,\"run\":\"detailed\",\"events\":10,"
                  "\"omitted\":0,\"depthLimit\":null}\n");
}

// The counts belong to an exact run: number has two attempts here, one of them failed at x, where
// the trace of the fast forms shows none.
TEST_F(Cli, StatsCountTheParse) {
    write("list.vorn", list_grammar);
    write("bt.vorn", backtracking_grammar);
    write("ok.txt", "7, x");
    struct Row {
        const char* name;
        Args args;
        std::string input;
        int status;
        std::string out;
    };
    // On bby, b matches bb under a, x does not follow, and c reads the same two bytes through b
    // again: 2 attempts, 2 re-read. The pair of the b given up is not counted, which leaves a, c
    // and b. Rules with more calls come first, and the calls of the rows add up to the total: 2 +
    // 2 + 2 = 6. The list needs 34 calls; with a limit of 33 its rows give 19 + 7 + 5 + 2 = 33,
    // the parse fails and no pair is left.
    const std::vector<Row> rows = {
        {"a match given up is re-read",
         {"bt.vorn", "--rule", "a", "--stats", "--format=none"},
         "bby",
         0,
         "statistics:\n"
         "  calls: 6\n"
         "  deepest nesting: 3 rules\n"
         "  pairs: 3\n"
         "  rule  attempts  matched  failed  re-read  calls\n"
         "  b            2        2       0        2      2\n"
         "  a            1        1       0        0      2\n"
         "  c            1        1       0        0      2\n"},
        {"the costliest rules first, and how many more",
         {"list.vorn", "--rule", "list", "ok.txt", "--stats", "--stats-top=2", "--format=none"},
         "",
         0,
         "statistics:\n"
         "  calls: 34\n"
         "  deepest nesting: 3 rules\n"
         "  pairs: 5\n"
         "  rule    attempts  matched  failed  re-read  calls\n"
         "  list           1        1       0        0     20\n"
         "  number         2        1       1        0      7\n"
         "  and 2 more rules\n"},
        {"the calls are what a call limit counts: one fewer ends the parse",
         {"list.vorn", "--rule", "list", "ok.txt", "--stats", "--stats-top=0", "--call-limit", "33",
          "--format=none"},
         "",
         1,
         "statistics:\n"
         "  calls: 33 (the call limit was reached)\n"
         "  deepest nesting: 3 rules\n"
         "  pairs: 0\n"
         "  rule    attempts  matched  failed  re-read  calls\n"
         "  list           1        0       1        0     19\n"
         "  number         2        1       1        1      7\n"
         "  word           1        1       0        1      5\n"
         "  item           2        2       0        2      2\n"},
        {"and as JSON",
         {"bt.vorn", "--rule", "a", "--stats", "--stats-top", "1", "--format=json"},
         "bby",
         0,
         "[{\"rule\":\"a\",\"start\":" + json_place(0, 1, 1) + ",\"end\":" + json_place(3, 1, 4) +
             ",\"children\":[{\"rule\":\"c\",\"start\":" + json_place(0, 1, 1) +
             ",\"end\":" + json_place(3, 1, 4) +
             ",\"children\":[{\"rule\":\"b\",\"start\":" + json_place(0, 1, 1) +
             ",\"end\":" + json_place(2, 1, 3) + ",\"text\":\"bb\",\"children\":[]}]}]}]\n" +
             "{\"stats\":{\"calls\":6,\"limited\":false,\"deepest\":3,\"pairs\":3,\"rules\":[{"
             "\"rule\":\"b\",\"attempts\":2,\"matched\":2,\"failed\":0,\"reread\":2,\"calls\":"
             "2}],\"more\":2,\"depthLimited\":false}}\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Outcome outcome = run_with_input(parse(row.args), row.input);
        EXPECT_EQ(outcome.status, row.status) << outcome.err;
        EXPECT_EQ(outcome.out, row.out);
    }
}

TEST_F(Cli, TraceAndStatsLeaveTheResultAsItIs) {
    write("list.vorn", list_grammar);
    write("bt.vorn", backtracking_grammar);
    struct Input {
        const char* grammar;
        const char* rule;
        const char* text;
    };
    // Three of the inputs parse and two, 7,, and bbz, fail, so the comparison covers pairs and
    // errors alike. bbx matches a's first alternative; bbz fails in both and has b read twice.
    const Input inputs[] = {{"list.vorn", "list", "7, x ,y"},
                            {"list.vorn", "list", "7,,"},
                            {"list.vorn", "item", "x"},
                            {"bt.vorn", "a", "bbx"},
                            {"bt.vorn", "a", "bbz"}};
    for (const Input& input : inputs) {
        for (const char* format : {"--format=tree", "--format=json"}) {
            for (const char* forms : {"--forms=fast", "--forms=plain"}) {
                SCOPED_TRACE(std::string(input.text) + " " + format + " " + forms);
                const Args args = {input.grammar, "--rule", input.rule, format, forms};
                const Outcome plain = run_with_input(parse(args), input.text);
                Args traced = args;
                traced.push_back("--trace");
                Args counted = args;
                counted.push_back("--stats");
                const Outcome with_trace = run_with_input(parse(traced), input.text);
                const Outcome with_stats = run_with_input(parse(counted), input.text);
                // The trace comes before the result, the statistics after it.
                EXPECT_EQ(with_trace.status, plain.status);
                EXPECT_EQ(with_trace.err, plain.err);
                // The next check subtracts these unsigned sizes. Were the traced output the
                // shorter one, the difference would wrap round and substr would throw, so the test
                // stops here with an ordinary failure instead.
                ASSERT_GE(with_trace.out.size(), plain.out.size());
                EXPECT_EQ(with_trace.out.substr(with_trace.out.size() - plain.out.size()),
                          plain.out);
                EXPECT_EQ(with_stats.status, plain.status);
                EXPECT_EQ(with_stats.err, plain.err);
                EXPECT_EQ(with_stats.out.substr(0, plain.out.size()), plain.out);
                // Both at once: the same trace, result and statistics. The statistics run the
                // parse exactly, as the trace then shows.
                Args both = counted;
                both.push_back("--trace");
                Args exact_trace = traced;
                // A call limit makes the parse run exactly, as --stats does, and a million is far
                // more than these short inputs use, so the limit is not reached. Without it the
                // fast forms could leave out attempts that the trace with --stats shows.
                exact_trace.push_back("--call-limit=1000000");
                const Outcome with_both = run_with_input(parse(both), input.text);
                const Outcome exact = run_with_input(parse(exact_trace), input.text);
                EXPECT_EQ(with_both.status, plain.status);
                EXPECT_EQ(with_both.err, plain.err);
                // exact.out is the trace and the result together, and with_stats.out past the
                // plain result is the statistics, so the sum has the expected order: trace,
                // result, statistics.
                EXPECT_EQ(with_both.out, exact.out + with_stats.out.substr(plain.out.size()));
            }
        }
    }
}

TEST_F(Cli, TraceAndStatsUsageErrors) {
    write("list.vorn", list_grammar);
    struct Row {
        const char* name;
        Args more;
        // Status 2 is for what the command line alone shows to be wrong. A rule name can be judged
        // only against the grammar, so an unknown one is reported with status 1.
        int status;
        std::string err;
    };
    const std::vector<Row> rows = {
        {"a limit without a trace", {"--trace-limit=5"}, 2, "option --trace-limit needs --trace"},
        {"a top without statistics", {"--stats-top=5"}, 2, "option --stats-top needs --stats"},
        {"no rule names",
         {"--trace="},
         2,
         "option --trace= needs rule names (--trace=RULE,... or --trace for every rule)"},
        {"an empty rule name",
         {"--trace=item,,word"},
         2,
         "option --trace: an empty rule name in item,,word"},
        {"a limit that is not a number",
         {"--trace", "--trace-limit", "many"},
         2,
         "option --trace-limit: many is not a number of events (0 for no limit)"},
        {"a top that is not a number",
         {"--stats", "--stats-top=-1"},
         2,
         "option --stats-top: -1 is not a number of rules (0 for all)"},
        {"a rule the grammar does not have, and the one it may mean",
         {"--trace=itme"},
         1,
         "no rule itme in the grammar (rules: EOI, list, item, number, word, WHITESPACE)\n"
         "  = help: did you mean `item`?"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The common arguments make a run that would parse 7, so the added options are the one
        // cause of the error.
        Args args = {"list.vorn", "--rule", "list"};
        args.insert(args.end(), row.more.begin(), row.more.end());
        const Outcome outcome = run_with_input(parse(args), "7");
        EXPECT_EQ(outcome.status, row.status);
        // Usage errors are followed by the usage text, which is cut off here together with the
        // blank line before it. An unknown rule has no usage text: find gives npos, substr keeps
        // the whole output, and its final line break is expected too.
        EXPECT_EQ(outcome.err.substr(0, outcome.err.find("\n\nusage:")),
                  "error: " + row.err + (row.status == 1 ? "\n" : ""));
        // No trace, statistics or result is printed once the options or the rule names are
        // refused.
        EXPECT_EQ(outcome.out, "");
    }
}

}  // namespace
