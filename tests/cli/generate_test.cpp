// vorn generate: its usage errors, run failures, the files it writes, dependency files,
// where grammar files are found and what the output depends on.

#include "cli_fixture.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace cli_test;

TEST_F(Cli, UsageErrorsExitTwoWithTheMessageAndTheUsage) {
    struct Row {
        const char* name;
        Args args;
        std::string message;
        const char* usage_text = usage;  // the usage printed after the message
    };
    const auto named = [](Args more) {
        Args args = {"--name", "P", "--grammar-inline", grammar};
        args.insert(args.end(), more.begin(), more.end());
        return generate(args);
    };
    const auto with_name = [](std::string name, Args more = {"--out", "o"}) {
        Args args = {"--name", std::move(name), "--grammar-inline", grammar};
        args.insert(args.end(), more.begin(), more.end());
        return generate(args);
    };
    const std::string bad_name = " is not a usable C++ identifier";
    const std::string bad_namespace = " is not a C++ namespace name";
    const std::vector<Row> rows = {
        {"no arguments", {}, "a command is required", overview_usage},
        {"unknown command", {"frobnicate"}, "unknown command frobnicate", overview_usage},
        {"a command's name as an option",
         {"--generate"},
         "unknown command --generate",
         overview_usage},
        {"unknown option", named({"--out", "o", "--colour"}), "unknown option --colour"},
        {"standard input twice", named({"--out", "o", "-", "-"}),
         "the standard input (-) given twice"},
        {"option without value", generate({"--grammar-inline", grammar, "--out", "o", "--name"}),
         "option --name needs a value"},
        {"--grammar without value", generate({"--name", "P", "--out", "o", "--grammar"}),
         "option --grammar needs a value"},
        {"empty --out", named({"--out="}), "option --out needs a value"},
        {"empty --header", named({"--header", "", "--header-only"}),
         "option --header needs a value"},
        {"flag with a value", named({"--out", "o", "--header-only=yes"}),
         "option --header-only takes no value"},
        {"repeated option", named({"--out", "o", "--name", "Q"}), "option --name given twice"},
        {"missing --name", generate({"--grammar-inline", grammar, "--out", "o"}),
         "option --name is required"},
        {"no options at all", generate({}), "option --name is required"},
        {"keyword name", with_name("class"), "option --name: class" + bad_name},
        {"name of a common macro", with_name("errno"), "option --name: errno" + bad_name},
        {"name the emitted code declares", with_name("Rule"), "option --name: Rule" + bad_name},
        {"name starting with a digit", with_name("9lives"), "option --name: 9lives" + bad_name},
        {"name with a hyphen", with_name("my-parser"), "option --name: my-parser" + bad_name},
        {"name with __", with_name("my__parser"), "option --name: my__parser" + bad_name},
        {"name _ and a capital", with_name("_Parser"), "option --name: _Parser" + bad_name},
        {"empty name", with_name(""), "option --name: " + bad_name},
        {"name of a member of the parser type", with_name("parse"),
         "option --name: parse clashes with a name the generated code uses"},
        {"name of a member type of the parser type", with_name("rule_type"),
         "option --name: rule_type clashes with a name the generated code uses"},
        {"name of the views' entry in the parser type", with_name("parse_view"),
         "option --name: parse_view clashes with a name the generated code uses"},
        {"name of the views' namespace beside the parser type", with_name("views"),
         "option --name: views clashes with a name the generated code uses"},
        {"name of the views' trait beside the parser type", with_name("view_of"),
         "option --name: view_of clashes with a name the generated code uses"},
        {"name std in the global namespace", with_name("std"),
         "option --name: std clashes with a name the generated code uses"},
        {"name vorn in the global namespace", with_name("vorn"),
         "option --name: vorn clashes with a name the generated code uses"},
        {"namespace ending in ::", named({"--out", "o", "--namespace", "acme::"}),
         "option --namespace: acme::" + bad_namespace},
        {"namespace starting with ::", named({"--out", "o", "--namespace", "::acme"}),
         "option --namespace: ::acme" + bad_namespace},
        {"namespace with a keyword", named({"--out", "o", "--namespace", "acme::int"}),
         "option --namespace: acme::int" + bad_namespace},
        {"namespace with one colon", named({"--out", "o", "--namespace", "acme:json"}),
         "option --namespace: acme:json" + bad_namespace},
        {"--out with --header", named({"--out", "o", "--header", "p.hpp"}),
         "option --out cannot be combined with --header or --source"},
        {"--out with --source", named({"--out", "o", "--source", "p.cpp"}),
         "option --out cannot be combined with --header or --source"},
        {"--header without --source", named({"--header", "p.hpp"}),
         "option --source is required with --header"},
        {"--source with --header-only",
         named({"--header", "p.hpp", "--source", "p.cpp", "--header-only"}),
         "option --source cannot be combined with --header-only"},
        {"no output option", named({}), "option --out or --header is required"},
        {"source and header at one path", named({"--header", "p.hpp", "--source", "./p.hpp"}),
         "option --source names the same file as --header"},
        {"depfile at the header's path", named({"--out", "o", "--depfile", "o.hpp"}),
         "option --depfile names the same file as --out"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Outcome outcome = run(row.args);
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, "error: " + row.message + "\n\n" + row.usage_text + "\n");
        EXPECT_EQ(take_new({}), std::set<std::string>{});
    }
}

TEST_F(Cli, RunFailuresExitOneWithOneMessageAndWriteNothing) {
    write("good.vorn", "b = { \"b\" }\n");
    write("bad.vorn", "a = { \"\xFF\" }");
    write("surrogate.vorn", "a = { \"\xED\xA0\x80\" }");
    write("dir/inside.vorn", grammar);
    // The first file ends inside a line comment with no line break: the comment ends with the
    // file, and an error in the second file is placed in its own lines.
    write("commented.vorn", "a = { \"a\" }\n// ends here");
    write("next.vorn", "b = { \"b\" }\nc = { a ~ b ~ d }\n");
    // Large enough for the checks to run beside the later stages, which fail too (two rules
    // with one C++ name): the failed check is what the run reports.
    std::string large = "w = { \"\"* }\nchar = { \"a\" }\nchar_ = { \"b\" }\n";
    for (int i = 0; i < 2048; ++i) {
        large += "r" + std::to_string(i) + " = { \"x\" }\n";
    }
    write("large.vorn", large);
    make_dir("out");

    struct Row {
        const char* name;
        Args args;
        std::string message;
    };
    const auto with = [](Args sources, Args outputs = {"--out", "o"}) {
        Args args = {"--name", "P"};
        args.insert(args.end(), sources.begin(), sources.end());
        args.insert(args.end(), outputs.begin(), outputs.end());
        return generate(args);
    };
    const Args inline_grammar = {"--grammar-inline", grammar};
    const std::vector<Row> rows = {
        {"no grammar source", with({}),
         "a grammar file needs to be provided with the --grammar PATH or --grammar-inline "
         "\"GRAMMAR CONTENTS\" option"},
        {"missing file", with({"--grammar", "x.vorn"}),
         "error opening \"x.vorn\": No such file or directory\n --> x.vorn"},
        {"missing file named without its directories, then by its path",
         with({"--grammar", "sub/dir/x.vorn"}),
         "error opening \"x.vorn\": No such file or directory\n --> sub/dir/x.vorn"},
        {"missing file after a good one", with({"--grammar", "good.vorn", "--grammar", "x.vorn"}),
         "error opening \"x.vorn\": No such file or directory\n --> x.vorn"},
        {"file name with special characters", with({"--grammar", "we\"ird\\\tname.vorn"}),
         "error opening \"we\\\"ird\\\\\\tname.vorn\": No such file or directory\n"
         " --> we\"ird\\\tname.vorn"},
        {"directory", with({"--grammar", "dir"}),
         "error opening \"dir\": Is a directory\n --> dir"},
        {"directory with a trailing slash", with({"--grammar", "dir/"}),
         "error opening \"dir\": Is a directory\n --> dir/"},
        {"parent directory", with({"--grammar", ".."}), "grammar option should point to a file"},
        {"file system root", with({"--grammar", "/"}), "grammar option should point to a file"},
        {"empty path", with({"--grammar", ""}), "grammar option should point to a file"},
        {"invalid UTF-8", with({"--grammar", "bad.vorn"}),
         "error opening \"bad.vorn\": stream did not contain valid UTF-8\n"
         " --> bad.vorn:1:8\n"
         "  |\n"
         "1 | a = { \"\\x{ff}\" }\n"
         "  |        ^---\n"
         "  |\n"
         "  = input is not valid UTF-8"},
        {"encoded surrogate", with({"--grammar", "surrogate.vorn"}),
         "error opening \"surrogate.vorn\": stream did not contain valid UTF-8\n"
         " --> surrogate.vorn:1:8\n"
         "  |\n"
         "1 | a = { \"\\x{ed}\\x{a0}\\x{80}\" }\n"
         "  |        ^---\n"
         "  |\n"
         "  = input is not valid UTF-8"},
        {"syntax error", with({"--grammar-inline", "a = { b ~ }"}),
         "error parsing\n"
         " --> <inline 1>:1:11\n"
         "  |\n"
         "1 | a = { b ~ }\n"
         "  |           ^---\n"
         "  |\n"
         "  = expected term"},
        {"syntax error naming renamed meta rules", with({"--grammar-inline", "= x"}),
         "error parsing\n"
         " --> <inline 1>:1:1\n"
         "  |\n"
         "1 | = x\n"
         "  | ^---\n"
         "  |\n"
         "  = expected EOI, rule, or //!"},
        {"syntax error naming an operator", with({"--grammar-inline", "a"}),
         "error parsing\n"
         " --> <inline 1>:1:2\n"
         "  |\n"
         "1 | a\n"
         "  |  ^---\n"
         "  |\n"
         "  = expected `=`"},
        {"grammar errors", with({"--grammar-inline", "a = { b } a = { \"x\" }"}),
         "grammar error\n"
         "\n"
         " --> <inline 1>:1:11\n"
         "  |\n"
         "1 | a = { b } a = { \"x\" }\n"
         "  |           ^\n"
         "  |\n"
         "  = rule a already defined\n"
         "\n"
         " --> <inline 1>:1:7\n"
         "  |\n"
         "1 | a = { b } a = { \"x\" }\n"
         "  |       ^\n"
         "  |\n"
         "  = rule b is undefined"},
        {"an error in the second of two files",
         with({"--grammar", "commented.vorn", "--grammar", "next.vorn"}),
         "grammar error\n"
         "\n"
         " --> next.vorn:2:15\n"
         "  |\n"
         "2 | c = { a ~ b ~ d }\n"
         "  |               ^\n"
         "  |\n"
         "  = rule d is undefined"},
        {"inline text joined to a file",
         with({"--grammar", "commented.vorn", "--grammar-inline", "b = { \"b\" }\nc = { ~ }"}),
         "error parsing\n"
         " --> <inline 1>:2:7\n"
         "  |\n"
         "2 | c = { ~ }\n"
         "  |       ^---\n"
         "  |\n"
         "  = expected expression"},
        {"failed check in a large grammar that fails later too", with({"--grammar", "large.vorn"}),
         "grammar error\n"
         "\n"
         " --> large.vorn:1:7\n"
         "  |\n"
         "1 | w = { \"\"* }\n"
         "  |       ^-^\n"
         "  |\n"
         "  = expression inside repetition cannot fail and will repeat infinitely"},
        {"two rules with one C++ name",
         with({"--grammar-inline", "char = { \"a\" } char_ = { \"b\" }"}),
         "rule char and rule char_ both map to the C++ name char_"},
        {"a file in the way of the output directory",
         with(inline_grammar, {"--out", "good.vorn/o"}),
         "cannot write good.vorn/o.hpp: Not a directory"},
        {"a file in the way of a directory to make",
         with(inline_grammar, {"--header", "out/p.hpp", "--source", "good.vorn/sub/p.cpp"}),
         "cannot write good.vorn/sub/p.cpp: Not a directory"},
        {"the directories made for the header are removed again",
         with(inline_grammar, {"--out", "made/deeper/o", "--depfile", "good.vorn/o.d"}),
         "cannot write good.vorn/o.d: Not a directory"},
        {"the directory made for a header renamed into place is removed again",
         with(inline_grammar, {"--header", "made/p.hpp", "--source", "dir"}),
         "cannot write dir: Is a directory"},
        {"header is a directory", with(inline_grammar, {"--header", "dir", "--header-only"}),
         "cannot write dir: Is a directory"},
        {"source is a directory, after the header",
         with(inline_grammar, {"--header", "out/p.hpp", "--source", "dir"}),
         "cannot write dir: Is a directory"},
        {"depfile is a directory, after header and source",
         with(inline_grammar, {"--out", "out/o", "--depfile", "dir"}),
         "cannot write dir: Is a directory"},
    };
    const std::set<std::string> before = files();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Outcome outcome = run(row.args);
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, "error: " + row.message + "\n");
        EXPECT_EQ(take_new(before), std::set<std::string>{});
    }
}

TEST_F(Cli, SuccessWritesExactlyTheRequestedFiles) {
    make_dir("inc");
    make_dir("lib");
    struct Row {
        const char* name;
        Args args;
        std::set<std::string> written;
    };
    const auto with = [](Args outputs) {
        Args args = {"--name", "P", "--grammar-inline", grammar};
        args.insert(args.end(), outputs.begin(), outputs.end());
        return generate(args);
    };
    const std::vector<Row> rows = {
        {"--out", with({"--out", "o"}), {"o.hpp", "o.cpp"}},
        {"--out into a directory", with({"--out", "inc/o"}), {"inc/o.hpp", "inc/o.cpp"}},
        {"--out with --header-only", with({"--out", "o", "--header-only"}), {"o.hpp"}},
        {"--header and --source",
         with({"--header", "inc/p.hpp", "--source", "lib/p.cpp"}),
         {"inc/p.hpp", "lib/p.cpp"}},
        {"--header with --header-only",
         with({"--header", "inc/p.h", "--header-only"}),
         {"inc/p.h"}},
        {"--depfile", with({"--out", "o", "--depfile", "o.d"}), {"o.hpp", "o.cpp", "o.d"}},
        {"missing directories are made",
         with({"--out", "gen/sub/o", "--depfile", "deps/o.d"}),
         {"gen/", "gen/sub/", "gen/sub/o.hpp", "gen/sub/o.cpp", "deps/", "deps/o.d"}},
        {"missing directories for --header and --source",
         with({"--header", "inc/new/p.hpp", "--source", "src/p.cpp"}),
         {"inc/new/", "inc/new/p.hpp", "src/", "src/p.cpp"}},
        {"values after =",
         generate({"--name=P", "--grammar-inline=" + std::string(grammar), "--out=o"}),
         {"o.hpp", "o.cpp"}},
    };
    const std::set<std::string> before = files();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Outcome outcome = run(row.args);
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, "");
        for (const std::string& name : row.written) {
            if (name.back() != '/' && name.substr(name.size() - 2) != ".d") {
                EXPECT_EQ(first_line(name),
                          "// Generated by vorn from an inline grammar; do not edit.")
                    << name;
            }
        }
        EXPECT_EQ(take_new(before), row.written);
    }
}

TEST_F(Cli, DepfileListsTheOutputsAndEveryGrammarFileRead) {
    write("g.vorn", "a = { \"a\" }\n");
    write("sub/h.vorn", "b = { a }\n");
    write("m/src/s.vorn", "a = { \"a\" }\n");
    make_dir("inc");
    make_dir("lib");
    struct Row {
        const char* name;
        Args args;
        std::string depfile;
    };
    const auto with = [](Args more) {
        Args args = {"--name", "P", "--depfile", "o.d"};
        args.insert(args.end(), more.begin(), more.end());
        return generate(args);
    };
    const std::vector<Row> rows = {
        {"files in order, inline sources add nothing",
         with({"--out", "o", "--grammar", "g.vorn", "--grammar-inline", " c = { b }", "--grammar",
               "sub/h.vorn"}),
         "o.hpp o.cpp: " + abs("g.vorn") + " " + abs("sub/h.vorn") + "\n"},
        {"header only", with({"--out", "o", "--header-only", "--grammar", "g.vorn"}),
         "o.hpp: " + abs("g.vorn") + "\n"},
        {"--header and --source",
         with({"--header", "inc/p.hpp", "--source", "lib/p.cpp", "--grammar", "g.vorn"}),
         "inc/p.hpp lib/p.cpp: " + abs("g.vorn") + "\n"},
        {"inline only", with({"--out", "o", "--grammar-inline", grammar}), "o.hpp o.cpp:\n"},
        {"a file given twice is read twice",
         with({"--out", "o", "--grammar", "g.vorn", "--grammar-inline", " z = { a }",
               "--grammar-inline", "/*", "--grammar", "g.vorn", "--grammar-inline", "*/"}),
         "o.hpp o.cpp: " + abs("g.vorn") + " " + abs("g.vorn") + "\n"},
        {"paths are absolute and normalised",
         with({"--out", "o", "--manifest-dir", "./sub/../m", "--grammar", "./s.vorn"}),
         "o.hpp o.cpp: " + abs("m/src/s.vorn") + "\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Outcome outcome = run(row.args);
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(read("o.d"), row.depfile);
    }
}

TEST_F(Cli, DepfileQuotesPathsForMakeAndNinja) {
    if (work_.string().find_first_of(" #$\\") != std::string::npos) {
        GTEST_SKIP() << "the temporary directory itself needs quoting";
    }
    write("sp ace#1$/g.vorn", "a = { \"a\" }\n");
    write("back\\slash/g.vorn", "b = { a }\n");
    write("tail\\ space/g.vorn", "c = { b }\n");
    const Outcome outcome = run(generate(
        {"--name", "P", "--out", "my out", "--depfile", "o.d", "--grammar", "sp ace#1$/g.vorn",
         "--grammar", "back\\slash/g.vorn", "--grammar", "tail\\ space/g.vorn"}));
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const std::string dir = work_.string();
    EXPECT_EQ(read("o.d"), "my\\ out.hpp my\\ out.cpp: " + dir + "/sp\\ ace\\#1$$/g.vorn " + dir +
                               "/back\\slash/g.vorn " + dir + "/tail\\\\\\ space/g.vorn\n");
}

TEST_F(Cli, GrammarFilesResolveAgainstTheManifestDirectory) {
    // Under each root: both.vorn there and in its src/, srconly.vorn in its src/ alone.
    for (const std::string root : {"man/", "env/", ""}) {
        write(root + "both.vorn", grammar);
        write(root + "src/both.vorn", grammar);
        write(root + "src/srconly.vorn", grammar);
    }
    write("env/envonly.vorn", grammar);
    write("cwdonly.vorn", grammar);

    struct Row {
        const char* name;
        Args options;
        Args env;
        std::string path;
        std::string resolved;  // relative to the working directory; empty: not found
    };
    const std::string man = abs("man");
    const std::vector<Row> rows = {
        {"--manifest-dir before its src/",
         {"--manifest-dir", "man"},
         {},
         "both.vorn",
         "man/both.vorn"},
        {"--manifest-dir then its src/",
         {"--manifest-dir", "man"},
         {},
         "srconly.vorn",
         "man/src/srconly.vorn"},
        {"absolute --manifest-dir",
         {"--manifest-dir", man},
         {},
         "srconly.vorn",
         "man/src/srconly.vorn"},
        {"--manifest-dir before the environment",
         {"--manifest-dir", "man"},
         {"VORN_MANIFEST_DIR=env"},
         "both.vorn",
         "man/both.vorn"},
        {"no fallback from --manifest-dir to the environment",
         {"--manifest-dir", "man"},
         {"VORN_MANIFEST_DIR=env"},
         "envonly.vorn",
         ""},
        {"no fallback from --manifest-dir to .", {"--manifest-dir", "man"}, {}, "cwdonly.vorn", ""},
        {"environment", {}, {"VORN_MANIFEST_DIR=env"}, "both.vorn", "env/both.vorn"},
        {"environment then its src/",
         {},
         {"VORN_MANIFEST_DIR=env"},
         "srconly.vorn",
         "env/src/srconly.vorn"},
        {"empty environment variable means .",
         {},
         {"VORN_MANIFEST_DIR="},
         "both.vorn",
         "both.vorn"},
        {"unset environment variable means .", {}, {}, "both.vorn", "both.vorn"},
        {". then src/", {}, {}, "srconly.vorn", "src/srconly.vorn"},
        {"absolute path stays as it is",
         {"--manifest-dir", "man"},
         {"VORN_MANIFEST_DIR=env"},
         abs("cwdonly.vorn"),
         "cwdonly.vorn"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove(work_ / "o.d");
        Args args = {"--name", "P", "--out", "o", "--depfile", "o.d", "--grammar", row.path};
        args.insert(args.end(), row.options.begin(), row.options.end());
        const Outcome outcome = run(generate(args), row.env);
        if (row.resolved.empty()) {
            EXPECT_EQ(outcome.status, 1);
            EXPECT_EQ(outcome.err, "error: error opening \"" + row.path +
                                       "\": No such file or directory\n --> man/src/" + row.path +
                                       "\n");
            EXPECT_FALSE(fs::exists(work_ / "o.d"));
            continue;
        }
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(read("o.d"), "o.hpp o.cpp: " + abs(row.resolved) + "\n");
        EXPECT_EQ(first_line("o.hpp"), "// Generated by vorn from " + row.path + "; do not edit.");
    }
}

TEST_F(Cli, SourcesKeepCommandLineOrder) {
    write("a.vorn", "a = { \"a\" }\n");
    write("c.vorn", "c = { b }\n");
    const Outcome outcome =
        run(generate({"--name", "P", "--out", "o", "--grammar", "a.vorn", "--grammar-inline",
                      "b = { a }\n", "--grammar", "c.vorn"}));
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const std::string header = read("o.hpp");
    EXPECT_EQ(first_line("o.hpp"), "// Generated by vorn from a.vorn, c.vorn; do not edit.");
    EXPECT_NE(header.find("enum class Rule : ::std::uint8_t {\n    a,\n    b,\n    c,\n};"),
              std::string::npos)
        << header;
    // The include constant holds the two files' texts, not the inline one.
    EXPECT_NE(header.find("::std::array<::std::string_view, 2> VORN_GRAMMAR_P"), std::string::npos);

    // Grammar files as arguments and the standard input join the options in the same order.
    const Outcome arguments = run_with_input(
        generate({"a.vorn", "--name", "P", "--out", "q", "-", "c.vorn"}), "b = { a }\n");
    ASSERT_EQ(arguments.status, 0) << arguments.err;
    EXPECT_EQ(read("q.hpp"), header);
}

TEST_F(Cli, IncludeConstant) {
    write("a.vorn", grammar);
    struct Row {
        const char* name;
        Args args;
        std::string expected;  // in the header; empty: no constant at all
    };
    const std::vector<Row> rows = {
        {"inline only",
         {"--grammar-inline", grammar},
         "inline constexpr ::std::array<::std::string_view, 0> VORN_GRAMMAR_P = {};"},
        {"one file",
         {"--grammar", "a.vorn"},
         "inline constexpr ::std::array<::std::string_view, 1> VORN_GRAMMAR_P = {"},
        {"--no-include-grammar", {"--grammar", "a.vorn", "--no-include-grammar"}, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Args args = {"--name", "P", "--out", "o"};
        args.insert(args.end(), row.args.begin(), row.args.end());
        const Outcome outcome = run(generate(args));
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        const std::string header = read("o.hpp");
        if (row.expected.empty()) {
            EXPECT_EQ(header.find("VORN_GRAMMAR_"), std::string::npos);
        } else {
            EXPECT_NE(header.find(row.expected), std::string::npos) << header;
        }
    }
}

// The typed views are in the header unless `--no-views` leaves them out, header-only or not.
TEST_F(Cli, ViewsUnlessNoViews) {
    struct Row {
        const char* name;
        Args args;
        bool views;
    };
    const std::vector<Row> rows = {
        {"default", {"--out", "o"}, true},
        {"header only", {"--header", "o.hpp", "--header-only"}, true},
        {"--no-views", {"--out", "o", "--no-views"}, false},
        {"--no-views, header only", {"--header", "o.hpp", "--header-only", "--no-views"}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Args args = {"--name", "P", "--grammar-inline", "a = { b ~ b? }\nb = { \"b\" }\n"};
        args.insert(args.end(), row.args.begin(), row.args.end());
        const Outcome outcome = run(generate(args));
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        const std::string header = read("o.hpp");
        for (const char* part : {"#include \"vorn/view.hpp\"", "namespace views {",
                                 "struct view_of<Rule::a>", "parse_view(::std::string_view"}) {
            EXPECT_EQ(header.find(part) != std::string::npos, row.views) << part;
        }
    }
}

TEST_F(Cli, OutputIsDeterministicAndIndependentOfWhereItIsBuilt) {
    for (const char* dir : {"one", "two"}) {
        write(std::string(dir) + "/src/g.vorn", "//! Doc.\n/// A.\na = { \"a\" ~ EOI }\n");
        write(std::string(dir) + "/lib/h.vorn", "b = { a* }\n");
        make_dir(std::string(dir) + "/out");
    }
    const auto run_in = [&](const std::string& dir) {
        const Outcome outcome =
            run(generate({"--name", "P", "--namespace", "acme::json", "--manifest-dir", abs(dir),
                          "--grammar", "g.vorn", "--grammar", "lib/h.vorn", "--grammar-inline",
                          "c = { b }", "--out", dir + "/out/p"}));
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        return std::vector<std::string>{read(dir + "/out/p.hpp"), read(dir + "/out/p.cpp")};
    };
    const std::vector<std::string> first = run_in("one");
    EXPECT_EQ(run_in("one"), first) << "a second run differs";
    EXPECT_EQ(run_in("two"), first) << "another directory gives other output";
    EXPECT_EQ(first_line("one/out/p.hpp"),
              "// Generated by vorn from g.vorn, lib/h.vorn; do not edit.");
    for (const std::string& text : first) {
        EXPECT_EQ(text.find(root_.string()), std::string::npos) << text;
    }
}

}  // namespace
