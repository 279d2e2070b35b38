// vorn --help, vorn COMMAND --help, vorn help and vorn --version.

#include "cli_fixture.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using namespace cli_test;

// Runs each way of asking for help and checks the start of the output, the usages and the options
// it lists. Help must succeed, print nothing on standard error and create no files.
TEST_F(Cli, HelpAndVersion) {
    // The space after "--grammar " and "--header " keeps them from being found in --grammar-inline
    // and --header-only, so each needs a line of its own in the help.
    const Args generate_options = {
        "--name",     "--namespace", "--grammar ", "--grammar-inline", "--manifest-dir",
        "--out",      "--header ",   "--source",   "--header-only",    "--no-include-grammar",
        "--no-views", "--depfile"};
    const Args check_options = {"GRAMMAR",        "--grammar ",       "--grammar-inline",
                                "--manifest-dir", "--show-optimized", "--shape"};
    const Args parse_options = {"GRAMMAR",          "INPUT",          "--grammar ",
                                "--grammar-inline", "--manifest-dir", "--rule",
                                "--format",         "--detail",       "--brief"};
    const Args fmt_options = {"GRAMMAR", "--check"};
    const Args test_options = {"PATH",           "--grammar ", "--grammar-inline",
                               "--manifest-dir", "--filter",   "--update"};
    // The general help has to list the options of all five commands. Options shared by several
    // commands appear here more than once, which only repeats a search.
    Args all_options = generate_options;
    all_options.insert(all_options.end(), check_options.begin(), check_options.end());
    all_options.insert(all_options.end(), parse_options.begin(), parse_options.end());
    all_options.insert(all_options.end(), fmt_options.begin(), fmt_options.end());
    all_options.insert(all_options.end(), test_options.begin(), test_options.end());
    struct Row {
        const char* name;
        Args args;
        std::string out;  // the expected stdout, or a prefix of it when `contains` is not empty
        Args contains;    // what the output holds: usages, and options at a line's start
    };
    const std::string title = "vorn: a PEG parser generator for C++\n";
    // The line break after a usage makes sure that it ends its line in the output and isn't just
    // the start of a longer one.
    const Args all_usages = {std::string(usage) + "\n",       std::string(check_usage) + "\n",
                             std::string(parse_usage) + "\n", std::string(fmt_usage) + "\n",
                             std::string(test_usage) + "\n",  std::string(overview_usage)};
    const std::vector<Row> rows = {
        {"--help", {"--help"}, title, all_usages},
        {"-h", {"-h"}, title, all_usages},
        {"generate --help", {"generate", "--help"}, std::string(usage) + "\n\n", {}},
        {"check --help", {"check", "--help"}, std::string(check_usage) + "\n\n", {}},
        {"parse -h", {"parse", "-h"}, std::string(parse_usage) + "\n\n", {}},
        {"fmt --help", {"fmt", "--help"}, std::string(fmt_usage) + "\n\n", {}},
        {"test --help", {"test", "--help"}, std::string(test_usage) + "\n\n", {}},
        {"--version", {"--version"}, "vorn 0.1.0\n", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Outcome outcome = run(row.args);
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.err, "");
        // Wrapping the literal in std::string compares the characters; two const char* values
        // would compare as addresses.
        if (row.name == std::string("--version")) {
            EXPECT_EQ(outcome.out, row.out);
        } else {
            // An output shorter than the expected prefix makes substr return what there is, so the
            // row fails with a readable difference.
            EXPECT_EQ(outcome.out.substr(0, row.out.size()), row.out);
        }
        for (const std::string& text : row.contains) {
            EXPECT_NE(outcome.out.find(text), std::string::npos) << text;
        }
        // A single argument means the general help. Otherwise the first argument selects the list,
        // and parse is the fallback: a row for a new command needs a branch here, or it is checked
        // against parse's options. The --version row also gets all_options, but the check below
        // skips it.
        const Args& options = row.args.size() == 1        ? all_options
                              : row.args[0] == "generate" ? generate_options
                              : row.args[0] == "check"    ? check_options
                              : row.args[0] == "fmt"      ? fmt_options
                              : row.args[0] == "test"     ? test_options
                                                          : parse_options;
        if (row.name != std::string("--version")) {
            for (const std::string& option : options) {
                // An option counts only at the start of a line, indented by two spaces, so a
                // mention within a description isn't enough.
                EXPECT_NE(outcome.out.find("\n  " + option), std::string::npos) << option;
            }
        }
        EXPECT_EQ(take_new({}), std::set<std::string>{});
    }
}

// Compares vorn help with the matching help options by running both commands, so no help text is
// repeated here. It then checks the shape of each command's help, and last the errors for wrong
// arguments.
TEST_F(Cli, HelpCommandShowsWhatHelpOptionsShow) {
    struct Row {
        const char* name;
        Args args;
        Args same_as;  // the command whose output `args` gives too
    };
    const std::vector<Row> rows = {
        {"help", {"help"}, {"--help"}},
        {"help --help", {"help", "--help"}, {"--help"}},
        {"help generate", {"help", "generate"}, {"generate", "--help"}},
        {"help check", {"help", "check"}, {"check", "--help"}},
        {"help parse", {"help", "parse"}, {"parse", "-h"}},
        {"help fmt", {"help", "fmt"}, {"fmt", "--help"}},
        {"help test", {"help", "test"}, {"test", "--help"}},
        {"help lsp", {"help", "lsp"}, {"lsp", "--help"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Outcome outcome = run(row.args);
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.err, "");
        EXPECT_EQ(outcome.out, run(row.same_as).out);
        // Every command's help says what it does and what its exit status means.
        if (row.args.size() == 2 && row.args[1] != "--help") {
            // The usage ends at the first blank line; what comes after it should be the
            // description.
            const std::size_t after_usage = outcome.out.find("\n\n") + 2;
            // Two spaces at this point would mean that an indented list, such as the options,
            // follows the usage directly. The comparison gives 0 in that case.
            EXPECT_NE(outcome.out.compare(after_usage, 2, "  "), 0) << "no description";
            // The exit status needs a paragraph of its own, starting with what 0 means.
            EXPECT_NE(outcome.out.find("\n\nExit status: 0 "), std::string::npos);
        }
    }
    // help takes at most one command name, so in "help parse check" the second name is the
    // unexpected one.
    const std::vector<std::pair<Args, std::string>> errors = {
        {{"help", "frobnicate"}, "unknown command frobnicate"},
        {{"help", "parse", "check"}, "unexpected argument check"},
        {{"lsp", "--tcp"}, "unexpected argument --tcp"},
    };
    for (const auto& [args, message] : errors) {
        SCOPED_TRACE(message);
        const Outcome outcome = run(args);
        // Wrong arguments give status 2 and leave standard output empty; the message and usage go
        // to standard error.
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.out, "");
        // An error within a command shows that command's usage, while errors of help itself show
        // the overview of all commands.
        const char* shown_usage = args[0] == "lsp" ? "usage: vorn lsp [--stdio]" : overview_usage;
        EXPECT_EQ(outcome.err, "error: " + message + "\n\n" + shown_usage + "\n");
    }
}

}  // namespace
