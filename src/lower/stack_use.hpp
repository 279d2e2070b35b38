#ifndef VORN_LOWER_STACK_USE_HPP
#define VORN_LOWER_STACK_USE_HPP

#include <vector>

#include "meta/optimizer/optimized_expr.hpp"

namespace vorn_lower {

// Note [grammars that never push]
// Only `PUSH` puts anything on the stack: `PEEK`, `POP`, `DROP` and the slices fail on an
// empty stack, or match the empty text, and change nothing. A grammar without `PUSH` runs on
// an empty stack from start to end, so the stack checkpoints of its sequences and predicates
// never have anything to keep or undo, and direct code leaves them out of its fast run
// (`FastState`'s `Stack`). The exact run keeps them, as the plain combinators do.

/// Whether any rule of `rules` pushes onto the stack. See Note [grammars that never push].
[[nodiscard]] bool pushes(const std::vector<vorn_meta::optimizer::OptimizedRule>& rules);

}  // namespace vorn_lower

#endif
