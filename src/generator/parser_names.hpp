#ifndef VORN_GENERATOR_PARSER_NAMES_HPP
#define VORN_GENERATOR_PARSER_NAMES_HPP

#include <string_view>

namespace vorn_generator {

/// True if `text` is a C++ identifier that emitted code may use for a type or namespace: not
/// a keyword, not a name the emitted code declares, not a common macro, no `__`, not `_` and an
/// upper-case letter at its start.
[[nodiscard]] bool is_usable_identifier(std::string_view text);

/// True for the names the parser type cannot have although they are usable identifiers: the
/// members the emitted type declares (a member may not share its class's name), the names the
/// typed views declare beside it, and, when the type is in the global namespace (`global`),
/// the namespaces the emitted code refers to.
[[nodiscard]] bool clashes_with_emitted_code(std::string_view name, bool global) noexcept;

}  // namespace vorn_generator

#endif
