#ifndef VORN_CLI_CHECK_COMMAND_HPP
#define VORN_CLI_CHECK_COMMAND_HPP

#include <string_view>
#include <vector>

#include "meta/ast.hpp"

namespace vorn_cli {

/// Runs `vorn check` with the arguments after the command's name: parses, validates and
/// optimizes the grammar; with `--show-optimized` prints every optimized rule, one per line,
/// as `name = { expr }` with the rule kind's opening (`vorn_meta::ast::rule_type_names`) and the
/// body in grammar notation (Note [grammar notation]). Ends the process with status 0. Throws
/// `UsageError` for a bad command line and `vorn_base::Failure` with the run's
/// one message for a bad grammar or a file that cannot be read.
[[noreturn]] void run_check(const std::vector<std::string_view>& arguments);

}  // namespace vorn_cli

#endif
