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

// Runs the command with `args` in `dir`, stdout and stderr going to files in `capture`. The
// environment is the test's own without VORN_MANIFEST_DIR, plus `env` ("NAME=VALUE" entries).
Outcome run_command(const fs::path& dir, const fs::path& capture, Args args, Args env) {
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
    const std::string out_path = (capture / "stdout").string();
    const std::string err_path = (capture / "stderr").string();
    const std::string dir_path = dir.string();

    const pid_t pid = fork();
    if (pid == 0) {
        const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 ||
            chdir(dir_path.c_str()) != 0) {
            _exit(126);
        }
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
        return run_command(work_, root_, args, env);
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
    struct Row {
        const char* name;
        Args args;
        std::string out;  // the expected stdout, or a prefix of it when `prefix`
        bool prefix;
    };
    const std::vector<Row> rows = {
        {"--help", {"--help"}, "vorn: a PEG parser generator for C++\n", true},
        {"-h", {"-h"}, "vorn: a PEG parser generator for C++\n", true},
        {"--version", {"--version"}, "vorn 0.1.0\n", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Outcome outcome = run(row.args);
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.err, "");
        if (row.prefix) {
            EXPECT_EQ(outcome.out.substr(0, row.out.size()), row.out);
            EXPECT_NE(outcome.out.find(std::string(usage) + "\n"), std::string::npos)
                << outcome.out;
            for (const char* option : {"--name", "--namespace", "--grammar ", "--grammar-inline",
                                       "--manifest-dir", "--out", "--header ", "--source",
                                       "--header-only", "--no-include-grammar", "--depfile"}) {
                EXPECT_NE(outcome.out.find(std::string("\n  ") + option), std::string::npos)
                    << option;
            }
        } else {
            EXPECT_EQ(outcome.out, row.out);
        }
        EXPECT_EQ(take_new({}), std::set<std::string>{});
    }
}

TEST_F(Cli, UsageErrorsExitTwoWithTheMessageAndTheUsage) {
    struct Row {
        const char* name;
        Args args;
        std::string message;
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
        {"no arguments", {}, "a command is required"},
        {"unknown command", {"frobnicate"}, "unknown command frobnicate"},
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
        EXPECT_EQ(outcome.err, "error: " + row.message + "\n\n" + usage + "\n");
        EXPECT_EQ(take_new({}), std::set<std::string>{});
    }
}

TEST_F(Cli, RunFailuresExitOneWithOneMessageAndWriteNothing) {
    write("good.vorn", "b = { \"b\" }\n");
    write("bad.vorn", "a = { \"\xFF\" }");
    write("surrogate.vorn", "a = { \"\xED\xA0\x80\" }");
    write("dir/inside.vorn", grammar);
    // The first file ends inside a line comment with no line break, so the second file's first
    // line joins the comment and `b` is never defined; positions count in the joined text.
    write("commented.vorn", "a = { \"a\" }\n// ends here");
    write("next.vorn", "b = { \"b\" }\nc = { a ~ b }\n");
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
         " --> 1:11\n"
         "  |\n"
         "1 | a = { b ~ }\n"
         "  |           ^---\n"
         "  |\n"
         "  = expected term"},
        {"syntax error naming renamed meta rules", with({"--grammar-inline", "= x"}),
         "error parsing \n"
         " --> 1:1\n"
         "  |\n"
         "1 | = x\n"
         "  | ^---\n"
         "  |\n"
         "  = expected EOI, rule, or //!"},
        {"syntax error naming an operator", with({"--grammar-inline", "a"}),
         "error parsing \n"
         " --> 1:2\n"
         "  |\n"
         "1 | a\n"
         "  |  ^---\n"
         "  |\n"
         "  = expected `=`"},
        {"grammar errors", with({"--grammar-inline", "a = { b } a = { \"x\" }"}),
         "grammar error\n"
         "\n"
         " --> 1:11\n"
         "  |\n"
         "1 | a = { b } a = { \"x\" }\n"
         "  |           ^\n"
         "  |\n"
         "  = rule a already defined\n"
         "\n"
         " --> 1:7\n"
         "  |\n"
         "1 | a = { b } a = { \"x\" }\n"
         "  |       ^\n"
         "  |\n"
         "  = rule b is undefined"},
        {"sources joined with no separator",
         with({"--grammar", "commented.vorn", "--grammar", "next.vorn"}),
         "grammar error\n"
         "\n"
         " --> 3:11\n"
         "  |\n"
         "3 | c = { a ~ b }\n"
         "  |           ^\n"
         "  |\n"
         "  = rule b is undefined"},
        {"inline text joined to a file",
         with({"--grammar", "commented.vorn", "--grammar-inline", "b = { \"b\" }\nc = { ~ }"}),
         "error parsing \n"
         " --> 3:7\n"
         "  |\n"
         "3 | c = { ~ }\n"
         "  |       ^---\n"
         "  |\n"
         "  = expected expression"},
        {"failed check in a large grammar that fails later too", with({"--grammar", "large.vorn"}),
         "grammar error\n"
         "\n"
         " --> 1:7\n"
         "  |\n"
         "1 | w = { \"\"* }\n"
         "  |       ^-^\n"
         "  |\n"
         "  = expression inside repetition cannot fail and will repeat infinitely"},
        {"two rules with one C++ name",
         with({"--grammar-inline", "char = { \"a\" } char_ = { \"b\" }"}),
         "rule char and rule char_ both map to the C++ name char_"},
        {"output directory missing", with(inline_grammar, {"--out", "missing/o"}),
         "cannot write missing/o.hpp: No such file or directory"},
        {"source directory missing",
         with(inline_grammar, {"--header", "out/p.hpp", "--source", "missing/p.cpp"}),
         "cannot write missing/p.cpp: No such file or directory"},
        {"depfile directory missing",
         with(inline_grammar, {"--out", "o", "--depfile", "missing/o.d"}),
         "cannot write missing/o.d: No such file or directory"},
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
            if (name != "o.d") {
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
               "--grammar-inline", "//", "--grammar", "g.vorn"}),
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

}  // namespace
