#ifndef VORN_CLI_FMT_COMMAND_HPP
#define VORN_CLI_FMT_COMMAND_HPP

#include <string>
#include <string_view>
#include <vector>

namespace vorn_cli {

/// The usage text of `vorn fmt`.
[[nodiscard]] std::string_view fmt_usage() noexcept;
/// The usage text of `vorn fmt` and what each argument means.
[[nodiscard]] std::string fmt_help();

/// Runs `vorn fmt` with the arguments after the command's name: formats each grammar file in
/// place (written only when its text changes, atomically, keeping its permissions), `-` from
/// the standard input to the standard output; with `--check` writes nothing and lists the files
/// that would change on the standard output instead. A file that cannot be read or does not
/// parse is reported on the standard error and left as it is, and the others are still
/// formatted. Ends the process with status 0, or 1 when a file failed or, with `--check`, would
/// change. Throws `UsageError` for a bad command line.
[[noreturn]] void run_fmt(const std::vector<std::string_view>& arguments);

}  // namespace vorn_cli

#endif
