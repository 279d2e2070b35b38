#ifndef VORN_GENERATOR_PARSE_DERIVE_HPP
#define VORN_GENERATOR_PARSE_DERIVE_HPP

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "generator/grammar_sources.hpp"

/// The `vorn generate` command line.
namespace vorn_generator {

/// A malformed command line: `what()` names the bad option. The command prints it with the
/// usage text and exits with status 2.
class UsageError : public std::runtime_error {
  public:
    /// A usage error with `message`.
    explicit UsageError(const std::string& message) : std::runtime_error(message) {}
};

/// What the generated parser is called.
struct ParsedDerive {
    std::string name;            ///< the parser type, a C++ identifier
    std::string namespace_path;  ///< e.g. `acme::json`; empty for the global namespace
    bool header_only = false;    ///< one header holding everything
};

/// Everything `vorn generate` was asked to do.
struct GenerateCommand {
    ParsedDerive derive;                           ///< the parser's names
    std::vector<GrammarSource> sources;            ///< grammar sources, in command-line order
    std::optional<std::string> manifest_dir;       ///< `--manifest-dir`
    std::filesystem::path header;                  ///< the header to write
    std::optional<std::filesystem::path> source;   ///< the source to write (absent: header only)
    std::optional<std::filesystem::path> depfile;  ///< `--depfile`
    bool include_grammar = true;                   ///< emit the grammar texts as a constant
};

/// The usage text of `vorn generate`.
std::string_view generate_usage() noexcept;

/// True if `text` is a C++ identifier that emitted code may use for a type or namespace: not
/// a keyword, not a name the emitted code declares, not a common macro, no `__`, not `_` and an
/// upper-case letter at its start.
bool is_usable_identifier(std::string_view text);

/// Reads the arguments that follow `vorn generate`. Options take their value as the next
/// argument or after `=`. Throws `UsageError` for an unknown, repeated, malformed, empty or
/// missing option, a `--name` that is no usable identifier or clashes with a name the generated
/// code uses, a bad `--namespace`, and two outputs naming the same file; throws
/// `vorn_meta::Failure` when no grammar source is given.
GenerateCommand parse_derive(const std::vector<std::string_view>& arguments);

}  // namespace vorn_generator

#endif
