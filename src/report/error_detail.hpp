#ifndef VORN_REPORT_ERROR_DETAIL_HPP
#define VORN_REPORT_ERROR_DETAIL_HPP

#include <optional>
#include <string>
#include <string_view>

#include "vm/interpreter.hpp"
#include "vorn/parse_attempts.hpp"

namespace vorn_report {

// Note [error detail]
// With `--detail`, a failed parse is followed by what the parse tried at the farthest
// position it reached (the error's `ParseAttempts`), after an empty line:
//
//     farthest position: 1:9
//     expected tokens: "{", "[", "\"", "-", '0'..'9', "true", "false", "null"
//     unexpected tokens: none
//     call stacks:
//       value (in json)
//       a token (in member)
//
// Tokens are listed in the order the parse tried them, comma-separated, or `none`: literals
// quoted (Note [quoted text]), case-insensitive ones with `^`, ranges as `'a'..'z'`, built-in
// rules as `BUILTIN`. Each call stack is a line: the innermost attempt (a rule's name, or "a
// token") and, in parentheses, the rule it was tried in, if any; `call stacks: none` when
// there is none. An error the parse did not produce (input that is not UTF-8, the nesting
// depth limit) carries no record, which shows as `no parse attempts recorded`.

/// The detail of a failed parse over `input`, line by line, each line ending in a line feed.
/// See Note [error detail].
[[nodiscard]] std::string describe_attempts(
    const std::optional<vorn::ParseAttempts<vorn_vm::Rule>>& attempts, std::string_view input);

}  // namespace vorn_report

#endif
