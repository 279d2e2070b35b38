/*
 * Gives commands a shared set of coverage options and the report they ask for. A command adds the
 * options to its table, offers each scanned option to `take_coverage_option`, calls
 * `check_coverage_options` after the last one, and hands its findings to `report_coverage`. A
 * `CoverageOptions` carries the choices between these steps.
 */
#include "cli/coverage_options.hpp"

#include <utility>

#include "cli/output_directories.hpp"
#include "cli/pending_file.hpp"
#include "cli/usage_error.hpp"

namespace vorn_cli {

namespace {

// The default file name here repeats the initial value of `CoverageOptions::output`; change both
// together.
constexpr std::string_view help_text =
    "  --coverage               report which rules, alternatives, optionals and repetitions\n"
    "                           of the grammar the input(s) matched\n"
    "  --coverage-format=FORMAT text (the default) or lcov\n"
    "  --coverage-output FILE   where --coverage-format=lcov writes (default vorn.lcov)\n";

}  // namespace

std::vector<OptionSpec> with_coverage_options(std::vector<OptionSpec> own) {
    // The two options marked true take a value, which `take_coverage_option` dereferences without
    // a check.
    own.insert(own.end(),
               {{"--coverage", false}, {"--coverage-format", true}, {"--coverage-output", true}});
    return own;
}

bool take_coverage_option(CoverageOptions& options, std::string_view name,
                          std::optional<std::string>& value) {
    if (name == "--coverage") {
        set_flag(options.on, name);
        return true;
    }
    if (name == "--coverage-format") {
        set_flag(options.format_given, name);
        if (*value == "text") {
            options.format = CoverageOptions::Format::Text;
        } else if (*value == "lcov") {
            options.format = CoverageOptions::Format::Lcov;
        } else {
            throw UsageError("unknown --coverage-format " + *value + " (text or lcov)");
        }
        return true;
    }
    if (name == "--coverage-output") {
        set_flag(options.output_given, name);
        if (value->empty()) {
            throw UsageError("option --coverage-output needs a file name");
        }
        // Leaves the caller's `value` moved from, so it must not be read after this returns true.
        options.output = std::move(*value);
        return true;
    }
    return false;
}

void check_coverage_options(const CoverageOptions& options) {
    // Can be judged only once all options are taken, since `--coverage` may follow the options
    // that need it.
    if (!options.on && (options.format_given || options.output_given)) {
        throw UsageError("--coverage-format and --coverage-output need --coverage");
    }
}

std::string_view coverage_help() noexcept {
    return help_text;
}

void report_coverage(const CoverageOptions& options, const vorn_report::CoverageFindings& findings,
                     std::ostream& out) {
    const std::string text = vorn_report::coverage_text(findings);
    if (options.format == CoverageOptions::Format::Text) {
        out << text;
        return;
    }
    OutputDirectories directories;
    // The parent directories must exist before the file is written, and `keep()` is reached only
    // when the commit did not throw.
    directories.make_parents(options.output);
    PendingFile file(options.output, vorn_report::coverage_lcov(findings));
    file.commit();
    directories.keep();
    // The totals run from the first "coverage:\n" to the end of the text. `coverage_text` must go
    // on producing that line, because `substr` throws `std::out_of_range` when `find` comes back
    // empty-handed.
    out << text.substr(text.find("coverage:\n")) << "LCOV written to " << options.output << '\n';
}

}  // namespace vorn_cli
