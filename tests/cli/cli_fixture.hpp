// The vorn command as a user runs it: each test starts the built command in a fresh directory
// and checks its exit status, what it prints and which files it leaves behind.
//
// Shared by the command's tests: the `Cli` fixture, which runs the command, the usages it
// prints, and builders of command lines and of expected output.

#ifndef VORN_TESTS_CLI_CLI_FIXTURE_HPP
#define VORN_TESTS_CLI_CLI_FIXTURE_HPP

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace cli_test {

namespace fs = std::filesystem;
/// A command line, the command itself left out.
using Args = std::vector<std::string>;

/// What `vorn generate` prints after the first line of a usage error.
constexpr const char* usage =
    "usage: vorn generate --name NAME [--namespace NS]\n"
    "                     (GRAMMAR | - | --grammar PATH | --grammar-inline TEXT)...\n"
    "                     [--manifest-dir DIR]\n"
    "                     (--out PREFIX | --header FILE [--source FILE])\n"
    "                     [--header-only] [--no-include-grammar] [--no-views]\n"
    "                     [--forms fast|plain]\n"
    "                     [--depfile FILE]\n"
    "                     [-- GRAMMAR...]";

/// What `vorn check` prints after the first line of a usage error.
constexpr const char* check_usage =
    "usage: vorn check (GRAMMAR | - | --grammar PATH | --grammar-inline TEXT)...\n"
    "                  [--manifest-dir DIR] [--show-optimized] [--shape[=text|json]]";
/// What `vorn parse` prints after the first line of a usage error.
constexpr const char* parse_usage =
    "usage: vorn parse GRAMMAR... --rule NAME [INPUT | -]\n"
    "                  [--manifest-dir DIR] [--format tree|json|alternate|none]\n"
    "                  [--brief] [--detail] [--call-limit N] [--forms fast|plain]\n"
    "                  [--trace[=RULE,...]] [--trace-limit N] [--stats] [--stats-top N]\n"
    "       vorn parse (--grammar PATH | --grammar-inline TEXT)... --rule NAME [INPUT | -]\n"
    "                  [--manifest-dir DIR] [--format tree|json|alternate|none]\n"
    "                  [--brief] [--detail] [--call-limit N] [--forms fast|plain]\n"
    "                  [--trace[=RULE,...]] [--trace-limit N] [--stats] [--stats-top N]";
/// What `vorn test` prints after the first line of a usage error.
constexpr const char* test_usage =
    "usage: vorn test [PATH...] [--grammar PATH | --grammar-inline TEXT]...\n"
    "                 [--manifest-dir DIR] [--filter TEXT] [--update]\n"
    "                 [--coverage [--coverage-format text|lcov] [--coverage-output FILE]]";
/// What `vorn fmt` prints after the first line of a usage error.
constexpr const char* fmt_usage = "usage: vorn fmt [--check] (GRAMMAR | -)...";
/// What `vorn` prints after a usage error that names no command.
constexpr const char* overview_usage =
    "usage: vorn generate --name NAME\n"
    "                     (GRAMMAR | - | --grammar PATH | --grammar-inline TEXT)...\n"
    "                     (--out PREFIX | --header FILE [--source FILE]) [options]\n"
    "       vorn check (GRAMMAR | - | --grammar PATH | --grammar-inline TEXT)... [options]\n"
    "       vorn parse GRAMMAR... --rule NAME [INPUT | -] [options]\n"
    "       vorn parse (--grammar PATH | --grammar-inline TEXT)... --rule NAME [INPUT | -]\n"
    "                  [options]\n"
    "       vorn test [PATH...] [options]\n"
    "       vorn fmt [--check] (GRAMMAR | -)...\n"
    "       vorn lsp [--stdio]\n"
    "       vorn help [COMMAND]\n"
    "       vorn COMMAND --help\n"
    "       vorn --help\n"
    "       vorn --version\n"
    "\n"
    "  generate  generate a C++ parser from a grammar\n"
    "  check     check a grammar\n"
    "  parse     parse input with a grammar and print the pairs\n"
    "  test      run the cases of grammar test corpora\n"
    "  fmt       format grammar files\n"
    "  lsp       run the language server for grammar files\n"
    "  help      show every command's options (as --help), or one command's";

/// A sound grammar of one rule.
constexpr const char* grammar = "a = { \"a\" }";

/// How a run of the command ended.
struct Outcome {
    int status = -1;  // the exit status; -1 when the command did not exit normally
    std::string out;
    std::string err;
};

/// The whole content of the file at `path`.
std::string slurp(const fs::path& path);

/// Runs the command with `args` in `dir`, stdin reading `input` and stdout and stderr going to
/// files in `capture`. The environment is the test's own without VORN_MANIFEST_DIR, plus `env`
/// ("NAME=VALUE" entries).
Outcome run_command(const fs::path& dir, const fs::path& capture, Args args, Args env,
                    const std::string& input);

/// `vorn generate` with `args`.
Args generate(Args args);

/// `vorn check` with `args`.
Args check(Args args);

/// `vorn parse` with `args`.
Args parse(Args args);

/// `vorn fmt` with `args`.
Args fmt(Args args);

/// `vorn test` with `args`.
Args test(Args args);

/// A fresh working directory per test, removed afterwards.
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

/// `{"offset":B,"line":L,"column":C}`.
std::string place(int offset, int line, int column);

/// A pair in the JSON form, with `rest` after its end: `"text":...,"children":[]}` or
/// `"children":[...]}`.
std::string json_pair(const std::string& rule, const std::string& start, const std::string& end,
                      const std::string& rest);

/// A leaf pair in the JSON form: its text and no children.
std::string json_leaf(const std::string& rule, const std::string& start, const std::string& end,
                      const std::string& text);

}  // namespace cli_test

#endif  // VORN_TESTS_CLI_CLI_FIXTURE_HPP
