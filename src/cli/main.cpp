// The vorn command: argument handling only. Picks the command, shows the help and reports
// what ends a run; each command lives in its own file (generate_command, check_command,
// parse_command, test_command, fmt_command, lsp_command). See `vorn --help`.

#include <exception>
#include <iostream>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "base/failure.hpp"
#include "base/large_stack.hpp"
#include "cli/check_command.hpp"
#include "cli/command_options.hpp"
#include "cli/fmt_command.hpp"
#include "cli/generate_command.hpp"
#include "cli/generate_options.hpp"
#include "cli/lsp_command.hpp"
#include "cli/parse_command.hpp"
#include "cli/test_command.hpp"
#include "cli/usage_error.hpp"
#include "report/visible_message.hpp"

#ifndef VORN_VERSION
// Fallback for a build that defines no version: `vorn --version` then prints "vorn unknown".
#define VORN_VERSION "unknown"
#endif

namespace {

constexpr std::string_view title = "vorn: a PEG parser generator for C++\n\n";

// Serves twice: as the top of `vorn --help` and as the usage under an error raised before a
// command is recognised. It ends without a newline because both places add one.
constexpr std::string_view overview_usage =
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

// A command: its name, usage, help and what runs it (it ends the process or throws).
struct Command {
    std::string_view name;
    std::string_view (*usage)();
    std::string (*help)();
    // Gets only the arguments after the command's name.
    void (*run)(const std::vector<std::string_view>&);
};

// The order here is the order of the help texts in `vorn --help`. An entry is enough for lookup
// and `vorn help NAME`, but `overview_usage` is separate text and has to be extended by hand.
// `help` and `--version` are matched before this table is searched, so entries with those names
// would never run.
const Command commands[] = {
    {"generate", vorn_cli::generate_usage, vorn_cli::generate_help, vorn_cli::run_generate},
    {"check", vorn_cli::check_usage, vorn_cli::check_help, vorn_cli::run_check},
    {"parse", vorn_cli::parse_usage, vorn_cli::parse_help, vorn_cli::run_parse},
    {"test", vorn_cli::test_usage, vorn_cli::test_help, vorn_cli::run_test},
    {"fmt", vorn_cli::fmt_usage, vorn_cli::fmt_help, vorn_cli::run_fmt},
    {"lsp", vorn_cli::lsp_usage, vorn_cli::lsp_help, vorn_cli::run_lsp},
};

bool is_help(std::string_view argument) {
    return argument == "--help" || argument == "-h";
}

// Matches whole names only, so `gen` finds nothing. The result points into the static table and
// stays valid for the whole run; null means no such command.
const Command* find_command(std::string_view name) {
    for (const Command& command : commands) {
        if (command.name == name) {
            return &command;
        }
    }
    return nullptr;
}

// `vorn --help`: the overview and every command's help.
void show_overview() {
    std::cout << title << overview_usage << '\n';
    for (const Command& command : commands) {
        std::cout << '\n' << command.help();
    }
}

// `vorn help [COMMAND]`, whose `arguments` follow `help`: as `vorn --help` or `vorn COMMAND
// --help`.
void run_help(const std::vector<std::string_view>& arguments) {
    // `vorn help check parse` complains about `parse`, the first argument too many.
    if (arguments.size() > 1) {
        throw vorn_cli::UsageError("unexpected argument " + std::string(arguments[1]));
    }
    // The emptiness test has to come first, since `arguments[0]` does not exist in an empty
    // vector.
    if (arguments.empty() || is_help(arguments[0])) {
        show_overview();
        return;
    }
    const Command* command = find_command(arguments[0]);
    if (command == nullptr) {
        // `main` has not chosen a command's usage at this point, so this error is shown with the
        // overview, which lists the valid names.
        throw vorn_cli::UsageError("unknown command " + std::string(arguments[0]));
    }
    std::cout << command->help();
}

}  // namespace

int main(int argc, char** argv) {
    // Leaves out the program name. The views point into `argv`, so no text is copied.
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    // Declared outside the `try` so that the `UsageError` handler can read it. It is narrowed to
    // one command's usage once that command is known.
    std::string_view usage = overview_usage;
    try {
        if (arguments.empty()) {
            throw vorn_cli::UsageError("a command is required");
        }
        if (is_help(arguments[0])) {
            show_overview();
            return 0;
        }
        if (arguments[0] == "help") {
            run_help({arguments.begin() + 1, arguments.end()});
            return 0;
        }
        if (arguments[0] == "--version") {
            std::cout << "vorn " << VORN_VERSION << '\n';
            return 0;
        }
        const Command* command = find_command(arguments[0]);
        if (command == nullptr) {
            throw vorn_cli::UsageError("unknown command " + std::string(arguments[0]));
        }
        // Must be set before the command runs: a `UsageError` thrown from there is then shown with
        // this command's usage instead of the overview.
        usage = command->usage();
        // Only `vorn COMMAND --help` exactly is answered here. With further arguments, as in `vorn
        // check a --help`, the flag is left to the command's own argument reading.
        if (arguments.size() == 2 && is_help(arguments[1])) {
            std::cout << command->help();
            return 0;
        }
        // See Note [running on a large stack].
        vorn_base::run_on_large_stack([&] {
            // Drops the command's name: `vorn check a b` hands over `a` and `b`.
            command->run({arguments.begin() + 1, arguments.end()});
        });
        // Reached only by a command that returns; `run_parse` and `run_lsp` end the process
        // themselves.
        return 0;
    } catch (const vorn_cli::UsageError& e) {
        // The message can quote an argument as the user typed it, hence the detour through
        // `visible_message`. Status 2 sets a bad command line apart from the failures below, which
        // give 1.
        std::cerr << "error: " << vorn_report::visible_message(e.what()) << "\n\n" << usage << '\n';
        return 2;
    } catch (const vorn_base::Failure& e) {
        // No usage text here: the command line was understood, and the work itself failed.
        std::cerr << "error: " << vorn_report::visible_message(e.message()) << '\n';
        return 1;
    } catch (const std::bad_alloc&) {
        // This handler must stay above the one for `std::exception`, the base class of
        // `std::bad_alloc`, or running out of memory would be reported as an internal error.
        std::cerr << "error: out of memory\n";
        return 1;
    } catch (const std::exception& e) {
        // A contract violation inside vorn: a bug, reported as such rather than as a crash.
        std::cerr << "error: internal error: " << vorn_report::visible_message(e.what()) << '\n';
        return 1;
    }
}
