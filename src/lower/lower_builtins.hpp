#ifndef VORN_LOWER_LOWER_BUILTINS_HPP
#define VORN_LOWER_LOWER_BUILTINS_HPP

#include <cstdint>
#include <string>
#include <string_view>

#include "lower/operations.hpp"

namespace vorn_lower {

/// Adds the nodes of the built-in `name` to `program` (see Note [the built-in table]); returns
/// the top one. Throws `vorn_base::Failure` for a name that is no built-in.
std::uint32_t lower_builtin(Program& program, std::string_view name);

/// Every built-in lowered once, in table order: routine `i` is built-in `i` (see Note [the
/// built-in table]). What the analyses that look into built-ins read. Made on first use,
/// thread-safely, then only read.
[[nodiscard]] const Program& builtin_program();

/// The node of the built-in `name` in `builtin_program()`, or nullptr for a name that is no
/// built-in.
[[nodiscard]] const Node* builtin_node(std::string_view name);

}  // namespace vorn_lower

#endif
