/*
 * Runs the grammar formatter over the files of a command line, in order. The whole command line is
 * parsed before a file is touched, so a usage error leaves every file as it was. `format_file`
 * then reads, formats and either lists, prints or replaces one file, turning a failure into a
 * message and a false result, and `run_fmt` folds these results into the exit status.
 */
#include "cli/fmt_command.hpp"

#include <iostream>
#include <optional>
#include <string>

#include "base/failure.hpp"
#include "cli/finish.hpp"
#include "cli/input_file.hpp"
#include "cli/option_scanner.hpp"
#include "cli/pending_file.hpp"
#include "cli/usage_error.hpp"
#include "fmt/format.hpp"
#include "report/visible_message.hpp"

namespace vorn_cli {

namespace {

// Serves alone as `fmt_usage` and as the first line of `fmt_help`.
constexpr std::string_view fmt_usage_text = "usage: vorn fmt [--check] (GRAMMAR | -)...";

constexpr std::string_view fmt_details =
    "\n"
    "Formats grammar files in place: the canonical layout, comments kept where they are.\n"
    "\n"
    "  GRAMMAR  a grammar file, rewritten only when its text changes\n"
    "  -        read a grammar from standard input and write it formatted to standard output\n"
    "  --check  write nothing; list the files that would change, one per line\n"
    "\n"
    "A file that cannot be read or does not parse is reported and left as it is; the other\n"
    "files are still formatted.\n"
    "\n"
    "Exit status: 0 when every file was formatted (with --check: none would change), 1 when a\n"
    "file could not be read, parsed or written (the error goes to standard error) or, with\n"
    "--check, some file would change, 2 for a bad command line.\n";

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

// The name of the standard input in messages.
constexpr std::string_view standard_input_name = "<stdin>";

// What the command line asked for; `parse_fmt_command` returns it with at least one file.
struct FmtCommand {
    std::vector<std::string> files;  // in command-line order; "-" for the standard input
    bool check = false;
};

FmtCommand parse_fmt_command(const std::vector<std::string_view>& arguments) {
    FmtCommand command;
    bool standard_input = false;
    scan(
        arguments, {{"--check", false}},
        [&command](std::string_view name, const std::optional<std::string>&) {
            if (name != "--check") {
                throw UsageError("unknown option " + std::string(name));
            }
            set_flag(command.check, name);
        },
        [&](std::string_view argument, bool) {
            // The standard input can be read to its end only once, hence the refusal of a second
            // `-`. Only the exact argument counts, so a file of that name can be given as `./-`.
            if (argument == "-") {
                if (standard_input) {
                    throw UsageError("the standard input (-) given twice");
                }
                standard_input = true;
            }
            command.files.emplace_back(argument);
        });
    if (command.files.empty()) {
        throw UsageError("a grammar file is required");
    }
    return command;
}

// Formats one file as `command` asks: true when it went well (with `--check`, when it needs no
// change).
bool format_file(const FmtCommand& command, const std::string& file) {
    const bool standard_input = file == "-";
    const std::string name = standard_input ? std::string(standard_input_name) : file;
    try {
        const std::string original = standard_input ? read_standard_input() : read_input_file(file);
        // A byte order mark is no part of the grammar; it stays at the start of the file.
        const bool marked = original.compare(0, byte_order_mark.size(), byte_order_mark) == 0;
        // A view into `original`, which must stay alive and unchanged while the formatter reads
        // it.
        const std::string_view grammar =
            std::string_view(original).substr(marked ? byte_order_mark.size() : 0);
        std::string formatted = vorn_fmt::format_grammar(grammar, name);
        // The mark goes back before the comparison below; otherwise a marked file already in
        // canonical layout would count as changed each time.
        if (marked) {
            formatted.insert(0, byte_order_mark);
        }
        const bool changed = formatted != original;
        if (command.check) {
            if (changed) {
                std::cout << vorn_report::visible_message(name) << '\n';
            }
            return !changed;
        }
        // The standard input's text is printed even when unchanged, because the output is the only
        // result its reader gets; a file that is already canonical is not written at all.
        if (standard_input) {
            std::cout << formatted;
        } else if (changed) {
            replace_file(file, formatted);
        }
        return true;
    } catch (const vorn_base::Failure& failure) {
        // Only a `Failure` is turned into a result here, so that the remaining files still get
        // their turn; other exceptions leave `run_fmt`.
        std::cerr << "error: " << vorn_report::visible_message(failure.message()) << '\n';
        return false;
    }
}

}  // namespace

std::string_view fmt_usage() noexcept {
    return fmt_usage_text;
}

std::string fmt_help() {
    return std::string(fmt_usage_text) + '\n' + std::string(fmt_details);
}

void run_fmt(const std::vector<std::string_view>& arguments) {
    const FmtCommand command = parse_fmt_command(arguments);
    bool all_well = true;
    for (const std::string& file : command.files) {
        // The call stands left of `&&` so that it runs for every file; the other way round, the
        // first failure would skip the files after it.
        all_well = format_file(command, file) && all_well;
    }
    // See Note [leaving the trees to the system].
    finish(all_well ? 0 : 1);
}

}  // namespace vorn_cli
