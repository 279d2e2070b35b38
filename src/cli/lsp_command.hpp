#ifndef VORN_CLI_LSP_COMMAND_HPP
#define VORN_CLI_LSP_COMMAND_HPP

#include <string>
#include <string_view>
#include <vector>

namespace vorn_cli {

/// The usage text of `vorn lsp`.
[[nodiscard]] std::string_view lsp_usage() noexcept;
/// The usage text of `vorn lsp` and what it does.
[[nodiscard]] std::string lsp_help();

/// Runs `vorn lsp` with the arguments after the command's name (`--stdio` alone, or none):
/// serves the language server protocol on standard input and output until the client says
/// `exit` or the input ends, and ends the process with the server's status (0 after a
/// `shutdown`, else 1). Throws `UsageError` for a bad command line.
[[noreturn]] void run_lsp(const std::vector<std::string_view>& arguments);

}  // namespace vorn_cli

#endif
