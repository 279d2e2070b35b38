#ifndef VORN_CLI_COVERAGE_OPTIONS_HPP
#define VORN_CLI_COVERAGE_OPTIONS_HPP

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/option_scanner.hpp"
#include "report/coverage_report.hpp"

namespace vorn_cli {

/// The grammar-coverage options of the commands that parse (`vorn parse`, `vorn test`).
struct CoverageOptions {
    /// The report's format: `--coverage-format`.
    enum class Format : unsigned char {
        Text,  ///< the text report (the default)
        Lcov,  ///< an LCOV file, besides the text report's totals
    };

    bool on = false;                   ///< `--coverage`
    Format format = Format::Text;      ///< `--coverage-format`
    std::string output = "vorn.lcov";  ///< `--coverage-output`: where the LCOV file goes
    bool format_given = false;         ///< whether `--coverage-format` was given
    bool output_given = false;         ///< whether `--coverage-output` was given
};

/// A command's option table `own` with the coverage options after its own.
[[nodiscard]] std::vector<OptionSpec> with_coverage_options(std::vector<OptionSpec> own);

/// Takes the option `name` with `value` into `options` if it is a coverage option; false if
/// it is none. Throws `UsageError` for a repeated option or an unknown format.
bool take_coverage_option(CoverageOptions& options, std::string_view name,
                          std::optional<std::string>& value);

/// Throws `UsageError` for `--coverage-format` or `--coverage-output` without `--coverage`.
void check_coverage_options(const CoverageOptions& options);

/// The usage lines of the coverage options, for a command's help.
[[nodiscard]] std::string_view coverage_help() noexcept;

/// Reports `findings` as `options` ask: the text report to `out`, or the LCOV file at
/// `options.output` (its missing directories made) and the report's totals to `out`. Throws
/// `vorn_base::Failure` when the file cannot be written.
void report_coverage(const CoverageOptions& options, const vorn_report::CoverageFindings& findings,
                     std::ostream& out);

}  // namespace vorn_cli

#endif
