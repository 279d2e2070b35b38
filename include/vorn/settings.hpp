#ifndef VORN_SETTINGS_HPP
#define VORN_SETTINGS_HPP

#include <cstddef>

namespace vorn {

// Note [process-wide settings]
// Four settings apply to every parse in the process. Each is an atomic cell read once, with
// relaxed ordering, when a parser state is created; changing one affects only parses that
// start afterwards, never a parse in progress. None of them is changed by vorn itself.

/// Limits the number of counted combinator calls (rules, sequences, optionals, repetitions,
/// atomic regions, predicates) in each later parse; 0 (the default) means no limit. A parse
/// that fails after reaching the limit reports "call limit reached".
void set_call_limit(std::size_t limit) noexcept;

/// The current call limit; 0 means none.
[[nodiscard]] std::size_t call_limit() noexcept;

/// Turns on (or off) the detailed record of what each later parse tried at its farthest
/// position (`ParseAttempts`), which a failed parse hands to its error. Off by default.
void set_error_detail(bool enabled) noexcept;

/// Whether the detailed record is on.
[[nodiscard]] bool error_detail() noexcept;

/// Turns on (or off) token-level errors for each later parse that fails: such a parse runs
/// once more with the detailed record on (`Run::Detailed`), and its error is the one
/// `error::from_attempts` rebuilds from that record (the terminals that could have continued
/// the input at the farthest position reached, such as `expected ",", or "]"`), carrying the
/// record. A parse that succeeds runs as it would without the setting, at full speed: only a
/// failure pays, one run more. With error detail on as well, the one exact run's record makes
/// the error. Off by default: errors are then the rule-level ones.
void set_token_errors(bool enabled) noexcept;

/// Whether token-level errors are on.
[[nodiscard]] bool token_errors() noexcept;

/// Sets how many bytes of machine stack each later parse may use, measured from where its
/// parser state is created. 0 (the default) means automatic: the parse may use the calling
/// thread's stack down to a safety margin (a sixteenth of the stack, between 16 KiB and
/// 256 KiB), found from the platform's thread API, or 256 KiB where the stack's bounds cannot
/// be found. A parse that runs out of its budget ends with "nesting depth limit reached"
/// instead of overflowing the stack.
///
/// Precondition: a non-zero budget must be smaller than the stack that is left at the point
/// where parses start, or it protects nothing.
void set_stack_budget(std::size_t bytes) noexcept;

/// The current stack budget in bytes; 0 means automatic.
[[nodiscard]] std::size_t stack_budget() noexcept;

}  // namespace vorn

#endif
