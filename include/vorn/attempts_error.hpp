#ifndef VORN_ATTEMPTS_ERROR_HPP
#define VORN_ATTEMPTS_ERROR_HPP

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "vorn/detail/utf8.hpp"
#include "vorn/error.hpp"
#include "vorn/parse_attempts.hpp"
#include "vorn/position.hpp"

namespace vorn::error {

namespace detail {

template <class T>
void add_once(std::vector<T>& items, const T& item) {
    if (std::find(items.begin(), items.end(), item) == items.end()) {
        items.push_back(item);
    }
}

// The tokens of `tokens` not marked in `in_skip`, each once.
inline std::vector<ParsingToken> tokens_outside_skip(const std::vector<ParsingToken>& tokens,
                                                     const std::vector<bool>& in_skip) {
    std::vector<ParsingToken> out;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (i >= in_skip.size() || !in_skip[i]) {
            add_once(out, tokens[i]);
        }
    }
    return out;
}

// Whether a call stack of the record passes through `r`: the record then holds the terminals
// tried under it.
template <class R>
bool in_call_stacks(const ParseAttempts<R>& attempts, R r) {
    for (const RulesCallStack<R>& stack : attempts.call_stacks()) {
        if (stack.innermost.attempted_rule == r || stack.parent == r) {
            return true;
        }
    }
    return false;
}

// The rules of `rules` but the implicit ones, each once; with `skip_recorded`, also leaving out
// those a call stack of the record passes through (their terminals are listed).
template <class R>
std::vector<R> rules_to_name(const std::vector<R>& rules, const ParseAttempts<R>& attempts,
                             bool skip_recorded) {
    std::vector<R> out;
    for (const R& r : rules) {
        const std::string_view name = rule_name(r);
        if (name != "WHITESPACE" && name != "COMMENT" &&
            !(skip_recorded && in_call_stacks(attempts, r))) {
            add_once(out, r);
        }
    }
    return out;
}

// `offset` within `input`, moved back to the start of its character.
inline std::size_t character_start(std::string_view input, std::size_t offset) noexcept {
    offset = std::min(offset, input.size());
    while (offset > 0 && offset < input.size() &&
           vorn::detail::is_continuation(static_cast<unsigned char>(input[offset]))) {
        --offset;
    }
    return offset;
}

}  // namespace detail

/// The error a failed parse of `input` gives, rebuilt from the parse's record of attempts: at
/// the farthest position the parse reached, listing what it expected there, terminals first
/// (in the order tried) then rules, each once. What only the implicit skip between terms
/// (`WHITESPACE` and `COMMENT`) tried there is left out, and so are the rules named
/// `WHITESPACE` and `COMMENT`. The result holds an `AttemptsMismatch`, the record and the path
/// of `error`, and renders in the same layout:
///
///      --> 1:6
///       |
///     1 | [1, 2
///       |      ^---
///       |
///       = expected '0'..'9', ".", ^"e", ",", or "]"
///
/// The rule-level error (the default) names the rules that failed at the farthest place a
/// rule was attempted, which can lie before the last thing read; this one names the terminals
/// that could have continued the input. Rules are named where the record holds no terminal of
/// theirs (`ParseAttempts::rules_without_tokens`: `EOI`, a rule reading a Unicode property).
/// When the default error lies beyond the farthest terminal (input read without terminals,
/// such as `ANY`), its rules are named there.
///
/// The record exists only when error detail was on while the parse ran
/// (`vorn::set_error_detail(true)`, see `ParseAttempts`). Without it, for an error that is not
/// a rule mismatch (a custom message such as "call limit reached"), or when the record names
/// nothing at the farthest position beyond what the skip tried, `error` is returned unchanged.
/// `input` must be the parsed input; offsets beyond it are taken as its end.
template <class R>
[[nodiscard]] Error<R> from_attempts(const Error<R>& error, std::string_view input) {
    const std::optional<ParseAttempts<R>>& attempts = error.parse_attempts();
    const RuleMismatch<R>* mismatch = error.variant().if_rule_mismatch();
    if (!attempts || mismatch == nullptr) {
        return error;
    }
    const std::size_t rule_at = std::min(error.location().start, input.size());
    const std::size_t record_at = std::min(attempts->max_position(), input.size());
    const std::size_t at = std::max(rule_at, record_at);

    AttemptsMismatch<R> found;
    if (record_at == at) {
        found.expected_tokens =
            detail::tokens_outside_skip(attempts->expected_tokens(), attempts->expected_in_skip());
        found.unexpected_tokens = detail::tokens_outside_skip(attempts->unexpected_tokens(),
                                                              attempts->unexpected_in_skip());
        found.expected_rules =
            detail::rules_to_name(attempts->rules_without_tokens(), *attempts, false);
    } else {
        found.expected_rules = detail::rules_to_name(mismatch->expected_rules, *attempts, false);
    }
    if (rule_at == at) {
        found.unexpected_rules =
            detail::rules_to_name(mismatch->unexpected_rules, *attempts, record_at == at);
    }
    if (found.expected_tokens.empty() && found.unexpected_tokens.empty() &&
        found.expected_rules.empty() && found.unexpected_rules.empty()) {
        return error;
    }
    Error<R> rebuilt = Error<R>::new_from_pos_with_parsing_attempts(
        std::move(found), Position::new_internal(input, detail::character_start(input, at)),
        *attempts);
    if (error.path()) {
        return std::move(rebuilt).with_path(*error.path());
    }
    return rebuilt;
}

}  // namespace vorn::error

#endif
