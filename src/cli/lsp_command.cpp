#include "cli/lsp_command.hpp"

#include <csignal>
#include <cstdlib>
#include <iostream>

#include "cli/usage_error.hpp"
#if VORN_WITH_LSP
#include "lsp/server.hpp"
#endif

#ifndef VORN_VERSION
#define VORN_VERSION "unknown"
#endif

namespace vorn_cli {

namespace {

constexpr std::string_view lsp_usage_text = "usage: vorn lsp [--stdio]";

constexpr std::string_view lsp_details =
    "\n"
    "Runs the language server for grammar files: speaks the language server protocol over\n"
    "standard input and output, for an editor that starts it. Reports every error and warning\n"
    "of a grammar as it is edited, and offers go to definition, references, hover, completion,\n"
    "rename, document symbols and formatting.\n"
    "\n"
    "  --stdio  talk over standard input and output (the default and only way)\n"
    "\n"
    "Exit status: 0 when the client shut the server down before it exited, 1 otherwise, 2 for\n"
    "a bad command line.\n";

}  // namespace

std::string_view lsp_usage() noexcept {
    return lsp_usage_text;
}

std::string lsp_help() {
    return std::string(lsp_usage_text) + '\n' + std::string(lsp_details);
}

void run_lsp(const std::vector<std::string_view>& arguments) {
    for (const std::string_view argument : arguments) {
        if (argument != "--stdio") {
            throw UsageError("unexpected argument " + std::string(argument));
        }
    }
#if VORN_WITH_LSP
#ifdef SIGPIPE
    // A client gone away must end the server at the end of its input, not by a signal.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    // Like every command, the server runs on the large stack of Note [running on a large
    // stack], so a deep grammar is analysed as far as `vorn check` would check it.
    std::ios_base::sync_with_stdio(false);
    std::cin.tie(nullptr);
    vorn_lsp::Server server(std::cin, std::cout, VORN_VERSION);
    const int status = server.run();
    std::cout.flush();
    std::exit(status);
#else
    std::cerr << "vorn lsp: this vorn was built without its language server (which needs "
                 "nlohmann/json 3 at build time)\n";
    std::exit(1);
#endif
}

}  // namespace vorn_cli
