/*
 * Keeps the call limit, stack budget and two error settings for the length of a scope. They are
 * read when the guard is built and written back when it is destroyed, so declare it before
 * changing any of them.
 */
#ifndef VORN_TESTS_VM_SETTINGS_GUARD_HPP
#define VORN_TESTS_VM_SETTINGS_GUARD_HPP

#include <cstddef>

#include "vorn/settings.hpp"

namespace vm_test {

/// Restores the process-wide parse settings a test changes.
class SettingsGuard {
  public:
    SettingsGuard() = default;
    SettingsGuard(const SettingsGuard&) = delete;
    SettingsGuard& operator=(const SettingsGuard&) = delete;
    ~SettingsGuard() {
        vorn::set_call_limit(limit_);
        vorn::set_stack_budget(budget_);
        vorn::set_token_errors(token_errors_);
        vorn::set_error_detail(detail_);
    }

  private:
    std::size_t limit_ = vorn::call_limit();
    std::size_t budget_ = vorn::stack_budget();
    bool token_errors_ = vorn::token_errors();
    bool detail_ = vorn::error_detail();
};

}  // namespace vm_test

#endif
