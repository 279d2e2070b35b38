#ifndef VORN_FUZZ_FUZZ_SETTINGS_HPP
#define VORN_FUZZ_FUZZ_SETTINGS_HPP

#include <cstddef>

#include "vorn/settings.hpp"

/// What the fuzz targets share.
namespace vorn_fuzz {

/// The call limit under which targets parse: backtracking grammars may take exponential time
/// on some inputs, which is no finding, so every parse is cut off after this many calls.
inline constexpr std::size_t fuzz_call_limit = 200000;

/// How many rules of a fuzzed grammar the front-end target parses from.
inline constexpr std::size_t max_rules_parsed = 8;

/// Sets the process-wide parse settings for one input, and puts them back afterwards.
class Settings {
  public:
    /// Parses under `call_limit` (0: none) with error detail as `error_detail`.
    explicit Settings(std::size_t call_limit, bool error_detail = false)
        : call_limit_(vorn::call_limit()), error_detail_(vorn::error_detail()) {
        vorn::set_call_limit(call_limit);
        vorn::set_error_detail(error_detail);
    }
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;
    ~Settings() {
        vorn::set_call_limit(call_limit_);
        vorn::set_error_detail(error_detail_);
    }

  private:
    std::size_t call_limit_;
    bool error_detail_;
};

}  // namespace vorn_fuzz

#endif
