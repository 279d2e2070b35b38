// The trace and the statistics of interpreted parses: which attempts a trace limited to some
// rules keeps, deep lines, the limit, and how statistics count calls and re-read bytes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lower/forms.hpp"
#include "report/parse_stats.hpp"
#include "report/parse_trace.hpp"
#include "report/trace_output.hpp"
#include "vm/interpreter.hpp"
#include "vorn/settings.hpp"

namespace {

using vorn_report::ParseStats;
using vorn_report::RuleStats;
using vorn_report::StatsRecorder;
using vorn_report::TraceFormat;
using vorn_report::TraceOptions;
using vorn_report::TraceRecorder;
using vorn_vm::Interpreter;

// The text form of the trace of `input` parsed from `rule`.
std::string trace_text(const Interpreter& vm, std::string_view rule, std::string_view input,
                       TraceOptions options, TraceFormat format = TraceFormat::Text) {
    // A fresh recorder for each call keeps the events of one parse out of the next one's text. The
    // parse result is dropped, because a failed parse has a trace too. `find_rule` is dereferenced
    // unchecked, so `rule` must name a rule of the grammar.
    TraceRecorder trace(std::move(options));
    (void)vm.parse(*vm.find_rule(rule), input, trace);
    std::ostringstream out;
    vorn_report::write_trace(trace, input, format, out);
    return out.str();
}

// The parse starts at `a`, which neither row asks for, so no line mentions it and the rules shown
// start at the left margin. Indentation counts the shown callers only: the first `c` is indented
// under `b` when `b` is listed, and not when `c` stands alone.
TEST(Trace, RulesAndWhatTheyCall) {
    // The plain forms are asked for here. The tests below that leave this argument out run the
    // fast forms, which skip some attempts, so their event counts would not carry over.
    const Interpreter vm = Interpreter::from_grammar(
        "a = { b ~ c }\n"
        "b = { c ~ \"-\" }\n"
        "c = { \"c\" }\n",
        vorn_lower::Forms::Plain);
    struct Row {
        const char* name;
        std::vector<std::string_view> rules;
        std::string expected;
    };
    const std::vector<Row> rows = {
        {"a rule called from one shown is shown inside it, once",
         {"b", "c"},
         "b at 1:1 \"c-c\"\n"
         "  c at 1:1 \"c-c\"\n"
         "  c matched 1:1-1:2 \"c\"\n"
         "b matched 1:1-1:3 \"c-\"\n"
         "c at 1:3 \"c\"\n"
         "c matched 1:3-1:4 \"c\"\n"},
        {"a rule only reached from others",
         {"c"},
         "c at 1:1 \"c-c\"\n"
         "c matched 1:1-1:2 \"c\"\n"
         "c at 1:3 \"c\"\n"
         "c matched 1:3-1:4 \"c\"\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TraceOptions options;
        // The options hold rules as the interpreter knows them, not names, so each name is looked
        // up in the same `vm` that runs the parse.
        for (const std::string_view name : row.rules) {
            options.rules.push_back(*vm.find_rule(name));
        }
        EXPECT_EQ(trace_text(vm, "a", "c-c", options), row.expected);
    }
}

// Each `(` opens one more `n`, so the attempt at depth d starts at column d + 1: depth 64 at
// column 65, depth 69 at column 70. Up to depth 64 a line is indented two spaces per level. From
// 65 on the indentation stays at 130 spaces, and the depth is written in brackets instead.
TEST(Trace, DeepLinesKeepTheirIndentationAndSayTheirDepth) {
    const Interpreter vm = Interpreter::from_grammar("n = { \"(\" ~ n? ~ \")\" }\n");
    const std::string input = std::string(70, '(') + std::string(70, ')');
    // The empty rule list shows all rules, and the 0 switches the event limit off.
    const std::string text = trace_text(vm, "n", input, {{}, 0});
    const std::string indent(std::size_t{2} * 65, ' ');
    EXPECT_NE(text.find("\n" + std::string(std::size_t{2} * 64, ' ') + "n at 1:65 "),
              std::string::npos);
    EXPECT_NE(text.find("\n" + indent + "[65] n at 1:66 "), std::string::npos);
    // The innermost `n` is the 70th, at depth 69, and covers the one `()` in the middle, columns
    // 70 and 71; the end column 72 is exclusive.
    EXPECT_NE(text.find("\n" + indent + "[69] n matched 1:70-1:72 \"()\"\n"), std::string::npos);
    // No limit: every event, of 70 attempts that matched (the fast forms do not attempt the
    // innermost `n?`, before a `)`).
    EXPECT_EQ(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')), 140u);
}

// The whole parse has 8 events: two for `a` and two for each of the three `b`. With the first 2
// kept, 6 are left out, and both formats must report that number.
TEST(Trace, TheLimitCountsWhatItLeavesOut) {
    const Interpreter vm = Interpreter::from_grammar("a = { b* } b = { \"b\" }\n");
    EXPECT_EQ(trace_text(vm, "a", "bbb", {{}, 2}),
              "a at 1:1 \"bbb\"\n"
              "  b at 1:1 \"bbb\"\n"
              "note: 6 more events left out after the first 2\n");
    // JSON gives the depth and the byte offset from 0 but line and column from 1, and it closes
    // with an `end` record that carries the counts the text form puts in its note.
    EXPECT_EQ(trace_text(vm, "a", "bbb", {{}, 2}, TraceFormat::Json),
              "{\"event\":\"enter\",\"rule\":\"a\",\"depth\":0,\"start\":{\"offset\":0,\"line\":1,"
              "\"column\":1}}\n"
              "{\"event\":\"enter\",\"rule\":\"b\",\"depth\":1,\"start\":{\"offset\":0,\"line\":1,"
              "\"column\":1}}\n"
              "{\"event\":\"end\",\"runs\":1,\"run\":\"fast\",\"events\":2,\"omitted\":6,"
              "\"depthLimit\":null}\n");
}

TEST(Trace, ARunAtTheDepthLimitSaysWhereItsTraceStops) {
    // The stack budget is shared by the whole process, so the old value is kept and put back
    // before the check, where a failure cannot leave later tests with the small one.
    const std::size_t budget = vorn::stack_budget();
    vorn::set_stack_budget(std::size_t{64} << 10);
    const Interpreter vm = Interpreter::from_grammar("n = { \"(\" ~ n? ~ \")\" }\n");
    // 100000 nested levels against a budget of 65536 make sure that the depth limit is met.
    const std::string input = std::string(100000, '(') + std::string(100000, ')');
    // A limit of one event keeps the text short enough to print on failure, and shows that the
    // note appears even when nearly all events are left out.
    const std::string text = trace_text(vm, "n", input, {{}, 1});
    vorn::set_stack_budget(budget);
    // The expected text stops before the column, which depends on how much stack each level takes.
    EXPECT_NE(text.find("\nnote: the observed parse met the nesting depth limit at 1:"),
              std::string::npos)
        << text;
}

// The statistics of `input` parsed from `rule`, counted under a call limit as `vorn parse
// --stats` counts them.
ParseStats stats_of(const Interpreter& vm, std::string_view rule, std::string_view input) {
    // The call limit is process-wide as well: it is raised to the largest `std::size_t`, which the
    // small inputs here cannot reach, and put back once the parse is over.
    const std::size_t limit = vorn::call_limit();
    vorn::set_call_limit(static_cast<std::size_t>(-1));
    StatsRecorder stats(vm.rules());
    const vorn_vm::ParseResult result = vm.parse(*vm.find_rule(rule), input, stats);
    vorn::set_call_limit(limit);
    // A matched rule leaves a start and an end token, so half the token count is the number of
    // pairs; a failed parse has none and counts as 0.
    return stats.stats(result ? result->tokens().size() / 2 : 0);
}

// A rule's row as `name attempts/matched/failed reread calls`.
std::string row_of(const RuleStats& rule) {
    return std::string(vorn_vm::rule_name(rule.rule)) + " " + std::to_string(rule.attempts) + "/" +
           std::to_string(rule.matched) + "/" + std::to_string(rule.failed) + " " +
           std::to_string(rule.reread) + " " + std::to_string(rule.calls);
}

TEST(Stats, ReReadBytesAreTheMatchesTheParseWentBackOver) {
    struct Row {
        const char* name;
        const char* grammar;
        const char* input;
        std::vector<std::string> rules;  // by cost, without the calls
    };
    // In the second row `p` matches `w` on bytes 0 to 2, fails on its second `w` at `y`, and gives
    // those 2 bytes up; `q` then matches `w` there again. That makes 3 attempts, 2 matches, 1
    // failure and 2 bytes. In the last row nothing reads the bytes again, but they count because
    // the parse as a whole gave them up.
    const std::vector<Row> rows = {
        {"a lookahead reads its match again",
         "a = { &w ~ w ~ \"!\" } w = { \"abc\" }",
         "abc!",
         {"a 1/1/0 0", "w 2/2/0 3"}},
        {"a failed alternative gives up what it matched, a choice's next one reads it again",
         "a = { p ~ \"x\" | q } p = { w ~ w } q = { w ~ \"y\" } w = { \"ab\" }",
         "aby",
         {"w 3/2/1 2", "a 1/1/0 0", "p 1/0/1 0", "q 1/1/0 0"}},
        {"a match the parse keeps is not re-read",
         "a = { w ~ w } w = { \"ab\" }",
         "abab",
         {"w 2/2/0 0", "a 1/1/0 0"}},
        {"a failed parse gives up every match",
         "a = { w ~ w } w = { \"ab\" }",
         "ab",
         {"w 2/1/1 2", "a 1/0/1 0"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Interpreter vm = Interpreter::from_grammar(row.grammar, vorn_lower::Forms::Plain);
        const ParseStats stats = stats_of(vm, "a", row.input);
        std::vector<std::string> rules;
        for (const RuleStats& rule : stats.rules) {
            std::string text = row_of(rule);
            // Cutting at the last space drops the calls, so `w 2/2/0 3 17` would become `w 2/2/0
            // 3`. The calls still matter through the order of the rows, which is by cost.
            rules.push_back(text.substr(0, text.rfind(' ')));
        }
        EXPECT_EQ(rules, row.rules);
    }
}

TEST(Stats, TheRulesCallsAddUpToTheParses) {
    const Interpreter vm = Interpreter::from_grammar(
        "list = { SOI ~ item ~ (\",\" ~ item)* ~ EOI }\n"
        "item = { number | word }\n"
        "number = @{ ASCII_DIGIT+ }\n"
        "word = _{ ASCII_ALPHA+ }\n"
        "WHITESPACE = _{ \" \" }\n");
    // The second input fails: its comma has no item after it, so the repetition gives the comma
    // back and `EOI` does not match. The totals must add up for failed parses too.
    for (const std::string_view input : {"1, ab , 3", "1,", "x"}) {
        SCOPED_TRACE(input);
        const ParseStats stats = stats_of(vm, "list", input);
        std::size_t calls = 0;
        for (const RuleStats& rule : stats.rules) {
            calls += rule.calls;
        }
        // Calls made in the silent `word` or while skipping spaces must also be put down to some
        // rule, or the sum would fall short of the total.
        EXPECT_EQ(calls, stats.calls);
        EXPECT_GT(stats.calls, 0u);
        // The deepest nesting is `list`, `item`, then `number` or `word`; a silent rule counts as
        // a level like any other.
        EXPECT_EQ(stats.deepest, 3u);
        // Costliest first.
        for (std::size_t i = 1; i < stats.rules.size(); ++i) {
            EXPECT_GE(stats.rules[i - 1].calls, stats.rules[i].calls);
        }
    }
}

}  // namespace
