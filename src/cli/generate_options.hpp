#ifndef VORN_CLI_GENERATE_OPTIONS_HPP
#define VORN_CLI_GENERATE_OPTIONS_HPP

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/option_scanner.hpp"
#include "lower/forms.hpp"

namespace vorn_cli {

/// What the generated parser is called.
struct ParsedDerive {
    std::string name;            ///< the parser type, a C++ identifier
    std::string namespace_path;  ///< e.g. `acme::json`; empty for the global namespace
    bool header_only = false;    ///< one header holding everything
};

/// Everything `vorn generate` was asked to do.
struct GenerateCommand {
    ParsedDerive derive;                           ///< the parser's names
    GrammarOptions grammar;                        ///< the grammar to generate from
    std::filesystem::path header;                  ///< the header to write
    std::optional<std::filesystem::path> source;   ///< the source to write (absent: header only)
    std::optional<std::filesystem::path> depfile;  ///< `--depfile`
    bool include_grammar = true;                   ///< emit the grammar texts as a constant
    bool views = true;                             ///< emit the typed views (`--no-views`)
    vorn_lower::Forms forms = vorn_lower::Forms::Fast;  ///< `--forms`
};

/// The usage text of `vorn generate`.
[[nodiscard]] std::string_view generate_usage() noexcept;

// Note [generate arguments]
// The arguments are read as every command's are (see Note [command arguments]). `vorn
// generate` takes no positional argument before `--`: there, an argument that is no option is
// an error. Every argument after `--` is a grammar file, as with `--grammar`, so that a file
// whose name starts with `-` can be named: `vorn generate ... -- --grammar` reads the file
// `--grammar`. As for `vorn check`, the grammar sources keep their command-line order.

/// Reads the arguments that follow `vorn generate` (see Note [generate arguments]). Throws
/// `UsageError` for an unknown, repeated, malformed, empty or missing option, a `--name` that is no
/// usable identifier or clashes with a name the generated code uses, a bad `--namespace`, and two
/// outputs naming the same file; throws `vorn_base::Failure` when no grammar source is given.
[[nodiscard]] GenerateCommand parse_generate_command(
    const std::vector<std::string_view>& arguments);

}  // namespace vorn_cli

#endif
