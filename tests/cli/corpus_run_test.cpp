// The corpus runner as another tool drives it: every case's parse goes through the parser it
// is given, each grammar is loaded once for the whole run, and its results are values.

#include "cli/corpus_run.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Gives each test a directory of its own holding a small grammar, in which the tests write corpus
// files and run them through a CorpusRunner. The runner reads a file, finds its grammar, hands
// each chosen case to a parse function and returns the outcome as a FileResult. One runner serves
// several files, and the grammars it has loaded stay in it, so the addresses noted during parses
// can be compared afterwards.
class CorpusRun : public ::testing::Test {
  protected:
    void SetUp() override {
        // The test's name in the path keeps different tests apart when they run at the same time.
        root_ = fs::temp_directory_path() /
                ("vorn-corpus-run-" +
                 std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run may have left, since TearDown would not have been
        // reached.
        fs::remove_all(root_);
        fs::create_directories(root_);
        write("ab.vorn", "a = { \"a\" ~ b? }\nb = { \"b\" }\n");
    }
    void TearDown() override { fs::remove_all(root_); }

    void write(const std::string& name, const std::string& text) const {
        // Binary mode keeps line breaks as given. The temporary stream closes at the end of the
        // statement, so the file is complete before a runner opens it.
        std::ofstream(root_ / name, std::ios::binary) << text;
    }
    [[nodiscard]] std::string path(const std::string& name) const {
        return (root_ / name).string();
    }

    fs::path root_;
};

TEST_F(CorpusRun, EveryParseGoesThroughTheParserGiven) {
    write("1.vorntest",
          "grammar: ab.vorn\n=== a\na\n---\n(a)\n=== ab\nab\n---\n(a (b))\n"
          "=== b alone (rule: b)\nb\n---\n(b)\n=== skipped\nx\n---\n(a)\n");
    write("2.vorntest", "grammar: ab.vorn\n=== a again\na\n---\nerror 1:1\n");
    std::vector<std::pair<std::string, std::string>> parses;  // rule and input
    std::vector<const vorn_cli::CorpusGrammar*> grammars;
    // The option "a" picks cases by name: a, ab, b alone and a again have an a in their names and
    // run, while skipped has none and leaves neither a parse nor a result.
    vorn_cli::CorpusRunner runner(
        {{}, std::string("a")},
        [&](const vorn_cli::CorpusGrammar& grammar, vorn_vm::Rule rule, std::string_view input) {
            // The pair makes strings of its own, so the record does not depend on how long the
            // input's view stays valid.
            parses.emplace_back(vorn_vm::rule_name(rule), input);
            grammars.push_back(&grammar);
            return grammar.interpreter->parse(rule, input);
        });
    const vorn_cli::FileResult first = runner.run_file(path("1.vorntest"));
    const vorn_cli::FileResult second = runner.run_file(path("2.vorntest"));
    // Neither file has a rule: line, so the parses start at a, except for the case that names b
    // itself.
    EXPECT_EQ(parses, (std::vector<std::pair<std::string, std::string>>{
                          {"a", "a"}, {"a", "ab"}, {"b", "b"}, {"a", "a"}}));
    ASSERT_EQ(first.cases.size(), 3U);
    EXPECT_TRUE(first.cases[0].passed && first.cases[1].passed && first.cases[2].passed);
    EXPECT_EQ(first.cases[2].index, 2U);
    ASSERT_EQ(second.cases.size(), 1U);
    // The case expects an error at 1:1, but its input parses, so it fails and the tree found is
    // kept as the actual result.
    EXPECT_FALSE(second.cases[0].passed);
    // One grammar, loaded once, kept for the run.
    EXPECT_EQ(runner.grammars().size(), 1U);
    for (const vorn_cli::CorpusGrammar* grammar : grammars) {
        EXPECT_EQ(grammar, &runner.grammars().begin()->second);
    }
    EXPECT_EQ(first.grammar, second.grammar);
    // What the parse gave outlives the parse: every leaf's text, the error's message.
    const vorn_cli::Expectation& actual = *second.cases[0].actual;
    ASSERT_EQ(actual.kind, vorn_cli::Expectation::Kind::Tree);
    EXPECT_EQ(actual.tree.pairs.at(0).text, "a");
}

TEST_F(CorpusRun, TheCommandLineGrammarServesFilesNamingNone) {
    write("plain.vorntest", "=== x\nx\n---\n(x)\n");
    vorn_cli::CorpusRunOptions options;
    // The corpus file has no grammar: line, so its rule x can only come from this inline source.
    // No parse function is given here either, which leaves the parsing to the runner.
    options.grammar.sources.push_back({vorn_cli::GrammarSource::Kind::Inline, "x = { \"x\" }\n"});
    vorn_cli::CorpusRunner runner(options);
    const vorn_cli::FileResult file = runner.run_file(path("plain.vorntest"));
    EXPECT_EQ(file.error, std::nullopt);
    ASSERT_EQ(file.cases.size(), 1U);
    EXPECT_TRUE(file.cases[0].passed);
}

}  // namespace
