#ifndef VORN_CLI_OPTION_SCANNER_HPP
#define VORN_CLI_OPTION_SCANNER_HPP

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/grammar_sources.hpp"

namespace vorn_cli {

// Note [command arguments]
// Every command reads its arguments with `scan`. Options take their value as the next
// argument or after `=`; `--` ends the options, so that every argument after it is
// positional, and `-` alone is a positional argument. The grammar options (`--grammar`,
// `--grammar-inline`, `--manifest-dir`) are common to every command; `--grammar`,
// `--grammar-inline` and positional grammar files are joined in command-line order by
// `load_grammar`.

/// Where a grammar comes from, as every command takes it.
struct GrammarOptions {
    /// Grammar files (given as arguments or with `--grammar`) and `--grammar-inline` texts, in
    /// command-line order.
    std::vector<GrammarSource> sources;
    std::optional<std::string> manifest_dir;  ///< `--manifest-dir`
};

/// An option a command takes besides the grammar options.
struct OptionSpec {
    std::string_view name;  ///< with its dashes, `--rule`
    bool takes_value;       ///< false for a flag
    /// For a flag: it may take a value after `=` (`--shape=json`), never as the next argument.
    bool value_after_equals = false;
};

/// Called with an option's name and its value (nothing for a flag).
using OnOption = std::function<void(std::string_view, std::optional<std::string>)>;
/// Called with a positional argument, and whether it came after `--`.
using OnPositional = std::function<void(std::string_view, bool)>;

/// Reads `arguments` in order (see Note [command arguments]): calls `on_option` for every
/// option of the command (the grammar options and `own`) and `on_positional` for every other
/// argument. Throws `UsageError` for an unknown option, a flag given a value (unless it may
/// take one after `=`) and an option without one.
void scan(const std::vector<std::string_view>& arguments, const std::vector<OptionSpec>& own,
          const OnOption& on_option, const OnPositional& on_positional);

/// Stores `value` in `slot`; throws `UsageError` when `option` set it already.
void set_once(std::optional<std::string>& slot, std::string_view option, std::string value);

/// Sets `flag`; throws `UsageError` when `option` set it already.
void set_flag(bool& flag, std::string_view option);

/// Takes a grammar option into `grammar`; false for any other option.
bool take_grammar_option(GrammarOptions& grammar, std::string_view name,
                         std::optional<std::string>& value);

/// Takes a positional argument of `check` or `generate` into `grammar`: a grammar file, the
/// same as `--grammar` with it, or before `--` (unless `after_options`) `-` for the standard
/// input. Throws `UsageError` for a second `-`.
void take_grammar_argument(GrammarOptions& grammar, std::string_view argument, bool after_options);

}  // namespace vorn_cli

#endif
