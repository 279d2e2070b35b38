// The vorn command: argument handling only. Picks the command, shows the help and reports
// what ends a run; each command lives in its own file (generate_command). See `vorn --help`.

#include <exception>
#include <iostream>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "cli/generate_command.hpp"
#include "generator/parse_derive.hpp"
#include "meta/failure.hpp"

#ifndef VORN_VERSION
#define VORN_VERSION "unknown"
#endif

namespace {

constexpr std::string_view overview =
    "vorn: a PEG parser generator for C++\n"
    "\n"
    "usage: vorn generate --name NAME [options]   generate a parser from a grammar\n"
    "       vorn --help                           show this text\n"
    "       vorn --version                        show the version\n"
    "\n";

bool is_help(std::string_view argument) {
    return argument == "--help" || argument == "-h";
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    try {
        if (arguments.empty()) {
            throw vorn_generator::UsageError("a command is required");
        }
        if (is_help(arguments[0])) {
            std::cout << overview << vorn_cli::generate_help();
            return 0;
        }
        if (arguments[0] == "--version") {
            std::cout << "vorn " << VORN_VERSION << '\n';
            return 0;
        }
        if (arguments[0] != "generate") {
            throw vorn_generator::UsageError("unknown command " + std::string(arguments[0]));
        }
        if (arguments.size() == 2 && is_help(arguments[1])) {
            std::cout << vorn_cli::generate_help();
            return 0;
        }
        vorn_cli::run_generate({arguments.begin() + 1, arguments.end()});
    } catch (const vorn_generator::UsageError& e) {
        std::cerr << "error: " << e.what() << "\n\n" << vorn_generator::generate_usage() << '\n';
        return 2;
    } catch (const vorn_meta::Failure& e) {
        std::cerr << "error: " << e.what() << '\n';
        return 1;
    } catch (const std::bad_alloc&) {
        std::cerr << "error: out of memory\n";
        return 1;
    } catch (const std::exception& e) {
        // A contract violation inside vorn: a bug, reported as such rather than as a crash.
        std::cerr << "error: internal error: " << e.what() << '\n';
        return 1;
    }
}
