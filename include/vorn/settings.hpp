#ifndef VORN_SETTINGS_HPP
#define VORN_SETTINGS_HPP

#include <atomic>
#include <cstddef>

namespace vorn {

namespace detail {
inline std::atomic<std::size_t> call_limit_setting{0};
inline std::atomic<bool> error_detail_setting{false};
inline std::atomic<std::size_t> stack_budget_setting{0};
}  // namespace detail

// Note [process-wide settings]
// Three settings apply to every parse in the process. Each is an atomic cell read once, with
// relaxed ordering, when a parser state is created; changing one affects only parses that
// start afterwards, never a parse in progress. None of them is changed by vorn itself.

/// Limits the number of counted combinator calls (rules, sequences, optionals, repetitions,
/// atomic regions, predicates) in each later parse; 0 (the default) means no limit. A parse
/// that fails after reaching the limit reports "call limit reached".
inline void set_call_limit(std::size_t limit) noexcept {
    detail::call_limit_setting.store(limit, std::memory_order_relaxed);
}

/// The current call limit; 0 means none.
[[nodiscard]] inline std::size_t call_limit() noexcept {
    return detail::call_limit_setting.load(std::memory_order_relaxed);
}

/// Turns on (or off) the detailed record of what each later parse tried at its farthest
/// position (`ParseAttempts`), which a failed parse hands to its error. Off by default.
inline void set_error_detail(bool enabled) noexcept {
    detail::error_detail_setting.store(enabled, std::memory_order_relaxed);
}

/// Whether the detailed record is on.
[[nodiscard]] inline bool error_detail() noexcept {
    return detail::error_detail_setting.load(std::memory_order_relaxed);
}

/// Sets how many bytes of machine stack each later parse may use, measured from where its
/// parser state is created. 0 (the default) means automatic: the parse may use the calling
/// thread's stack down to a safety margin (a sixteenth of the stack, between 16 KiB and
/// 256 KiB), found from the platform's thread API, or 256 KiB where the stack's bounds cannot
/// be found. A parse that runs out of its budget ends with "nesting depth limit reached"
/// instead of overflowing the stack.
///
/// Precondition: a non-zero budget must be smaller than the stack that is left at the point
/// where parses start, or it protects nothing.
inline void set_stack_budget(std::size_t bytes) noexcept {
    detail::stack_budget_setting.store(bytes, std::memory_order_relaxed);
}

/// The current stack budget in bytes; 0 means automatic.
[[nodiscard]] inline std::size_t stack_budget() noexcept {
    return detail::stack_budget_setting.load(std::memory_order_relaxed);
}

}  // namespace vorn

#endif
