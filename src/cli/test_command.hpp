#ifndef VORN_CLI_TEST_COMMAND_HPP
#define VORN_CLI_TEST_COMMAND_HPP

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/coverage_options.hpp"
#include "cli/option_scanner.hpp"

namespace vorn_cli {

/// Everything `vorn test` was asked to do.
struct TestCommand {
    std::vector<std::string> paths;     ///< corpus files and directories; "." when none given
    GrammarOptions grammar;             ///< the grammar of corpus files that name none
    std::optional<std::string> filter;  ///< `--filter`
    bool update = false;                ///< `--update`
    CoverageOptions coverage;           ///< `--coverage` and its format
};

/// The usage text of `vorn test`.
[[nodiscard]] std::string_view test_usage() noexcept;
/// The usage text of `vorn test` and what each argument means.
[[nodiscard]] std::string test_help();

/// Reads the arguments that follow `vorn test`. Throws `UsageError` for an unknown, repeated
/// or malformed option and an empty `--filter`.
[[nodiscard]] TestCommand parse_test_command(const std::vector<std::string_view>& arguments);

/// Runs `vorn test` with the arguments after the command's name: runs every case of the
/// corpus files the paths name (Note [finding corpus files]) on the grammar interpreter,
/// prints each failed case with a diff of what it expected and what the parse gave, then the
/// summary `N passed, N failed`. With `--update`, rewrites the expectations of the failed
/// cases from what the parse gave instead, and names each case it changed. Ends the process
/// with status 0 when every case passed, 1 when one failed, 2 when a path could not be run (a
/// file that cannot be read or is no corpus file). With `--coverage`, the cases run in the
/// plain forms with grammar coverage, and after the summary a coverage report of each grammar
/// over all its cases follows (see `report_coverage`). Throws `UsageError` for a bad command
/// line.
[[noreturn]] void run_test(const std::vector<std::string_view>& arguments);

}  // namespace vorn_cli

#endif
