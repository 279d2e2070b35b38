#ifndef VORN_META_SYNTAX_HINTS_HPP
#define VORN_META_SYNTAX_HINTS_HPP

#include <optional>
#include <string>
#include <string_view>

#include "meta/parser/grammar.hpp"
#include "vorn/error.hpp"

namespace vorn_meta {

/// A line that explains the syntax error `error` of the grammar `text` by a habit from other
/// notations, or nothing when none fits (see Note [syntax hints]). `error` is the meta parser's
/// own, before its rules are renamed.
[[nodiscard]] std::optional<std::string> syntax_hint(
    const vorn::error::Error<parser::grammar::Rule>& error, std::string_view text);

}  // namespace vorn_meta

#endif
