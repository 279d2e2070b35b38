#ifndef VORN_LSP_BUILTIN_DOCS_HPP
#define VORN_LSP_BUILTIN_DOCS_HPP

#include <optional>
#include <string>
#include <string_view>

namespace vorn_lsp {

/// What the built-in rule `name` matches, as a phrase for an editor's hover and completion
/// (`ASCII_DIGIT`: "one character in '0'..'9'"), or nothing if no built-in has that name. Covers
/// the fixed built-ins and every Unicode property.
[[nodiscard]] std::optional<std::string> describe_builtin(std::string_view name);

/// What the word `PUSH` means in a grammar, or nothing for any other word: the one keyword of
/// the grammar language that is no rule name.
[[nodiscard]] std::optional<std::string> describe_keyword(std::string_view word);

}  // namespace vorn_lsp

#endif
