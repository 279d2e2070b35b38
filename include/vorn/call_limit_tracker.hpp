#ifndef VORN_CALL_LIMIT_TRACKER_HPP
#define VORN_CALL_LIMIT_TRACKER_HPP

#include <cstddef>
#include <optional>

namespace vorn {

/// The optional limit on counted combinator calls of one parse (see `set_call_limit`). The
/// count only grows: it is the number of counted calls in the whole parse, not a depth.
class CallLimitTracker {
  public:
    /// A tracker for `limit` calls; 0 means no limit (the tracker is absent).
    explicit CallLimitTracker(std::size_t limit = 0) noexcept : limit_(limit) {}

    /// True iff a limit is in force.
    [[nodiscard]] bool is_present() const noexcept { return limit_ != 0; }
    /// The limit, or nothing when none is in force.
    [[nodiscard]] std::optional<std::size_t> limit() const noexcept {
        return limit_ == 0 ? std::nullopt : std::optional<std::size_t>(limit_);
    }
    /// The counted calls so far (always 0 without a limit).
    [[nodiscard]] std::size_t count() const noexcept { return count_; }

    /// True iff a limit is in force and the count has reached it.
    [[nodiscard]] bool limit_reached() const noexcept { return limit_ != 0 && count_ >= limit_; }

    /// Counts one call; returns false, counting nothing, once the limit is reached.
    bool check_and_count() noexcept {
        if (limit_ == 0) {
            return true;
        }
        if (count_ >= limit_) {
            return false;
        }
        ++count_;
        return true;
    }

  private:
    std::size_t limit_;
    std::size_t count_ = 0;
};

}  // namespace vorn

#endif
