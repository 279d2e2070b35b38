#ifndef VORN_META_PARSER_ESCAPES_HPP
#define VORN_META_PARSER_ESCAPES_HPP

#include <optional>
#include <string>
#include <string_view>

namespace vorn_meta::parser {

/// Resolves the escapes of a literal's text (quotes included, if any). Nothing when an escape
/// is malformed or names a value that is not a Unicode scalar value.
std::optional<std::string> unescape(std::string_view text);

}  // namespace vorn_meta::parser

#endif
