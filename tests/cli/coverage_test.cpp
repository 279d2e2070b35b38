// Grammar coverage through the command: `vorn parse --coverage` and `vorn test --coverage`,
// the text report and the LCOV file on a small fixture, the options' misuse, and, on the
// example grammars' corpora, that the rules coverage finds matched are those a trace of the
// same parses shows succeeding.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "cli/corpus_run.hpp"
#include "cli_fixture.hpp"
#include "meta/coverage_items.hpp"
#include "vm/interpreter.hpp"
#include "vm/observer.hpp"

namespace {

using namespace cli_test;

// Two lines, so that the LCOV file has a record per line: a rule whose alternatives are
// partly matched, and one with an optional and a repetition.
constexpr const char* fixture_grammar =
    "list = { SOI ~ item ~ (\",\" ~ item)* ~ EOI }\n"
    "item = { \"a\" | \"b\" ~ \"!\"? | \"c\" }\n";

TEST_F(Cli, ParseReportsCoverageAfterTheResult) {
    write("g.vorn", fixture_grammar);
    write("in.txt", "a,b");
    const Outcome outcome =
        run(parse({"g.vorn", "--rule", "list", "in.txt", "--format", "none", "--coverage"}));
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err,
              "never matched:\n"
              "  g.vorn:2:22: optional in item: \"!\"?\n"
              "  g.vorn:2:29: alternative in item: \"c\"\n"
              "coverage:\n"
              "  rules               2/2  100.0%\n"
              "  alternatives        2/3   66.7%\n"
              "  optionals           0/1    0.0%\n"
              "  repetitions         1/1  100.0%\n"
              "  total               5/7   71.4%\n");
}

TEST_F(Cli, ParseReportsCoverageOfAFailedParseToo) {
    write("g.vorn", fixture_grammar);
    write("in.txt", "c,");
    const Outcome outcome =
        run(parse({"g.vorn", "--rule", "list", "in.txt", "--brief", "--coverage"}));
    EXPECT_EQ(outcome.status, 1);
    // The error first; the repetition's try that met the bad item did not match.
    EXPECT_EQ(outcome.err.rfind(" --> in.txt:1:3\n", 0), 0u) << outcome.err;
    EXPECT_NE(outcome.err.find("never matched:\n"
                               "  g.vorn:1:1: rule: list\n"
                               "  g.vorn:1:23: repetition in list: (\",\" ~ item)*\n"),
              std::string::npos)
        << outcome.err;
    EXPECT_NE(outcome.err.find("  total               2/7   28.6%\n"), std::string::npos)
        << outcome.err;
}

TEST_F(Cli, ParseWritesAnLcovFileOverTheGrammar) {
    write("g.vorn", fixture_grammar);
    write("in.txt", "a,b");
    const Outcome outcome =
        run(parse({"g.vorn", "--rule", "list", "in.txt", "--format", "none", "--coverage",
                   "--coverage-format", "lcov", "--coverage-output", "out/g.lcov"}));
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(read("out/g.lcov"),
              "TN:\n"
              "SF:g.vorn\n"
              "BRDA:2,2,0,1\n"
              "BRDA:2,2,1,1\n"
              "BRDA:2,2,2,0\n"
              "BRF:3\n"
              "BRH:2\n"
              "DA:1,1\n"
              "DA:2,0\n"
              "LF:2\n"
              "LH:1\n"
              "end_of_record\n");
    EXPECT_EQ(outcome.err.rfind("coverage:\n", 0), 0u) << outcome.err;
    EXPECT_NE(outcome.err.find("LCOV written to out/g.lcov\n"), std::string::npos);
}

TEST_F(Cli, LcovNamesEachSourceOfAJoinedGrammar) {
    write("a.vorn", "list = { SOI ~ item ~ EOI }\n");
    write("b.vorn", "item = { \"a\"\n  | \"b\" }\n");
    write("in.txt", "b");
    const Outcome outcome = run(parse({"a.vorn", "b.vorn", "--rule", "list", "in.txt", "--format",
                                       "none", "--coverage", "--coverage-format=lcov"}));
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(read("vorn.lcov"),
              "TN:\nSF:a.vorn\nBRF:0\nBRH:0\nDA:1,1\nLF:1\nLH:1\nend_of_record\n"
              "TN:\nSF:b.vorn\nBRDA:1,2,0,0\nBRDA:2,2,1,1\nBRF:2\nBRH:1\nDA:1,0\nDA:2,1\n"
              "LF:2\nLH:1\nend_of_record\n");
}

TEST_F(Cli, TestReportsCoverageOverAllCases) {
    write("g.vorn", fixture_grammar);
    write("c.vorntest",
          "grammar: g.vorn\n\n=== one\na\n---\n(list (item) (EOI))\n\n"
          "=== two\nc,b!\n---\n(list (item) (item) (EOI))\n");
    const Outcome outcome = run(test({"c.vorntest", "--coverage"}));
    EXPECT_EQ(outcome.status, 0) << outcome.out << outcome.err;
    EXPECT_EQ(outcome.out,
              "2 passed, 0 failed\n"
              "coverage:\n"
              "  rules               2/2  100.0%\n"
              "  alternatives        3/3  100.0%\n"
              "  optionals           1/1  100.0%\n"
              "  repetitions         1/1  100.0%\n"
              "  total               7/7  100.0%\n");
}

TEST_F(Cli, CoverageOptionsNeedCoverage) {
    write("g.vorn", fixture_grammar);
    struct Row {
        Args args;
        std::string message;
    };
    const Row rows[] = {
        {parse({"g.vorn", "--rule", "list", "--coverage-format", "lcov"}),
         "--coverage-format and --coverage-output need --coverage"},
        {test({".", "--coverage-output", "x.lcov"}),
         "--coverage-format and --coverage-output need --coverage"},
        {parse({"g.vorn", "--rule", "list", "--coverage", "--coverage-format", "html"}),
         "unknown --coverage-format html (text or lcov)"},
        {parse({"g.vorn", "--rule", "list", "--coverage", "--coverage-output=vorn.lcov",
                "--coverage-output", "b.lcov"}),
         "option --coverage-output given twice"},
        {test({".", "--coverage", "--coverage-output", ""}),
         "option --coverage-output needs a file name"},
    };
    for (const Row& row : rows) {
        const Outcome outcome = run(row.args);
        EXPECT_EQ(outcome.status, 2) << row.message;
        EXPECT_NE(outcome.err.find(row.message), std::string::npos) << outcome.err;
    }
}

// The rules a trace shows succeeding, over every run of every parse.
class Successes final : public vorn_vm::Observer {
  public:
    void rule_succeeded(vorn_vm::Place place, std::size_t, std::size_t) override {
        rules.emplace(vorn_vm::rule_name(place.rule));
    }
    std::set<std::string> rules;
};

// Every example corpus, run with coverage and traced alike: the rules coverage marks matched
// are those the trace shows succeeding. Both run the plain forms: the fast forms fold some
// calls into loops over bytes (`char*` in JSON's `contents`), which a trace then never sees. The
// trace leaves out what the implicit skip runs
// (`WHITESPACE`, `COMMENT`, and what they call) and coverage counts it, so those are compared
// apart: coverage may only add the skip's rules.
TEST(CoverageAgainstTrace, MatchedRulesAreTheRulesTheTraceShowsSucceeding) {
    for (const char* example : {"calculator", "json", "raw_strings"}) {
        SCOPED_TRACE(example);
        const std::string dir = std::string(VORN_SOURCE_DIR) + "/examples/" + example + "/corpus";
        Successes traced;
        std::optional<std::vector<vorn_meta::CoverageItem>> items;
        std::optional<vorn_vm::Interpreter> covered;
        std::optional<vorn_vm::Interpreter> plain;  // traced in the forms coverage runs
        vorn_cli::CorpusRunner runner({}, [&](const vorn_cli::CorpusGrammar& grammar,
                                              vorn_vm::Rule rule, std::string_view input) {
            if (!covered) {
                items = vorn_meta::coverage_items(grammar.checked.positioned_rules);
                covered.emplace(grammar.checked.rules, grammar.checked.used_builtins, *items);
                plain.emplace(grammar.checked.rules, grammar.checked.used_builtins,
                              vorn_lower::Forms::Plain);
            }
            const vorn_vm::ParseResult with =
                covered->parse(*covered->find_rule(vorn_vm::rule_name(rule)), input);
            const vorn_vm::ParseResult observed =
                plain->parse(*plain->find_rule(vorn_vm::rule_name(rule)), input, traced);
            EXPECT_EQ(static_cast<bool>(with), static_cast<bool>(observed));
            return grammar.interpreter->parse(rule, input);
        });
        std::size_t cases = 0;
        for (const vorn_cli::CorpusPath& path : vorn_cli::find_corpus_files({dir})) {
            ASSERT_FALSE(path.error) << *path.error;
            const vorn_cli::FileResult file = runner.run_file(path.path);
            ASSERT_FALSE(file.error) << *file.error;
            cases += file.cases.size();
        }
        ASSERT_GT(cases, 0u);
        ASSERT_TRUE(covered);
        const std::vector<std::uint8_t> found = covered->coverage();
        std::set<std::string> matched;
        for (std::size_t i = 0; i < items->size(); ++i) {
            const vorn_meta::CoverageItem& item = (*items)[i];
            if (item.kind == vorn_meta::CoverageKind::Rule &&
                found[i] == vorn_vm::coverage_matched) {
                matched.insert(item.rule);
            }
        }
        std::set<std::string> skip_only;
        for (const std::string& rule : matched) {
            if (traced.rules.count(rule) == 0) {
                skip_only.insert(rule);
            }
        }
        for (const std::string& rule : skip_only) {
            EXPECT_TRUE(rule == "WHITESPACE" || rule == "COMMENT") << rule;
            matched.erase(rule);
        }
        EXPECT_EQ(matched, traced.rules);
    }
}

}  // namespace
