#ifndef VORN_BASE_DEPTH_GUARD_HPP
#define VORN_BASE_DEPTH_GUARD_HPP

#include <cstddef>
#include <cstdint>

#include "base/failure.hpp"
#include "vorn/detail/stack_bounds.hpp"

namespace vorn_base {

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
#if defined(__EMSCRIPTEN__)
    // In WebAssembly the frames live on the JavaScript engine's stack, which wasm cannot see:
    // the linear memory's stack holds only what has its address taken, too little in some
    // walks to stand for their depth. So there the guards count the levels they open.
    DepthGuard() {
        if (depth() >= max_depth) {
            throw Failure(too_deep_message);
        }
        ++depth();
    }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
    ~DepthGuard() {
        --depth();
    }

  private:
    // The most levels open at once: half of what the walk with the largest frames takes to
    // overflow a worker's JavaScript stack in Chromium before its code is optimized (some 450
    // levels); enough for a sequence or a choice of 200 terms, or 110 nested parentheses.
    static constexpr std::size_t max_depth = 200;

    static std::size_t& depth() noexcept {
        thread_local std::size_t open = 0;
        return open;
    }
#else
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
#endif
};

}  // namespace vorn_base

#endif
