#ifndef VORN_CLI_PARSE_COMMAND_HPP
#define VORN_CLI_PARSE_COMMAND_HPP

#include <string_view>
#include <vector>

namespace vorn_cli {

/// Runs `vorn parse` with the arguments after the command's name: checks the grammar, reads
/// the whole input and parses it from the rule asked for with the grammar interpreter. A
/// successful parse prints its pairs in the format asked for (see `write_pairs`) and ends the
/// process with status 0; a failed one prints the rendered error, named after the input file
/// (`<stdin>` for standard input), with `--detail` what the parse tried (Note [error detail]),
/// and ends it with status 1. Throws `UsageError` for a bad command line and
/// `vorn_base::Failure` for a bad grammar, a rule the grammar does not have, or a file that
/// cannot be read.
[[noreturn]] void run_parse(const std::vector<std::string_view>& arguments);

}  // namespace vorn_cli

#endif
