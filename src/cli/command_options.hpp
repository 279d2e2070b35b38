#ifndef VORN_CLI_COMMAND_OPTIONS_HPP
#define VORN_CLI_COMMAND_OPTIONS_HPP

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/option_scanner.hpp"
#include "lower/forms.hpp"
#include "report/pair_output.hpp"

namespace vorn_cli {

/// How `vorn check --shape` prints the shapes of the rules' pairs.
enum class ShapeFormat : unsigned char {
    Text,  ///< `--shape`, `--shape=text`: a block per rule
    Json,  ///< `--shape=json`: one JSON object
};

/// Everything `vorn check` was asked to do.
struct CheckCommand {
    GrammarOptions grammar;            ///< the grammar to check
    bool show_optimized = false;       ///< `--show-optimized`
    std::optional<ShapeFormat> shape;  ///< `--shape`; nothing when not given
};

/// Everything `vorn parse` was asked to do.
struct ParseCommand {
    GrammarOptions grammar;            ///< the grammar to parse with
    std::string rule;                  ///< `--rule`
    std::optional<std::string> input;  ///< the input file; nothing for standard input
    vorn_report::PairFormat format = vorn_report::PairFormat::Tree;  ///< `--format`
    bool detail = false;                                             ///< `--detail`
    bool brief = false;                                              ///< `--brief`
    /// `--call-limit`: the runtime's call limit for the parse (0: none); nothing when not given.
    std::optional<std::size_t> call_limit;
    vorn_lower::Forms forms = vorn_lower::Forms::Fast;  ///< `--forms`
};

/// The usage text of `vorn check`.
[[nodiscard]] std::string_view check_usage() noexcept;
/// The usage text of `vorn check` and what each argument means.
[[nodiscard]] std::string check_help();
/// The usage text of `vorn parse`.
[[nodiscard]] std::string_view parse_usage() noexcept;
/// The usage text of `vorn parse` and what each argument means.
[[nodiscard]] std::string parse_help();

// Note [check and parse arguments]
// The arguments are read as every command's are (see Note [command arguments]).
// `vorn check` takes every positional argument as a grammar file. `vorn parse` has one input
// as well: with a `--grammar` or `--grammar-inline` option, every positional argument is input
// (so there may be at most one); otherwise all positional arguments but the last are grammar
// files and the last is the input, except that a single positional argument is the grammar and
// the input is standard input. An input of `-` is standard input too.

/// Reads the arguments that follow `vorn check` (see Note [check and parse arguments]). Throws
/// `UsageError` for an unknown, repeated, malformed or missing option, a `--shape` format other
/// than `text` or `json`, and when no grammar source is given.
[[nodiscard]] CheckCommand parse_check_command(const std::vector<std::string_view>& arguments);

/// Reads the arguments that follow `vorn parse` (see Note [check and parse arguments]). Throws
/// `UsageError` as `parse_check_command` does, and for a missing or empty
/// `--rule`, an unknown `--format`, a `--call-limit` that is not a whole number of calls, a
/// `--forms` other than `fast` or `plain`, more than one input, and a grammar file given as `-`.
[[nodiscard]] ParseCommand parse_parse_command(const std::vector<std::string_view>& arguments);

}  // namespace vorn_cli

#endif
