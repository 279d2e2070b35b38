#ifndef VORN_CLI_GENERATE_COMMAND_HPP
#define VORN_CLI_GENERATE_COMMAND_HPP

#include <string>
#include <string_view>
#include <vector>

/// The `vorn` command's commands: `generate`, `check` and `parse`.
namespace vorn_cli {

/// The help of `vorn generate`: its usage and every option.
[[nodiscard]] std::string generate_help();

/// Runs `vorn generate` with the arguments after the command's name: writes the parser's files
/// and ends the process with status 0. Throws `UsageError` for a bad command
/// line and `vorn_base::Failure` for a failed run, which then leaves no file behind.
[[noreturn]] void run_generate(const std::vector<std::string_view>& arguments);

}  // namespace vorn_cli

#endif
