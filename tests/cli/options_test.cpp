// How `vorn generate` reads arguments after `--`: every one is a grammar file, in command-line
// order with the `--grammar` and `--grammar-inline` options.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/generate_options.hpp"

namespace {

using vorn_cli::GrammarSource;
using Kind = GrammarSource::Kind;

// After `--` even names that begin with a dash are values, so nothing there may be read as an
// option or be left out.
TEST(GenerateOptions, ArgumentsAfterTheEndOfOptionsAreGrammarFiles) {
    struct Row {
        const char* name;
        std::vector<std::string_view> arguments;  // after `--name P --out p`
        std::vector<std::pair<Kind, std::string>> sources;
    };
    // The second `--` is a file too, as only the first one ends the options. The last row mixes
    // both kinds to show that sources keep their order on the command line, since that is the
    // order they are joined in.
    const Row rows[] = {
        {"a file", {"--", "g.vorn"}, {{Kind::File, "g.vorn"}}},
        {"an option's name as a file",
         {"--", "--grammar", "g.vorn"},
         {{Kind::File, "--grammar"}, {Kind::File, "g.vorn"}}},
        {"a second -- and a lone -", {"--", "--", "-"}, {{Kind::File, "--"}, {Kind::File, "-"}}},
        {"in order with the grammar options",
         {"--grammar", "a.vorn", "--grammar-inline", "b = { \"b\" }", "--", "c.vorn"},
         {{Kind::File, "a.vorn"}, {Kind::Inline, "b = { \"b\" }"}, {Kind::File, "c.vorn"}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The name and the output go before the row's arguments, because after a `--` they would
        // be taken for grammar files.
        std::vector<std::string_view> arguments = {"--name", "P", "--out", "p"};
        arguments.insert(arguments.end(), row.arguments.begin(), row.arguments.end());
        const vorn_cli::GenerateCommand command = vorn_cli::parse_generate_command(arguments);
        // Copied into pairs, which compare as a whole: kind, value, order and number of sources at
        // once.
        std::vector<std::pair<Kind, std::string>> sources;
        for (const GrammarSource& source : command.grammar.sources) {
            sources.emplace_back(source.kind, source.value);
        }
        EXPECT_EQ(sources, row.sources);
    }
}

}  // namespace
