#ifndef VORN_BASE_DEPTH_GUARD_HPP
#define VORN_BASE_DEPTH_GUARD_HPP

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "base/failure.hpp"
#include "vorn/detail/stack_bounds.hpp"

namespace vorn_base {

// Note [deep grammars]
// Grammar trees can be deep without any nesting in the text: a rule body of 100,000 terms
// joined by `~` becomes a left-nested chain of 100,000 sequences. Destroying an expression is
// iterative (see Note [iterative destruction]), and the stages walk such chains in loops (see
// Note [flat chains]), but the walks recurse into real nesting. Every recursive function over
// grammar trees opens a `DepthGuard`, one compare of the frame address against the calling
// thread's stack and a count of the levels open: when the stack is nearly exhausted, or the
// count reaches the level limit (`wasm_max_levels` in WebAssembly, none natively unless a test
// sets one), the run ends with a `Failure` instead of a crash, which the front end turns into
// an error naming the rule nested most deeply (see Note [naming the deep rule]). Callers that
// need deeper trees run the pipeline on a thread with a larger stack.

// Note [flat chains]
// `a | b | c` is a chain of binary choices, `Choice(Choice(a, b), c)` as the conversion folds
// it, right-nested once the optimizer has rotated it; a keyword list makes one of thousands of
// links. No stage takes a level of the stack per link: the walks over the positioned rules
// (the checks, the warnings, the conversion to the plain AST) take a chain's operands in a
// loop (`nodes::chain_operands`, or a loop down the left spine where the binary nesting is
// rebuilt as it was), the optimizer's walks and its rendering keep their pending nodes on the
// heap (see Note [stack-safe walks]), the lowered program holds a chain as one n-ary node,
// which the generator and the interpreter take in loops, and the formatter reads the meta
// parser's flat run of terms. So a chain costs a level or two, and the levels go to the
// grammar's real nesting: parentheses, operators, `PUSH`.

/// The message of a grammar too deep for the thread's stack.
inline constexpr const char* too_deep_message =
    "grammar is nested too deeply to process on this thread's stack";

/// The message of a grammar whose rule `rule` is too deep for the thread's stack.
[[nodiscard]] inline std::string too_deep_rule_message(std::string_view rule) {
    return "rule " + std::string(rule) + " is nested too deeply to process on this thread's stack";
}

/// The most levels of the recursive walks open at once in WebAssembly, where the guards count
/// levels instead of reading the stack: half of what the walk with the largest frames takes to
/// overflow a worker's JavaScript stack in Chromium before its code is optimized (some 450
/// levels); enough for 99 nested parentheses. Flat chains of `~` and `|`, however long, are
/// walked in loops (see Note [flat chains]) and take a level or two.
inline constexpr std::size_t wasm_max_levels = 200;

/// Throws `Failure` when the calling thread's stack is nearly exhausted, or when more guards
/// than the level limit are open on the thread. See Note [deep grammars].
class DepthGuard {
  public:
    DepthGuard() {
        std::size_t& open = levels();
        if (open >= level_limit() || frame_too_deep()) {
            fail();
        }
        ++open;
    }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
    ~DepthGuard() { --levels(); }

#if !defined(__EMSCRIPTEN__)
    /// Sets the most guards open at once on any thread, besides the stack's own bound, and
    /// returns the limit before: so tests run the native stages under the WebAssembly build's
    /// limit (`wasm_max_levels`). Not meant to change while a walk runs.
    static std::size_t set_level_limit(std::size_t limit) noexcept {
        return limit_storage().exchange(limit, std::memory_order_relaxed);
    }
#endif

  private:
    // Out of line, so that the checks inline into every walk.
    [[noreturn]] static void fail();

    static std::size_t& levels() noexcept {
        thread_local std::size_t open = 0;
        return open;
    }

#if defined(__EMSCRIPTEN__)
    // In WebAssembly the frames live on the JavaScript engine's stack, which wasm cannot see:
    // the linear memory's stack holds only what has its address taken, too little in some
    // walks to stand for their depth. So there the guards count the levels they open.
    static constexpr std::size_t level_limit() noexcept {
        return wasm_max_levels;
    }
    static constexpr bool frame_too_deep() noexcept {
        return false;
    }
#else
    static std::atomic<std::size_t>& limit_storage() noexcept {
        static std::atomic<std::size_t> limit{std::numeric_limits<std::size_t>::max()};
        return limit;
    }
    static std::size_t level_limit() noexcept {
        return limit_storage().load(std::memory_order_relaxed);
    }

    static bool frame_too_deep() noexcept {
        return vorn::detail::current_frame_address() < stack_limit();
    }

    static std::uintptr_t stack_limit() noexcept {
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
