// The rule-independent part of the record of attempts; see Note [the parser core].

#include "vorn/parse_attempts.hpp"

#include <utility>

namespace vorn::detail {

// Only the token lists get room up front, and only with tracking on; a disabled record reserves
// nothing here.
TokenAttempts::TokenAttempts(bool tracking_enabled) : tracking_enabled_(tracking_enabled) {
    if (tracking_enabled_) {
        expected_tokens_.reserve(30);
        unexpected_tokens_.reserve(30);
    }
}

TokenAttempts::TokenAttempts(const TokenAttempts& other) = default;
TokenAttempts::TokenAttempts(TokenAttempts&& other) noexcept = default;
TokenAttempts& TokenAttempts::operator=(const TokenAttempts& other) = default;
TokenAttempts& TokenAttempts::operator=(TokenAttempts&& other) noexcept = default;
TokenAttempts::~TokenAttempts() = default;

void TokenAttempts::try_add_new_token(ParsingToken token, std::size_t start_position,
                                      std::size_t position, bool negative_lookahead, bool in_skip) {
    // A terminal met inside a negative predicate is unexpected where it starts, and only there:
    // inside a negated sequence only its first token, the one starting at the farthest
    // position, is of interest, and one that starts before the farthest position was met
    // elsewhere, even when it ends there (the `"\n"` of `(!NEWLINE ~ ANY)*` read up to the end
    // of the input that an earlier alternative reached), so it does not count.
    if (negative_lookahead && start_position != max_position_) {
        return;
    }
    if (position > max_position_) {
        if (negative_lookahead) {
            unexpected_tokens_.push_back(std::move(token));
            unexpected_in_skip_.push_back(in_skip);
            return;
        }
        max_position_ = position;
        clear_tokens();
        expected_tokens_.push_back(std::move(token));
        expected_in_skip_.push_back(in_skip);
        change_call_stacks(StackChange::Restart);
    } else if (position == max_position_) {
        if (negative_lookahead) {
            unexpected_tokens_.push_back(std::move(token));
            unexpected_in_skip_.push_back(in_skip);
        } else {
            expected_tokens_.push_back(std::move(token));
            expected_in_skip_.push_back(in_skip);
        }
        change_call_stacks(StackChange::Add);
    }
}

// Sets the position without comparing; `report_token` calls this only when a match ended beyond
// the old maximum.
void TokenAttempts::nullify_expected_tokens(std::size_t new_max_position) {
    change_call_stacks(StackChange::Clear);
    clear_tokens();
    max_position_ = new_max_position;
}

void TokenAttempts::clear_tokens() noexcept {
    expected_tokens_.clear();
    expected_in_skip_.clear();
    unexpected_tokens_.clear();
    unexpected_in_skip_.clear();
}

}  // namespace vorn::detail
