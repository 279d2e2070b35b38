#ifndef VORN_DETAIL_STACK_BOUNDS_HPP
#define VORN_DETAIL_STACK_BOUNDS_HPP

#include <cstddef>
#include <cstdint>

#if defined(__linux__) || defined(__APPLE__) || defined(__FreeBSD__)
#include <pthread.h>
#if defined(__FreeBSD__)
#include <pthread_np.h>
#endif
#define VORN_HAVE_PTHREAD_STACK 1
#endif

#if defined(_MSC_VER) && !defined(__clang__)
#include <intrin.h>
#endif

#if defined(__EMSCRIPTEN__)
#include <emscripten/stack.h>
#endif

namespace vorn::detail {

// Note [nesting depth limit]
// A backtracking parser recurses as deep as its input nests, so a deeply nested input would
// overflow the machine stack. When a parser state is created it computes a lowest allowed
// frame address, `stack_limit`; every counted combinator call compares the current frame
// address against it (one compare, on a value in a register or the state) and fails at once
// when it is below. The state then records "nesting depth limit reached" and makes every
// later counted call fail too, as the call limit does; `vorn::state` reports that error.
//
// The address comes from the stack pointer register where one can be read (x86-64, AArch64),
// else from the compiler's frame address (not from the address of a local, which
// AddressSanitizer may place on a heap-allocated fake stack). Reading the register costs one
// move, where asking for the frame address makes every function that inlines a combinator set
// up a frame pointer. The stacks of x86-64, AArch64 and every other mainstream ABI grow
// downwards, which the comparison assumes.

/// The current stack address of the calling function (of the function it is inlined into).
inline std::uintptr_t current_frame_address() noexcept {
#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
    std::uintptr_t sp;
    __asm__("movq %%rsp, %0" : "=r"(sp));
    return sp;
#elif (defined(__GNUC__) || defined(__clang__)) && defined(__aarch64__)
    std::uintptr_t sp;
    __asm__("mov %0, sp" : "=r"(sp));
    return sp;
#elif defined(__EMSCRIPTEN__)
    // WebAssembly puts on its stack in linear memory only what has its address taken, so a
    // frame address moves only with such frames: a probe gives every function that checks the
    // depth a frame there, so that the address falls with every level of nesting.
    volatile char probe = 0;
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wreturn-stack-address"
    return reinterpret_cast<std::uintptr_t>(&probe);
#pragma clang diagnostic pop
#elif defined(__GNUC__) || defined(__clang__)
    return reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
#elif defined(_MSC_VER)
    return reinterpret_cast<std::uintptr_t>(_AddressOfReturnAddress());
#else
    volatile char probe = 0;
    return reinterpret_cast<std::uintptr_t>(&probe);
#endif
}

/// The address range of a thread's stack; both zero when unknown.
struct StackBounds {
    std::uintptr_t low = 0;   ///< lowest address of the stack
    std::uintptr_t high = 0;  ///< one past its highest address
};

/// Asks the platform for the calling thread's stack.
inline StackBounds query_thread_stack() noexcept {
    StackBounds bounds;
#if defined(__EMSCRIPTEN__)
    // WebAssembly keeps the frames' addressable data on a stack of its own in linear memory.
    bounds.low = emscripten_stack_get_end();
    bounds.high = emscripten_stack_get_base();
#elif defined(__APPLE__)
    const pthread_t self = pthread_self();
    const auto high = reinterpret_cast<std::uintptr_t>(pthread_get_stackaddr_np(self));
    const std::size_t size = pthread_get_stacksize_np(self);
    if (high > size) {
        bounds.low = high - size;
        bounds.high = high;
    }
#elif defined(VORN_HAVE_PTHREAD_STACK)
    pthread_attr_t attr;
#if defined(__FreeBSD__)
    pthread_attr_init(&attr);
    const int got = pthread_attr_get_np(pthread_self(), &attr);
#else
    const int got = pthread_getattr_np(pthread_self(), &attr);
#endif
    if (got == 0) {
        void* addr = nullptr;
        std::size_t size = 0;
        if (pthread_attr_getstack(&attr, &addr, &size) == 0 && addr != nullptr) {
            bounds.low = reinterpret_cast<std::uintptr_t>(addr);
            bounds.high = bounds.low + size;
        }
        pthread_attr_destroy(&attr);
    }
#endif
    return bounds;
}

/// The calling thread's stack, asked for once per thread.
inline const StackBounds& thread_stack_bounds() noexcept {
    thread_local const StackBounds bounds = query_thread_stack();
    return bounds;
}

/// The budget used when the stack's bounds are unknown.
inline constexpr std::size_t fallback_stack_budget = std::size_t{256} * 1024;

/// The lowest frame address a parse started here may reach. `budget` is the user's setting
/// (0: automatic). See Note [nesting depth limit].
inline std::uintptr_t stack_limit(std::size_t budget) noexcept {
    const std::uintptr_t here = current_frame_address();
    if (budget == 0) {
        const StackBounds& bounds = thread_stack_bounds();
        if (bounds.high != 0 && here > bounds.low && here <= bounds.high) {
            std::size_t margin = (bounds.high - bounds.low) / 16;
            constexpr std::size_t least_margin = std::size_t{16} * 1024;
            constexpr std::size_t most_margin = std::size_t{256} * 1024;
            margin = margin < least_margin ? least_margin : margin;
            margin = margin > most_margin ? most_margin : margin;
            return bounds.low + margin;
        }
        budget = fallback_stack_budget;
    }
    return here > budget ? here - budget : 0;
}

}  // namespace vorn::detail

#endif
