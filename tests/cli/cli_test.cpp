// The vorn command as a user runs it: each test starts the built command in a fresh directory
// and checks its exit status, what it prints and which files it leaves behind.

#include <fcntl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#ifndef VORN_COMMAND
#error "VORN_COMMAND must name the vorn command under test"
#endif

extern char** environ;  // NOLINT: the POSIX process environment

namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

// What `vorn generate` prints after the first line of a usage error.
constexpr const char* usage =
    "usage: vorn generate --name NAME [--namespace NS]\n"
    "                     (--grammar PATH | --grammar-inline TEXT)...\n"
    "                     [--manifest-dir DIR]\n"
    "                     (--out PREFIX | --header FILE [--source FILE])\n"
    "                     [--header-only] [--no-include-grammar] [--depfile FILE]";

// What `vorn check` and `vorn parse` print after the first line of a usage error.
constexpr const char* check_usage =
    "usage: vorn check (GRAMMAR | --grammar PATH | --grammar-inline TEXT)...\n"
    "                  [--manifest-dir DIR] [--show-optimized]";
constexpr const char* parse_usage =
    "usage: vorn parse GRAMMAR... --rule NAME [INPUT | -]\n"
    "                  [--manifest-dir DIR] [--format tree|json|alternate|none]\n"
    "                  [--brief] [--detail] [--call-limit N]\n"
    "       vorn parse (--grammar PATH | --grammar-inline TEXT)... --rule NAME [INPUT | -]\n"
    "                  [--manifest-dir DIR] [--format tree|json|alternate|none]\n"
    "                  [--brief] [--detail] [--call-limit N]";
// What `vorn` prints after a usage error that names no command.
constexpr const char* overview_usage =
    "usage: vorn generate --name NAME (--grammar PATH | --grammar-inline TEXT)...\n"
    "                     (--out PREFIX | --header FILE [--source FILE]) [options]\n"
    "       vorn check (GRAMMAR | --grammar PATH | --grammar-inline TEXT)... [options]\n"
    "       vorn parse GRAMMAR... --rule NAME [INPUT | -] [options]\n"
    "       vorn parse (--grammar PATH | --grammar-inline TEXT)... --rule NAME [INPUT | -]\n"
    "                  [options]\n"
    "       vorn help [COMMAND]\n"
    "       vorn COMMAND --help\n"
    "       vorn --help\n"
    "       vorn --version\n"
    "\n"
    "  generate  generate a C++ parser from a grammar\n"
    "  check     check a grammar\n"
    "  parse     parse input with a grammar and print the pairs\n"
    "  help      show every command's options (as --help), or one command's";

constexpr const char* grammar = "a = { \"a\" }";

struct Outcome {
    int status = -1;  // the exit status; -1 when the command did not exit normally
    std::string out;
    std::string err;
};

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs the command with `args` in `dir`, stdin reading `input` and stdout and stderr going to
// files in `capture`. The environment is the test's own without VORN_MANIFEST_DIR, plus `env`
// ("NAME=VALUE" entries).
Outcome run_command(const fs::path& dir, const fs::path& capture, Args args, Args env,
                    const std::string& input) {
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (std::string(*entry).rfind("VORN_MANIFEST_DIR=", 0) != 0) {
            env.emplace_back(*entry);
        }
    }
    std::string command = VORN_COMMAND;
    std::vector<char*> argv{command.data()};
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& entry : env) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    const std::string in_path = (capture / "stdin").string();
    std::ofstream(in_path, std::ios::binary) << input;
    const std::string out_path = (capture / "stdout").string();
    const std::string err_path = (capture / "stderr").string();
    const std::string dir_path = dir.string();

    const pid_t pid = fork();
    if (pid == 0) {
        const int in = open(in_path.c_str(), O_RDONLY);
        const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 ||
            dup2(err, 2) < 0 || chdir(dir_path.c_str()) != 0) {
            _exit(126);
        }
        close(in);
        close(out);
        close(err);
        execve(command.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    Outcome outcome;
    if (pid < 0) {
        ADD_FAILURE() << "fork failed";
        return outcome;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.out = slurp(out_path);
    outcome.err = slurp(err_path);
    return outcome;
}

// `vorn generate` with `args`.
Args generate(Args args) {
    args.insert(args.begin(), "generate");
    return args;
}

// `vorn check` with `args`.
Args check(Args args) {
    args.insert(args.begin(), "check");
    return args;
}

// `vorn parse` with `args`.
Args parse(Args args) {
    args.insert(args.begin(), "parse");
    return args;
}

// A fresh working directory per test, removed afterwards.
class Cli : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vorn-cli-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = fs::canonical(pattern);
        work_ = root_ / "work";
        fs::create_directory(work_);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    Outcome run(const Args& args, const Args& env = {}) const {
        return run_command(work_, root_, args, env, "");
    }
    // The command with `input` on its standard input.
    Outcome run_with_input(const Args& args, const std::string& input) const {
        return run_command(work_, root_, args, {}, input);
    }

    void write(const std::string& name, const std::string& text) const {
        const fs::path path = work_ / name;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    void make_dir(const std::string& name) const { fs::create_directories(work_ / name); }
    std::string read(const std::string& name) const { return slurp(work_ / name); }
    std::string first_line(const std::string& name) const {
        const std::string text = read(name);
        return text.substr(0, text.find('\n'));
    }

    // Everything under the working directory, relative, directories ending in '/'.
    std::set<std::string> files() const {
        std::set<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(work_)) {
            names.insert(fs::relative(entry.path(), work_).generic_string() +
                         (entry.is_directory() ? "/" : ""));
        }
        return names;
    }

    // The entries that are new since `before`; they are removed, so that the next row starts
    // from `before` again.
    std::set<std::string> take_new(const std::set<std::string>& before) const {
        std::set<std::string> added;
        for (const std::string& name : files()) {
            if (before.count(name) == 0) {
                added.insert(name);
            }
        }
        for (const std::string& name : added) {
            std::error_code ignored;
            fs::remove_all(work_ / name, ignored);
        }
        return added;
    }

    // The working directory's absolute path, as dependency files show it.
    std::string abs(const std::string& name) const { return (work_ / name).string(); }

    fs::path root_;
    fs::path work_;
};

TEST_F(Cli, HelpAndVersion) {
    const Args generate_options = {
        "--name",   "--namespace", "--grammar ", "--grammar-inline", "--manifest-dir",
        "--out",    "--header ",   "--source",   "--header-only",    "--no-include-grammar",
        "--depfile"};
    const Args check_options = {"GRAMMAR", "--grammar ", "--grammar-inline", "--manifest-dir",
                                "--show-optimized"};
    const Args parse_options = {"GRAMMAR",          "INPUT",          "--grammar ",
                                "--grammar-inline", "--manifest-dir", "--rule",
                                "--format",         "--detail",       "--brief"};
    Args all_options = generate_options;
    all_options.insert(all_options.end(), check_options.begin(), check_options.end());
    all_options.insert(all_options.end(), parse_options.begin(), parse_options.end());
    struct Row {
        const char* name;
        Args args;
        std::string out;  // the expected stdout, or a prefix of it when `contains` is not empty
        Args contains;    // what the output holds: usages, and options at a line's start
    };
    const std::string title = "vorn: a PEG parser generator for C++\n";
    const Args all_usages = {std::string(usage) + "\n", std::string(check_usage) + "\n",
                             std::string(parse_usage) + "\n", std::string(overview_usage)};
    const std::vector<Row> rows = {
        {"--help", {"--help"}, title, all_usages},
        {"-h", {"-h"}, title, all_usages},
        {"generate --help", {"generate", "--help"}, std::string(usage) + "\n\n", {}},
        {"check --help", {"check", "--help"}, std::string(check_usage) + "\n\n", {}},
        {"parse -h", {"parse", "-h"}, std::string(parse_usage) + "\n\n", {}},
        {"--version", {"--version"}, "vorn 0.1.0\n", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Outcome outcome = run(row.args);
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.err, "");
        if (row.name == std::string("--version")) {
            EXPECT_EQ(outcome.out, row.out);
        } else {
            EXPECT_EQ(outcome.out.substr(0, row.out.size()), row.out);
        }
        for (const std::string& text : row.contains) {
            EXPECT_NE(outcome.out.find(text), std::string::npos) << text;
        }
        const Args& options = row.args.size() == 1        ? all_options
                              : row.args[0] == "generate" ? generate_options
                              : row.args[0] == "check"    ? check_options
                                                          : parse_options;
        if (row.name != std::string("--version")) {
            for (const std::string& option : options) {
                EXPECT_NE(outcome.out.find("\n  " + option), std::string::npos) << option;
            }
        }
        EXPECT_EQ(take_new({}), std::set<std::string>{});
    }
}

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
        {"stray argument", named({"--out", "o", "extra"}), "unexpected argument extra"},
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
         "error opening \"x.vorn\": No such file or directory"},
        {"missing file shown without its directories", with({"--grammar", "sub/dir/x.vorn"}),
         "error opening \"x.vorn\": No such file or directory"},
        {"missing file after a good one", with({"--grammar", "good.vorn", "--grammar", "x.vorn"}),
         "error opening \"x.vorn\": No such file or directory"},
        {"file name with special characters", with({"--grammar", "we\"ird\\\tname.vorn"}),
         "error opening \"we\\\"ird\\\\\\tname.vorn\": No such file or directory"},
        {"directory", with({"--grammar", "dir"}), "error opening \"dir\": Is a directory"},
        {"directory with a trailing slash", with({"--grammar", "dir/"}),
         "error opening \"dir\": Is a directory"},
        {"parent directory", with({"--grammar", ".."}), "grammar option should point to a file"},
        {"file system root", with({"--grammar", "/"}), "grammar option should point to a file"},
        {"empty path", with({"--grammar", ""}), "grammar option should point to a file"},
        {"invalid UTF-8", with({"--grammar", "bad.vorn"}),
         "error opening \"bad.vorn\": stream did not contain valid UTF-8"},
        {"encoded surrogate", with({"--grammar", "surrogate.vorn"}),
         "error opening \"surrogate.vorn\": stream did not contain valid UTF-8"},
        {"syntax error", with({"--grammar-inline", "a = { b ~ }"}),
         "error parsing \n"
         " --> <inline 1>:1:11\n"
         "  |\n"
         "1 | a = { b ~ }\n"
         "  |           ^---\n"
         "  |\n"
         "  = expected term"},
        {"syntax error naming renamed meta rules", with({"--grammar-inline", "= x"}),
         "error parsing \n"
         " --> <inline 1>:1:1\n"
         "  |\n"
         "1 | = x\n"
         "  | ^---\n"
         "  |\n"
         "  = expected EOI, rule, or //!"},
        {"syntax error naming an operator", with({"--grammar-inline", "a"}),
         "error parsing \n"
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
         "error parsing \n"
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
            EXPECT_EQ(outcome.err,
                      "error: error opening \"" + row.path + "\": No such file or directory\n");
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

// --- vorn check ---

TEST_F(Cli, CheckAcceptsASoundGrammarSilently) {
    write("a.vorn", "a = { \"a\" }\n");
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
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Outcome outcome = run(row.args);
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, "");
    }
}

TEST_F(Cli, CheckRejectsABadGrammarWithItsMessage) {
    write("a.vorn", "a = { \"a\" }\n");
    struct Row {
        const char* name;
        Args args;
        std::string message;
    };
    const std::vector<Row> rows = {
        {"syntax error", check({"--grammar-inline", "a = { b ~ }"}),
         "error parsing \n"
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
        {"missing file", check({"x.vorn"}), "error opening \"x.vorn\": No such file or directory"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Outcome outcome = run(row.args);
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, "error: " + row.message + "\n");
    }
}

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
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Outcome outcome = run(row.args);
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, "error: " + row.message + "\n\n" + check_usage + "\n");
    }
}

// --- vorn parse ---

// A grammar with nested pairs, atomic leaves and text to escape.
constexpr const char* items_grammar =
    "doc = { SOI ~ item* ~ EOI }\n"
    "item = { word | quoted }\n"
    "word = @{ ASCII_ALPHA+ }\n"
    "quoted = ${ \"\\\"\" ~ inner ~ \"\\\"\" }\n"
    "inner = @{ (!\"\\\"\" ~ ANY)* }\n"
    "WHITESPACE = _{ \" \" | \"\\n\" }\n";

// Seventy characters in 73 bytes, and the first 60 of them.
const std::string long_text = "\xC3\xA9\xC3\xA9\xC3\xA9" + std::string(67, 'x');
const std::string long_text_shown = "\xC3\xA9\xC3\xA9\xC3\xA9" + std::string(57, 'x');

// A leaf to escape on line 1, a leaf to shorten on line 2.
const std::string items_input = "hi \"a\tb\\c\"\n\"" + long_text + "\"\n";

const std::string items_tree =
    "doc 1:1-3:1\n"
    "  item 1:1-1:3\n"
    "    word 1:1-1:3 \"hi\"\n"
    "  item 1:4-1:11\n"
    "    quoted 1:4-1:11\n"
    "      inner 1:5-1:10 \"a\\tb\\\\c\"\n"
    "  item 2:1-2:73\n"
    "    quoted 2:1-2:73\n"
    "      inner 2:2-2:72 \"" +
    long_text_shown +  // cut after 60 characters
    "\"...\n"
    "  EOI 3:1-3:1 \"\"\n";

// `{"offset":B,"line":L,"column":C}`.
std::string place(int offset, int line, int column) {
    return "{\"offset\":" + std::to_string(offset) + ",\"line\":" + std::to_string(line) +
           ",\"column\":" + std::to_string(column) + "}";
}

// A pair in the JSON form, with `rest` after its end: `"text":...,"children":[]}` or
// `"children":[...]}`.
std::string json_pair(const std::string& rule, const std::string& start, const std::string& end,
                      const std::string& rest) {
    return "{\"rule\":\"" + rule + "\",\"start\":" + start + ",\"end\":" + end + "," + rest;
}

std::string json_leaf(const std::string& rule, const std::string& start, const std::string& end,
                      const std::string& text) {
    return json_pair(rule, start, end, "\"text\":" + text + ",\"children\":[]}");
}

const std::string items_json =
    "[" +
    json_pair(
        "doc", place(0, 1, 1), place(87, 3, 1),
        "\"children\":[" +
            json_pair("item", place(0, 1, 1), place(2, 1, 3),
                      "\"children\":[" +
                          json_leaf("word", place(0, 1, 1), place(2, 1, 3), "\"hi\"") + "]},") +
            json_pair("item", place(3, 1, 4), place(10, 1, 11),
                      "\"children\":[" +
                          json_pair("quoted", place(3, 1, 4), place(10, 1, 11),
                                    "\"children\":[" +
                                        json_leaf("inner", place(4, 1, 5), place(9, 1, 10),
                                                  "\"a\\tb\\\\c\"") +
                                        "]}") +
                          "]},") +
            json_pair("item", place(11, 2, 1), place(86, 2, 73),
                      "\"children\":[" +
                          json_pair("quoted", place(11, 2, 1), place(86, 2, 73),
                                    "\"children\":[" +
                                        json_leaf("inner", place(12, 2, 2), place(85, 2, 72),
                                                  "\"" + long_text + "\"") +
                                        "]}") +
                          "]},") +
            json_leaf("EOI", place(87, 3, 1), place(87, 3, 1), "\"\"") + "]}") +
    "]\n";

const std::string items_alternate =
    "[doc(0, 87, [item(0, 2, [word(0, 2)]), item(3, 10, [quoted(3, 10, [inner(4, 9)])]), "
    "item(11, 86, [quoted(11, 86, [inner(12, 85)])]), EOI(87, 87)])]\n";

TEST_F(Cli, ParsePrintsThePairs) {
    write("items.vorn", items_grammar);
    // The grammar in two files, and a file whose name looks like an option.
    write("head.vorn", "doc = { SOI ~ item* ~ EOI }\nitem = { word | quoted }\n");
    const std::string whole = items_grammar;
    write("tail.vorn", whole.substr(whole.find("word =")));
    write("in.txt", items_input);
    write("-in.txt", items_input);
    write("ctl.txt", "\x01\x1F\x7F\r\"\\");
    write("json.txt", "\"\b\f\x01\x7F\xC3\xA9\"");
    struct Row {
        const char* name;
        Args args;
        std::string input;  // the standard input
        std::string out;
    };
    const Args any = {"--grammar-inline", "a = { ANY* }", "--rule", "a"};
    const auto with_any = [&any](Args more) {
        Args args = any;
        args.insert(args.end(), more.begin(), more.end());
        return parse(args);
    };
    const std::vector<Row> rows = {
        {"tree", parse({"items.vorn", "--rule", "doc", "in.txt"}), "", items_tree},
        {"tree asked for", parse({"items.vorn", "--rule", "doc", "in.txt", "--format", "tree"}), "",
         items_tree},
        {"json", parse({"items.vorn", "--rule", "doc", "in.txt", "--format=json"}), "", items_json},
        {"alternate", parse({"items.vorn", "--rule", "doc", "--format", "alternate", "in.txt"}), "",
         items_alternate},
        {"--detail changes nothing on success",
         parse({"items.vorn", "--rule", "doc", "in.txt", "--detail"}), "", items_tree},
        {"a single argument is the grammar, the input standard input",
         parse({"items.vorn", "--rule", "doc"}), items_input, items_tree},
        {"- is standard input", parse({"items.vorn", "--rule", "doc", "-"}), items_input,
         items_tree},
        {"a grammar of two files, standard input",
         parse({"head.vorn", "tail.vorn", "--rule", "doc", "-"}), items_input, items_tree},
        {"a grammar of two files, a file",
         parse({"head.vorn", "tail.vorn", "--rule=doc", "in.txt"}), "", items_tree},
        {"with --grammar every argument is input",
         parse({"in.txt", "--grammar", "items.vorn", "--rule", "doc"}), "", items_tree},
        {"with --grammar and no argument, standard input",
         parse({"--grammar", "head.vorn", "--grammar", "tail.vorn", "--rule", "doc"}), items_input,
         items_tree},
        {"an input after --", parse({"items.vorn", "--rule", "doc", "--", "-in.txt"}), "",
         items_tree},
        {"a rule other than the first", parse({"items.vorn", "--rule", "word"}), "abc",
         "word 1:1-1:4 \"abc\"\n"},
        {"no pairs", parse({"--grammar-inline", "a = _{ ANY* }", "--rule", "a"}), "x", ""},
        {"no pairs, json",
         parse({"--grammar-inline", "a = _{ ANY* }", "--rule", "a", "--format", "json"}), "x",
         "[]\n"},
        {"no pairs, alternate",
         parse({"--grammar-inline", "a = _{ ANY* }", "--rule", "a", "--format", "alternate"}), "x",
         "[]\n"},
        {"empty input", with_any({}), "", "a 1:1-1:1 \"\"\n"},
        {"control characters escaped", with_any({"ctl.txt"}), "",
         "a 1:1-1:7 \"\\u{01}\\u{1f}\\u{7f}\\r\\\"\\\\\"\n"},
        {"control characters escaped, json", with_any({"ctl.txt", "--format", "json"}), "",
         "[" +
             json_leaf("a", place(0, 1, 1), place(6, 1, 7),
                       "\"\\u0001\\u001f\\u007f\\r\\\"\\\\\"") +
             "]\n"},
        {"json escapes", with_any({"json.txt", "--format", "json"}), "",
         "[" +
             json_leaf("a", place(0, 1, 1), place(8, 1, 8),
                       "\"\\\"\\b\\f\\u0001\\u007f\xC3\xA9\\\"\"") +
             "]\n"},
        {"60 characters are not cut", with_any({}), std::string(60, 'y'),
         "a 1:1-1:61 \"" + std::string(60, 'y') + "\"\n"},
        {"61 characters are", with_any({}), std::string(61, 'y'),
         "a 1:1-1:62 \"" + std::string(60, 'y') + "\"...\n"},
        {"only a line feed ends a line", with_any({}), "a\rb\r\nc\n",
         "a 1:1-3:1 \"a\\rb\\r\\nc\\n\"\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Outcome outcome = run_with_input(row.args, row.input);
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.err, "");
        EXPECT_EQ(outcome.out, row.out);
    }
}

// A list grammar whose failures record tokens of every kind.
constexpr const char* list_grammar =
    "list = { SOI ~ \"[\" ~ (item ~ (\",\" ~ item)*)? ~ \"]\" ~ EOI }\n"
    "item = @{ !\"0\" ~ ASCII_DIGIT+ | ^\"x\" | '\\u{01}'..'\\u{1f}' }\n";

TEST_F(Cli, ParseFailuresExitOneWithTheRenderedError) {
    write("items.vorn", items_grammar);
    write("list.vorn", list_grammar);
    write("open.txt", "hi\n\"open");
    write("bad.txt", "[1,0]");
    write("bad-utf8.txt", "ok\n\xFF");
    make_dir("dir");
    struct Row {
        const char* name;
        Args args;
        std::string input;  // the standard input
        std::string err;
    };
    const std::string open_error =
        ":2:6\n"
        "  |\n"
        "2 | \"open\n"
        "  |      ^---\n"
        "  |\n"
        "  = expected \"\\\"\"\n";
    const std::string list_error =
        ":1:4\n"
        "  |\n"
        "1 | [1,0]\n"
        "  |    ^---\n"
        "  |\n"
        "  = unexpected \"0\"; expected ^\"x\" or '\\u{01}'..'\\u{1f}'\n";
    const std::string list_detail =
        "\n"
        "farthest position: 1:4\n"
        "expected tokens: ^\"x\", '\\u{01}'..'\\u{1f}'\n"
        "unexpected tokens: \"0\"\n"
        "call stacks:\n"
        "  item (in list)\n";
    const std::string utf8_error =
        ":2:1\n"
        "  |\n"
        "2 | \n"
        "  | ^---\n"
        "  |\n"
        "  = input is not valid UTF-8\n";
    const std::vector<Row> rows = {
        {"named after the file", parse({"items.vorn", "--rule", "doc", "open.txt"}), "",
         " --> open.txt" + open_error},
        {"the file as given", parse({"items.vorn", "--rule", "doc", "./open.txt"}), "",
         " --> ./open.txt" + open_error},
        {"standard input", parse({"items.vorn", "--rule", "doc"}), "hi\n\"open",
         " --> <stdin>" + open_error},
        {"standard input as -", parse({"--grammar", "items.vorn", "--rule", "doc", "-"}),
         "hi\n\"open", " --> <stdin>" + open_error},
        {"--detail", parse({"list.vorn", "--rule", "list", "bad.txt", "--detail"}), "",
         " --> bad.txt" + list_error + list_detail},
        {"--detail from standard input", parse({"list.vorn", "--rule", "list", "--detail"}),
         "[1,0]", " --> <stdin>" + list_error + list_detail},
        {"no --detail", parse({"list.vorn", "--rule", "list", "bad.txt"}), "",
         " --> bad.txt" + list_error},
        {"the tokens of a silent rule count for its caller",
         parse({"--grammar-inline", "a = { \"a\" ~ b }\nb = _{ \"b\" | \"c\" }", "--rule", "a",
                "--detail"}),
         "ax",
         " --> <stdin>:1:2\n"
         "  |\n"
         "1 | ax\n"
         "  |  ^---\n"
         "  |\n"
         "  = expected \"b\" or \"c\"\n"
         "\n"
         "farthest position: 1:2\n"
         "expected tokens: \"b\", \"c\"\n"
         "unexpected tokens: none\n"
         "call stacks:\n"
         "  a\n"},
        {"invalid UTF-8", parse({"items.vorn", "--rule", "doc", "bad-utf8.txt"}), "",
         " --> bad-utf8.txt" + utf8_error},
        {"invalid UTF-8 has no detail",
         parse({"items.vorn", "--rule", "doc", "bad-utf8.txt", "--detail"}), "",
         " --> bad-utf8.txt" + utf8_error + "\nno parse attempts recorded\n"},
        {"invalid UTF-8 on standard input", parse({"items.vorn", "--rule", "doc"}), "ok\n\xFF",
         " --> <stdin>" + utf8_error},
        {"unknown rule", parse({"items.vorn", "--rule", "nope", "open.txt"}), "",
         "error: no rule nope in the grammar (rules: EOI, doc, item, word, quoted, inner, "
         "WHITESPACE)\n"},
        {"unknown rule before reading the input", parse({"items.vorn", "--rule", "Doc"}), "",
         "error: no rule Doc in the grammar (rules: EOI, doc, item, word, quoted, inner, "
         "WHITESPACE)\n"},
        {"missing input", parse({"items.vorn", "--rule", "doc", "missing.txt"}), "",
         "error: cannot read missing.txt: No such file or directory\n"},
        {"input is a directory", parse({"items.vorn", "--rule", "doc", "dir"}), "",
         "error: cannot read dir: Is a directory\n"},
        {"missing grammar", parse({"nope.vorn", "--rule", "doc", "open.txt"}), "",
         "error: error opening \"nope.vorn\": No such file or directory\n"},
        {"bad grammar", parse({"--grammar-inline", "a = { \"a\" ~ b }", "--rule", "a"}), "a",
         "error: grammar error\n"
         "\n"
         " --> <inline 1>:1:13\n"
         "  |\n"
         "1 | a = { \"a\" ~ b }\n"
         "  |             ^\n"
         "  |\n"
         "  = rule b is undefined\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Outcome outcome = run_with_input(row.args, row.input);
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, row.err);
    }
}

// --brief: the rule-level error of a generated parser's default, with or without --detail.
TEST_F(Cli, ParseBriefReportsTheRuleLevelError) {
    write("list.vorn", list_grammar);
    write("bad.txt", "[1,0]");
    const std::string brief_error =
        " --> bad.txt:1:4\n"
        "  |\n"
        "1 | [1,0]\n"
        "  |    ^---\n"
        "  |\n"
        "  = expected item\n";
    struct Row {
        const char* name;
        Args args;
        std::string err;
    };
    const std::vector<Row> rows = {
        {"--brief", parse({"list.vorn", "--rule", "list", "bad.txt", "--brief"}), brief_error},
        {"--brief with --detail",
         parse({"list.vorn", "--rule", "list", "bad.txt", "--detail", "--brief"}),
         brief_error + "\n"
                       "farthest position: 1:4\n"
                       "expected tokens: ^\"x\", '\\u{01}'..'\\u{1f}'\n"
                       "unexpected tokens: \"0\"\n"
                       "call stacks:\n"
                       "  item (in list)\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Outcome outcome = run(row.args);
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.err, row.err);
    }
}

TEST_F(Cli, ParseErrorsInALongLineStayShort) {
    write("list.vorn", list_grammar);
    std::string input = "[1";
    for (int i = 0; i < 100000; ++i) {
        input += ",1";
    }
    input += ",0]";
    const Outcome outcome = run_with_input(parse({"list.vorn", "--rule", "list"}), input);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err.substr(0, 22), " --> <stdin>:1:200004\n");
    EXPECT_LT(outcome.err.size(), 1000U);
}

TEST_F(Cli, ParseUsageErrorsExitTwoWithTheMessageAndItsUsage) {
    write("items.vorn", items_grammar);
    struct Row {
        const char* name;
        Args args;
        std::string message;
    };
    const std::string no_grammar =
        "a grammar is required: a file, --grammar PATH or --grammar-inline TEXT";
    const std::vector<Row> rows = {
        {"nothing", parse({}), no_grammar},
        {"no grammar", parse({"--rule", "doc"}), no_grammar},
        {"no rule", parse({"items.vorn", "in.txt"}), "option --rule is required"},
        {"empty rule", parse({"items.vorn", "--rule="}), "option --rule needs a value"},
        {"rule given twice", parse({"items.vorn", "--rule", "doc", "--rule", "item"}),
         "option --rule given twice"},
        {"--rule without value", parse({"items.vorn", "--rule"}), "option --rule needs a value"},
        {"two inputs", parse({"--grammar", "items.vorn", "--rule", "doc", "a.txt", "b.txt"}),
         "more than one input: a.txt, b.txt (with --grammar or --grammar-inline, every other "
         "argument is input)"},
        {"a grammar file and an input beside --grammar-inline",
         parse({"items.vorn", "--grammar-inline", "x = { \"x\" }", "--rule", "doc", "-"}),
         "more than one input: items.vorn, - (with --grammar or --grammar-inline, every other "
         "argument is input)"},
        {"unknown format", parse({"items.vorn", "--rule", "doc", "--format", "xml"}),
         "option --format: unknown format xml (tree, json, alternate or none)"},
        {"format given twice",
         parse({"items.vorn", "--rule", "doc", "--format=json", "--format=tree"}),
         "option --format given twice"},
        {"--detail with a value", parse({"items.vorn", "--rule", "doc", "--detail=yes"}),
         "option --detail takes no value"},
        {"--detail given twice", parse({"items.vorn", "--rule", "doc", "--detail", "--detail"}),
         "option --detail given twice"},
        {"grammar from standard input", parse({"-", "in.txt", "--rule", "doc"}),
         "a grammar file cannot be - (standard input is for the input)"},
        {"a lone - is the grammar", parse({"-", "--rule", "doc"}),
         "a grammar file cannot be - (standard input is for the input)"},
        {"unknown option", parse({"items.vorn", "--rule", "doc", "--show-optimized"}),
         "unknown option --show-optimized"},
        {"unknown short option", parse({"items.vorn", "--rule", "doc", "-x"}), "unknown option -x"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Outcome outcome = run(row.args);
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, "error: " + row.message + "\n\n" + parse_usage + "\n");
    }
}

TEST_F(Cli, ParseOfADeeplyNestedInputEndsAtTheDepthLimit) {
    // Ten million levels: deeper than the large stack the command parses on lets it go.
    write("deep.txt", std::string(10000000, '['));
    const Outcome outcome =
        run(parse({"--grammar-inline", "a = { \"[\" ~ a? ~ \"]\" }", "--rule", "a", "deep.txt"}));
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err.substr(0, 16), " --> deep.txt:1:") << outcome.err.substr(0, 100);
    const std::string end = "\n  |\n  = nesting depth limit reached\n";
    ASSERT_GE(outcome.err.size(), end.size());
    EXPECT_EQ(outcome.err.substr(outcome.err.size() - end.size()), end);
}

TEST_F(Cli, ParsePrintsEveryLevelOfANestedInput) {
    // Deep enough to show the walk, shallow enough for the depth limit of a sanitized build.
    const int depth = 256;
    const auto width = static_cast<std::size_t>(depth);
    write("nested.txt", std::string(width, '[') + std::string(width, ']'));
    const Args args = {"--grammar-inline", "a = { \"[\" ~ a? ~ \"]\" }", "--rule", "a",
                       "nested.txt"};

    Outcome outcome = run(parse(args));
    ASSERT_EQ(outcome.status, 0) << outcome.err.substr(0, 1000);
    std::string tree;
    for (int i = 0; i < depth; ++i) {
        // Levels past the 64th keep the 65th's indentation and show their level.
        tree += i < 64 ? std::string(2 * static_cast<std::size_t>(i), ' ')
                       : std::string(128, ' ') + "[" + std::to_string(i + 1) + "] ";
        tree += "a 1:" + std::to_string(i + 1) + "-1:" + std::to_string(2 * depth - i + 1) +
                (i + 1 < depth ? "\n" : " \"[]\"\n");
    }
    EXPECT_EQ(outcome.out, tree);

    Args json_args = args;
    json_args.emplace_back("--format=json");
    outcome = run(parse(json_args));
    ASSERT_EQ(outcome.status, 0) << outcome.err.substr(0, 1000);
    const std::string innermost =
        json_leaf("a", place(depth - 1, 1, depth), place(depth + 1, 1, depth + 2), "\"[]\"");
    const std::string first =
        "[" + json_pair("a", place(0, 1, 1), place(2 * depth, 1, 2 * depth + 1), "\"children\":[{");
    EXPECT_EQ(outcome.out.substr(0, first.size()), first);
    std::string rest = innermost;
    for (int i = 1; i < depth; ++i) {
        rest += "]}";
    }
    rest += "]\n";
    ASSERT_GE(outcome.out.size(), rest.size());
    EXPECT_EQ(outcome.out.substr(outcome.out.size() - rest.size()), rest);
}

// --- grammar sources: joining, and where their errors are shown ---

TEST_F(Cli, GrammarSourcesJoinLineByLine) {
    write("commented.vorn", "a = { \"a\" }\n// ends here");
    write("carriage.vorn", "a = { \"a\" } // ends here\r");
    write("next.vorn", "b = { \"b\" }\n");
    write("bom.vorn",
          "\xEF\xBB\xBF"
          "b = { \"b\" }");
    struct Row {
        const char* name;
        Args args;
    };
    const std::vector<Row> rows = {
        {"a file ending in a line comment",
         parse({"commented.vorn", "next.vorn", "--rule", "b", "-"})},
        {"a file ending in a carriage return",
         parse({"carriage.vorn", "next.vorn", "--rule", "b", "-"})},
        {"inline text ending in a line comment",
         parse({"--grammar-inline", "a = { \"a\" } // ends here", "--grammar-inline",
                "b = { \"b\" }", "--rule", "b"})},
        {"a file starting with a byte order mark", parse({"bom.vorn", "--rule", "b", "-"})},
        {"a byte order mark on a later file",
         parse({"commented.vorn", "bom.vorn", "--rule", "b", "-"})},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Outcome outcome = run_with_input(row.args, "b");
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.err, "");
        EXPECT_EQ(outcome.out, "b 1:1-1:2 \"b\"\n");
    }
}

TEST_F(Cli, GrammarErrorsNameTheSourceTheyLieIn) {
    write("g.vorn",
          "// items, separated by commas\n"
          "word = { ASCII_ALPHA+ }\n"
          "item = { word }\n"
          "lists = { item ~ (\", \" ~ itme)* }\n");
    write("a.vorn", "a = { \"a\" }\n// ends here");
    write("syntax.vorn", "b = { \"b\" ~ }");
    write("open.vorn", "a = { \"a\" }\n/* open\n");
    write("bom.vorn",
          "\xEF\xBB\xBF"
          "a = { b }");
    write("runs_on.vorn", "w = { (\"\" ~\n \"\"");
    write("runs_to.vorn", " ~ \"\")* }\n");
    struct Row {
        const char* name;
        Args args;
        std::string message;
    };
    const std::vector<Row> rows = {
        {"one file", check({"g.vorn"}),
         "grammar error\n"
         "\n"
         " --> g.vorn:4:26\n"
         "  |\n"
         "4 | lists = { item ~ (\", \" ~ itme)* }\n"
         "  |                          ^--^\n"
         "  |\n"
         "  = rule itme is undefined"},
        {"a syntax error in the second file", check({"a.vorn", "syntax.vorn"}),
         "error parsing \n"
         " --> syntax.vorn:1:13\n"
         "  |\n"
         "1 | b = { \"b\" ~ }\n"
         "  |             ^---\n"
         "  |\n"
         "  = expected term"},
        {"inline sources counted apart from files",
         check({"--grammar-inline", "x = { y }", "a.vorn", "--grammar-inline", "z = { w }"}),
         "grammar error\n"
         "\n"
         " --> <inline 1>:1:7\n"
         "  |\n"
         "1 | x = { y }\n"
         "  |       ^\n"
         "  |\n"
         "  = rule y is undefined\n"
         "\n"
         " --> <inline 2>:1:7\n"
         "  |\n"
         "1 | z = { w }\n"
         "  |       ^\n"
         "  |\n"
         "  = rule w is undefined"},
        {"a comment left open before the next file", check({"open.vorn", "a.vorn"}),
         "error parsing \n"
         " --> open.vorn:2:1\n"
         "  |\n"
         "2 | /* open\n"
         "  | ^---\n"
         "  |\n"
         "  = expected EOI or rule"},
        {"columns after a byte order mark", check({"bom.vorn"}),
         "grammar error\n"
         "\n"
         " --> bom.vorn:1:7\n"
         "  |\n"
         "1 | a = { b }\n"
         "  |       ^\n"
         "  |\n"
         "  = rule b is undefined"},
        {"a stretch running on into the next file ends with its own",
         check({"runs_on.vorn", "runs_to.vorn"}),
         "grammar error\n"
         "\n"
         " --> runs_on.vorn:1:7\n"
         "  |\n"
         "1 | w = { (\"\" ~\n"
         "2 |  \"\"␊\n"
         "  |   ^---^\n"
         "  |\n"
         "  = expression inside repetition cannot fail and will repeat infinitely"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Outcome outcome = run(row.args);
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, "error: " + row.message + "\n");
    }
}

// --- control characters in what the command prints ---

TEST_F(Cli, ControlCharactersFromInputsAndGrammarsPrintEscaped) {
    write("c1.txt", "a\xC2\x9B\x1B");
    write("esc.txt", "\x1B\tz");
    write("esc.vorn", "a = { \"\x1B\" ~ b }\n");
    write("c1.vorn", "a = { \"\xC2\x9B\" ~ \"\x7F\" }\n");
    struct Row {
        const char* name;
        Args args;
        std::string input;  // the standard input
        int status;
        std::string out;
        std::string err;
    };
    const Args any = {"--grammar-inline", "a = { ANY* }", "--rule", "a", "c1.txt"};
    const auto with_any = [&any](Args more) {
        Args args = any;
        args.insert(args.end(), more.begin(), more.end());
        return parse(args);
    };
    const std::vector<Row> rows = {
        {"a C1 control in the tree", with_any({}), "", 0, "a 1:1-1:4 \"a\\u{9b}\\u{1b}\"\n", ""},
        {"a C1 control in JSON", with_any({"--format=json"}), "", 0,
         "[" + json_leaf("a", place(0, 1, 1), place(4, 1, 4), "\"a\\u009b\\u001b\"") + "]\n", ""},
        {"the input's line in a parse error, the mark moved past the escape",
         parse({"--grammar-inline", "a = { ANY ~ ANY ~ b }\nb = { \"x\" }", "--rule", "a",
                "esc.txt"}),
         "", 1, "",
         " --> esc.txt:1:3\n"
         "  |\n"
         "1 | \\u{1b}\tz\n"
         "  |       \t^---\n"
         "  |\n"
         "  = expected \"x\"\n"},
        {"the grammar's line in a grammar error", check({"esc.vorn"}), "", 1, "",
         "error: grammar error\n"
         "\n"
         " --> esc.vorn:1:13\n"
         "  |\n"
         "1 | a = { \"\\u{1b}\" ~ b }\n"
         "  |                  ^\n"
         "  |\n"
         "  = rule b is undefined\n"},
        {"a stretch of marks spans the escapes",
         check({"--grammar-inline", "a = { (\"\x1B\"?)* }"}), "", 1, "",
         "error: grammar error\n"
         "\n"
         " --> <inline 1>:1:7\n"
         "  |\n"
         "1 | a = { (\"\\u{1b}\"?)* }\n"
         "  |       ^----------^\n"
         "  |\n"
         "  = expression inside repetition cannot fail and will repeat infinitely\n"},
        {"the grammar's line in a syntax error", check({"--grammar-inline", "a = { \"\x1B\" ~ }"}),
         "", 1, "",
         "error: error parsing \n"
         " --> <inline 1>:1:13\n"
         "  |\n"
         "1 | a = { \"\\u{1b}\" ~ }\n"
         "  |                  ^---\n"
         "  |\n"
         "  = expected term\n"},
        {"the optimized rules", check({"c1.vorn", "--show-optimized"}), "", 0,
         "a = { \"\\u{9b}\" ~ \"\\x7F\" }\n", ""},
        {"a file name in a message",
         parse({"--grammar-inline", "a = { ANY }", "--rule", "a", "in\x1B\xFF.txt"}), "", 1, "",
         "error: cannot read in\\u{1b}\\x{ff}.txt: No such file or directory\n"},
        {"an argument in a usage error", check({"--grammar-inline", grammar, "--x\x1B"}), "", 2, "",
         "error: unknown option --x\\u{1b}\n\n" + std::string(check_usage) + "\n"},
        {"a range in the detail of a failure",
         parse({"--grammar-inline", "a = { \"a\" ~ '\\u{80}'..'\\u{9f}' }", "--rule", "a",
                "--detail"}),
         "ab", 1, "",
         " --> <stdin>:1:2\n"
         "  |\n"
         "1 | ab\n"
         "  |  ^---\n"
         "  |\n"
         "  = expected '\\u{80}'..'\\u{9f}'\n"
         "\n"
         "farthest position: 1:2\n"
         "expected tokens: '\\u{80}'..'\\u{9f}'\n"
         "unexpected tokens: none\n"
         "call stacks:\n"
         "  a\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Outcome outcome = run_with_input(row.args, row.input);
        EXPECT_EQ(outcome.status, row.status);
        EXPECT_EQ(outcome.out, row.out);
        EXPECT_EQ(outcome.err, row.err);
    }
}

// --- vorn parse: no output, a call limit, deep trees ---

TEST_F(Cli, ParseWithoutOutputAndWithACallLimit) {
    write("in.txt", "aaaa");
    struct Row {
        const char* name;
        const char* rule;
        Args more;  // after the grammar, the rule and the input
        int status;
        std::string out;
        std::string err;  // for a usage error, the message
    };
    const std::string failure =
        " --> in.txt:1:1\n"
        "  |\n"
        "1 | aaaa\n"
        "  | ^---\n"
        "  |\n"
        "  = ";
    const std::string tree = "a 1:1-1:5\n  EOI 1:5-1:5 \"\"\n";
    const std::vector<Row> rows = {
        {"--format=none prints nothing on success", "a", {"--format=none"}, 0, "", ""},
        {"--format none prints the error of a failure",
         "b",
         {"--format", "none"},
         1,
         "",
         failure + "expected \"b\"\n"},
        {"a call limit the parse reaches",
         "a",
         {"--call-limit", "5"},
         1,
         "",
         failure + "call limit reached\n"},
        {"a call limit the parse stays under", "a", {"--call-limit=50"}, 0, tree, ""},
        {"0 is no limit", "a", {"--call-limit", "0"}, 0, tree, ""},
        {"a negative limit",
         "a",
         {"--call-limit=-1"},
         2,
         "",
         "option --call-limit: -1 is not a number of calls (0 for no limit)"},
        {"a sign",
         "a",
         {"--call-limit=+5"},
         2,
         "",
         "option --call-limit: +5 is not a number of calls (0 for no limit)"},
        {"not a number",
         "a",
         {"--call-limit", "5x"},
         2,
         "",
         "option --call-limit: 5x is not a number of calls (0 for no limit)"},
        {"an empty limit", "a", {"--call-limit="}, 2, "", "option --call-limit needs a value"},
        {"a limit too large",
         "a",
         {"--call-limit", "99999999999999999999999"},
         2,
         "",
         "option --call-limit: 99999999999999999999999 is too large"},
        {"a limit given twice",
         "a",
         {"--call-limit", "5", "--call-limit", "6"},
         2,
         "",
         "option --call-limit given twice"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Args args = {"--grammar-inline", "a = { (\"a\" ~ \"a\"?)* ~ EOI }\nb = { \"b\" }", "--rule",
                     row.rule, "in.txt"};
        args.insert(args.end(), row.more.begin(), row.more.end());
        const Outcome outcome = run(parse(args));
        EXPECT_EQ(outcome.status, row.status);
        EXPECT_EQ(outcome.out, row.out);
        EXPECT_EQ(outcome.err,
                  row.status == 2 ? "error: " + row.err + "\n\n" + parse_usage + "\n" : row.err);
    }
}

TEST_F(Cli, ParseOutputOfADeepInputIsLinearInItsDepth) {
    struct Row {
        const char* format;
        std::size_t depth;
        std::size_t line;  // a bound on the bytes a level prints
    };
    // Fifty thousand levels stay within the depth limit of a sanitized build. The tree form's
    // row is shallower, so that indentation growing with the depth again would write a hundred
    // megabytes, not gigabytes. A level's line is at most 128 spaces of indentation and about
    // 40 characters in the tree form, about 110 characters in JSON.
    const std::vector<Row> rows = {
        {"tree", 10000, 200},
        {"json", 50000, 200},
        {"alternate", 50000, 40},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.format);
        write("deep.txt", std::string(row.depth, '[') + std::string(row.depth, ']'));
        const Outcome outcome =
            run(parse({"--grammar-inline", "a = { \"[\" ~ a? ~ \"]\" }", "--rule", "a", "deep.txt",
                       std::string("--format=") + row.format}));
        ASSERT_EQ(outcome.status, 0) << outcome.err.substr(0, 1000);
        EXPECT_EQ(outcome.err, "");
        EXPECT_LE(outcome.out.size(), row.depth * row.line);
    }
}

// --- vorn help ---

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
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Outcome outcome = run(row.args);
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.err, "");
        EXPECT_EQ(outcome.out, run(row.same_as).out);
        // Every command's help says what it does and what its exit status means.
        if (row.args.size() == 2 && row.args[1] != "--help") {
            const std::size_t after_usage = outcome.out.find("\n\n") + 2;
            EXPECT_NE(outcome.out.compare(after_usage, 2, "  "), 0) << "no description";
            EXPECT_NE(outcome.out.find("\n\nExit status: 0 "), std::string::npos);
        }
    }
    const std::vector<std::pair<Args, std::string>> errors = {
        {{"help", "frobnicate"}, "unknown command frobnicate"},
        {{"help", "parse", "check"}, "unexpected argument check"},
    };
    for (const auto& [args, message] : errors) {
        SCOPED_TRACE(message);
        const Outcome outcome = run(args);
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, "error: " + message + "\n\n" + overview_usage + "\n");
    }
}

// --- grammar warnings ---

TEST_F(Cli, GrammarWarningsGoToStandardErrorWithoutFailing) {
    write("ranges.vorn", "a = { 'z'..'a' | 'a'..'a' }\nb = { 'b'..'\\u{01}' }\n");
    const std::string warnings =
        "warning: grammar warning\n"
        "\n"
        " --> ranges.vorn:1:7\n"
        "  |\n"
        "1 | a = { 'z'..'a' | 'a'..'a' }\n"
        "  |       ^------^\n"
        "  |\n"
        "  = range 'z'..'a' matches nothing: its first character comes after its last\n"
        "\n"
        " --> ranges.vorn:2:7\n"
        "  |\n"
        "2 | b = { 'b'..'\\u{01}' }\n"
        "  |       ^-----------^\n"
        "  |\n"
        "  = range 'b'..'\\u{01}' matches nothing: its first character comes after its last\n";
    struct Row {
        const char* name;
        Args args;
        int status;
        std::string out;
        std::string err;
        std::set<std::string> written;
    };
    const std::vector<Row> rows = {
        {"check", check({"ranges.vorn"}), 0, "", warnings, {}},
        {"check --show-optimized",
         check({"ranges.vorn", "--show-optimized"}),
         0,
         "a = { 'z'..'a' | 'a'..'a' }\nb = { 'b'..'\\x01' }\n",
         warnings,
         {}},
        {"generate",
         generate({"--name", "P", "--grammar", "ranges.vorn", "--out", "p"}),
         0,
         "",
         warnings,
         {"p.hpp", "p.cpp"}},
        {"a range of one character",
         check({"--grammar-inline", "a = { 'a'..'a' }"}),
         0,
         "",
         "",
         {}},
        {"a grammar of comments alone",
         check({"--grammar-inline", "// nothing\n"}),
         0,
         "",
         "warning: grammar warning\n"
         "\n"
         " --> <inline 1>:1:1\n"
         "  |\n"
         "1 | // nothing\n"
         "  | ^---\n"
         "  |\n"
         "  = the grammar has no rules\n",
         {}},
        {"an empty grammar",
         check({"--grammar-inline", ""}),
         0,
         "",
         "warning: grammar warning\n"
         "\n"
         " --> <inline 1>:1:1\n"
         "  |\n"
         "1 | \n"
         "  | ^---\n"
         "  |\n"
         "  = the grammar has no rules\n",
         {}},
    };
    const std::set<std::string> before = files();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Outcome outcome = run(row.args);
        EXPECT_EQ(outcome.status, row.status);
        EXPECT_EQ(outcome.out, row.out);
        EXPECT_EQ(outcome.err, row.err);
        EXPECT_EQ(take_new(before), row.written);
    }
}

}  // namespace
