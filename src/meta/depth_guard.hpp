#ifndef VORN_META_DEPTH_GUARD_HPP
#define VORN_META_DEPTH_GUARD_HPP

#include <cstdint>

#include "meta/failure.hpp"
#include "vorn/detail/stack_bounds.hpp"

namespace vorn_meta {

// Note [deep grammars]
// Grammar trees can be deep without any nesting in the text: a rule body of 100,000 terms
// joined by `~` becomes a left-nested chain of 100,000 sequences. Destroying an expression is
// iterative (see Note [iterative destruction]), but copying, comparing and rewriting recurse.
// Every recursive function over grammar trees opens a `DepthGuard`, one compare of the frame
// address against the calling thread's stack: when the stack is nearly exhausted the run ends
// with a `Failure` instead of a crash. Callers that need deeper trees run the pipeline on a thread
// with a larger stack.

/// The message of a grammar too deep for the thread's stack.
inline constexpr const char* too_deep_message =
    "grammar is nested too deeply to process on this thread's stack";

/// Throws `Failure` when the calling thread's stack is nearly exhausted. See Note [deep
/// grammars].
class DepthGuard {
  public:
    DepthGuard() {
        if (vorn::detail::current_frame_address() < limit()) {
            throw Failure(too_deep_message);
        }
    }

  private:
    static std::uintptr_t limit() noexcept {
        // Keep a quarter of the stack (at most 1 MiB) for the work done between checks and for
        // unwinding.
        thread_local const std::uintptr_t value = [] {
            const vorn::detail::StackBounds bounds = vorn::detail::thread_stack_bounds();
            if (bounds.high == 0) {
                const std::uintptr_t here = vorn::detail::current_frame_address();
                constexpr std::uintptr_t fallback = 256 * 1024;
                return here > fallback ? here - fallback : std::uintptr_t{0};
            }
            std::uintptr_t margin = (bounds.high - bounds.low) / 4;
            margin = margin > 1024 * 1024 ? 1024 * 1024 : margin;
            return bounds.low + margin;
        }();
        return value;
    }
};

}  // namespace vorn_meta

#endif
