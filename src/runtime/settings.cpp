// The process-wide settings: one atomic cell each, read with relaxed ordering when a parser
// state is created (see Note [process-wide settings]).

#include "vorn/settings.hpp"

#include "vorn/detail/fast_run_alone.hpp"

#include <atomic>
#include <cstddef>

namespace vorn {

namespace {
// Each cell is atomic by itself, so a setter may run while another thread reads, but two settings
// changed together can be seen one without the other.
std::atomic<std::size_t> call_limit_setting{0};
std::atomic<bool> error_detail_setting{false};
std::atomic<bool> token_errors_setting{false};
std::atomic<std::size_t> stack_budget_setting{0};
std::atomic<bool> fast_run_alone_setting{false};
}  // namespace

void set_call_limit(std::size_t limit) noexcept {
    // Relaxed ordering publishes this value alone: a thread that reads the new limit has no
    // guarantee of seeing other writes made before the call.
    call_limit_setting.store(limit, std::memory_order_relaxed);
}

std::size_t call_limit() noexcept {
    return call_limit_setting.load(std::memory_order_relaxed);
}

void set_error_detail(bool enabled) noexcept {
    error_detail_setting.store(enabled, std::memory_order_relaxed);
}

bool error_detail() noexcept {
    return error_detail_setting.load(std::memory_order_relaxed);
}

void set_token_errors(bool enabled) noexcept {
    token_errors_setting.store(enabled, std::memory_order_relaxed);
}

bool token_errors() noexcept {
    return token_errors_setting.load(std::memory_order_relaxed);
}

void set_stack_budget(std::size_t bytes) noexcept {
    stack_budget_setting.store(bytes, std::memory_order_relaxed);
}

std::size_t stack_budget() noexcept {
    return stack_budget_setting.load(std::memory_order_relaxed);
}

namespace detail {

void set_fast_run_alone(bool enabled) noexcept {
    // A plain overwrite, where the last store wins: a caller that switches this for a while must
    // read fast_run_alone first and set the old value back itself.
    fast_run_alone_setting.store(enabled, std::memory_order_relaxed);
}

bool fast_run_alone() noexcept {
    return fast_run_alone_setting.load(std::memory_order_relaxed);
}

}  // namespace detail

}  // namespace vorn
