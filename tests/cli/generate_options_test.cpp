/*
 * Checks how the arguments of `vorn generate` become a command structure, by calling
 * parse_generate_command directly instead of running the program. Accepted arguments are checked
 * field by field: the grammar sources in their order, the output paths and the flags. Refused ones
 * must throw, and the type of the exception matters as much as its text: UsageError for misused
 * options, vorn_base::Failure when no grammar is given. The calls share no state, so the tests can
 * run in any order.
 */
#include "cli/generate_options.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/failure.hpp"
#include "cli/usage_error.hpp"

namespace {

using vorn_cli::GrammarSource;
using vorn_cli::parse_generate_command;

TEST(GenerateOptions, ReadsEveryOption) {
    // Mixes the two ways to give a value, `--name JsonParser` and `--namespace=acme::json`, and
    // puts an inline grammar between two files to show that the three sources keep their order.
    const auto command = parse_generate_command(
        {"--name", "JsonParser", "--namespace=acme::json", "--grammar", "a.vorn",
         "--grammar-inline", "b = { \"x\" }", "--grammar=c.vorn", "--manifest-dir", "/root",
         "--out", "gen/json", "--depfile", "gen/json.d", "--no-include-grammar", "--no-views"});
    EXPECT_EQ(command.derive.name, "JsonParser");
    EXPECT_EQ(command.derive.namespace_path, "acme::json");
    // An assertion that stops the test, because the lines below index the sources.
    ASSERT_EQ(command.grammar.sources.size(), 3U);
    EXPECT_EQ(command.grammar.sources[0].kind, GrammarSource::Kind::File);
    EXPECT_EQ(command.grammar.sources[1].kind, GrammarSource::Kind::Inline);
    EXPECT_EQ(command.grammar.sources[1].value, "b = { \"x\" }");
    // The path stays as it was given: parsing does not join it to the manifest directory, which is
    // carried beside it.
    EXPECT_EQ(command.grammar.sources[2].value, "c.vorn");
    EXPECT_EQ(command.grammar.manifest_dir, std::optional<std::string>("/root"));
    // The value of --out is a stem: `gen/json` gives `gen/json.hpp` here and `gen/json.cpp` for
    // the source.
    EXPECT_EQ(command.header, "gen/json.hpp");
    EXPECT_EQ(command.source, std::optional<std::filesystem::path>("gen/json.cpp"));
    EXPECT_EQ(command.depfile, std::optional<std::filesystem::path>("gen/json.d"));
    EXPECT_FALSE(command.include_grammar);
    EXPECT_FALSE(command.views);
    EXPECT_FALSE(command.derive.header_only);
    // Views are on by default, so the false above comes from `--no-views`.
    EXPECT_TRUE(parse_generate_command({"--name", "P", "--out", "p", "a.vorn"}).views);
}

// Grammar file arguments and `-` join the grammar options in command-line order; after `--`,
// `-` is a file too.
TEST(GenerateOptions, ArgumentsAreGrammarSources) {
    // The first `-` is the standard input. The second comes after `--`, so it is a file name and
    // does not count as the standard input given twice; `-c` is likewise not taken for an option.
    const auto command = parse_generate_command(
        {"a.vorn", "--name", "P", "--grammar", "b.vorn", "-", "--out", "p", "--", "-", "-c"});
    ASSERT_EQ(command.grammar.sources.size(), 5U);
    const GrammarSource::Kind kinds[] = {GrammarSource::Kind::File, GrammarSource::Kind::File,
                                         GrammarSource::Kind::StandardInput,
                                         GrammarSource::Kind::File, GrammarSource::Kind::File};
    // Matched by index with the kinds above. The standard input has no path, so its value is
    // empty.
    const char* const values[] = {"a.vorn", "b.vorn", "", "-", "-c"};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(command.grammar.sources[i].kind, kinds[i]) << i;
        EXPECT_EQ(command.grammar.sources[i].value, values[i]) << i;
    }
}

TEST(GenerateOptions, HeaderOnlyAndExplicitFiles) {
    const auto one =
        parse_generate_command({"--name", "P", "--grammar", "g", "--out", "p", "--header-only"});
    EXPECT_EQ(one.header, "p.hpp");
    // With --header-only the source is an empty optional, not an empty path.
    EXPECT_FALSE(one.source);
    // Explicit paths are used unchanged, so extensions such as `.h` and `.cc` survive.
    const auto two = parse_generate_command(
        {"--name", "P", "--grammar", "g", "--header", "x.h", "--source", "x.cc"});
    EXPECT_EQ(two.header, "x.h");
    EXPECT_EQ(two.source, std::optional<std::filesystem::path>("x.cc"));
}

TEST(GenerateOptions, UsageErrors) {
    struct Row {
        std::vector<std::string_view> arguments;
        std::string_view message;
    };
    // Each part of a namespace is checked, so `a::int` fails on its second part and `a::` on its
    // empty one. Names of standard macros such as SIZE_MAX are refused although they are
    // well-formed identifiers. The row ending in a bare `--grammar` has no output option either,
    // yet the missing value is what gets reported.
    const Row rows[] = {
        {{"--grammar", "g", "--out", "p"}, "option --name is required"},
        {{"--name", "class", "--grammar", "g", "--out", "p"},
         "option --name: class is not a usable C++ identifier"},
        {{"--name", "9lives", "--grammar", "g", "--out", "p"},
         "option --name: 9lives is not a usable C++ identifier"},
        {{"--name", "SIZE_MAX", "--grammar", "g", "--out", "p"},
         "option --name: SIZE_MAX is not a usable C++ identifier"},
        {{"--name", "P", "--namespace", "a::INT8_MAX", "--grammar", "g", "--out", "p"},
         "option --namespace: a::INT8_MAX is not a C++ namespace name"},
        {{"--name", "P", "--namespace", "a::", "--grammar", "g", "--out", "p"},
         "option --namespace: a:: is not a C++ namespace name"},
        {{"--name", "P", "--namespace", "a::int", "--grammar", "g", "--out", "p"},
         "option --namespace: a::int is not a C++ namespace name"},
        {{"--name", "P", "--grammar"}, "option --grammar needs a value"},
        {{"--name", "P", "--grammar", "g", "--out", "p", "--frobnicate"},
         "unknown option --frobnicate"},
        {{"--name", "P", "-", "--out", "p", "-"}, "the standard input (-) given twice"},
        {{"--name", "P", "--name", "Q", "--grammar", "g", "--out", "p"},
         "option --name given twice"},
        {{"--name", "P", "--grammar", "g"}, "option --out or --header is required"},
        {{"--name", "P", "--grammar", "g", "--out", "p", "--header", "h"},
         "option --out cannot be combined with --header or --source"},
        {{"--name", "P", "--grammar", "g", "--header", "h"},
         "option --source is required with --header"},
        {{"--name", "P", "--grammar", "g", "--out", "p", "--header-only=yes"},
         "option --header-only takes no value"},
    };
    for (const Row& row : rows) {
        try {
            static_cast<void>(parse_generate_command(row.arguments));
            // Reached only when nothing was thrown; without it a row that is wrongly accepted
            // would pass unnoticed.
            ADD_FAILURE() << row.message << ": accepted";
        } catch (const vorn_cli::UsageError& e) {
            // The exception carries the bare message; the `error: ` prefix and the usage text seen
            // in the command's output are not part of it.
            EXPECT_EQ(std::string_view(e.what()), row.message);
        }
    }
}

// Without a grammar the arguments are still well formed, so the exception is not handled as a
// usage error: the command exits with 1 and prints no usage, where misuse exits with 2.
TEST(GenerateOptions, NoGrammarIsTheRunsFailure) {
    try {
        static_cast<void>(parse_generate_command({"--name", "P", "--out", "p"}));
        FAIL();
    } catch (const vorn_base::Failure& e) {
        // Compares the characters, not the pointers; the two adjacent literals form one message
        // without a line break.
        EXPECT_STREQ(e.what(),
                     "a grammar file needs to be provided with the --grammar PATH or "
                     "--grammar-inline \"GRAMMAR CONTENTS\" option");
    }
}

}  // namespace
