#ifndef VORN_DETAIL_PARSER_CORE_HPP
#define VORN_DETAIL_PARSER_CORE_HPP

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "vorn/byte_set.hpp"
#include "vorn/call_limit_tracker.hpp"
#include "vorn/detail/config.hpp"
#include "vorn/detail/stack_bounds.hpp"
#include "vorn/modes.hpp"
#include "vorn/parse_attempts.hpp"
#include "vorn/position.hpp"
#include "vorn/span_or_literal.hpp"
#include "vorn/stack.hpp"

namespace vorn {

// The stack of every parser state: its slow members are compiled once, in the library.
extern template class Stack<SpanOrLiteral>;

namespace detail {

// Note [cheap stack snapshots]
// Sequences and predicates must roll the PUSH/POP stack back on failure, so each used to open
// a snapshot. Most grammars never push, and a snapshot taken of an empty stack has a simpler
// equivalent: nothing below it can be popped, so rolling back means dropping whatever was
// pushed since, and keeping the changes means doing nothing. A checkpoint therefore opens a
// real snapshot only when the stack holds something.
//
// Both ends also take the state's `stack_used` flag, set by the first push of the parse: until
// then the stack is certainly empty, so the checkpoint costs one test of a flag instead of a
// look at the stack's storage.
/// A checkpoint of the PUSH/POP stack for a sequence or a predicate (see Note [cheap stack
/// snapshots]).
class StackCheckpoint {
  public:
    /// Opens a snapshot when the stack holds something.
    VORN_ALWAYS_INLINE StackCheckpoint(Stack<SpanOrLiteral>& stack, bool stack_used)
        : snapshot_(VORN_UNLIKELY(stack_used) && open(stack)) {}

    /// Keeps every change made since the checkpoint.
    VORN_ALWAYS_INLINE void keep(Stack<SpanOrLiteral>& stack, bool stack_used) const {
        if (VORN_UNLIKELY(stack_used)) {
            keep_slowly(stack, snapshot_);
        }
    }

    /// Undoes every change made since the checkpoint.
    VORN_ALWAYS_INLINE void roll_back(Stack<SpanOrLiteral>& stack, bool stack_used) const {
        if (VORN_UNLIKELY(stack_used)) {
            roll_back_slowly(stack, snapshot_);
        }
    }

  private:
    // Out of line, in the library, so that each end of a checkpoint inlines a test of a flag
    // and a call. The ends test the flag as it is after the callable ran (a snapshot implies it
    // was set, and it stays set), not the snapshot: a test of a value known before the call
    // would let the compiler copy the whole callable's code onto two paths, one for either
    // value.
    static bool open(Stack<SpanOrLiteral>& stack);
    static void keep_slowly(Stack<SpanOrLiteral>& stack, bool snapshot);
    static void roll_back_slowly(Stack<SpanOrLiteral>& stack, bool snapshot);

    bool snapshot_;
};

// Note [the parser core]
// A parser state is a template over its grammar's rule type, and every parser compiles the
// members it uses. Most of a state does not depend on that type: the position, the contexts,
// the PUSH/POP stack, the limits, the records of stalled repetitions. They live here, in a
// class of its own whose construction, destruction and slow paths are compiled once, in the
// library, so that a parser compiles only the code that handles its rules and the small inline
// parts of the rest. The rule-typed state (the token queue, the attempts) stays in
// `ParserState<R>`, which derives from this class.

/// What a parser state holds independently of its rule type (see Note [the parser core]).
/// Only `ParserState` derives from it; nothing else uses it.
class ParserCore {
  public:
    ParserCore(const ParserCore&) = delete;
    ParserCore& operator=(const ParserCore&) = delete;

  protected:
    /// A core at offset 0 of `input` (at most `max_input` bytes, else `std::length_error`),
    /// reading the process-wide settings once, running as `run` says.
    ParserCore(std::string_view input, Run run, std::size_t max_input);
    ~ParserCore();

    /// The prologue of every counted call: the nesting depth limit, then the call limit (see
    /// Note [nesting depth limit]).
    ///
    /// The fast path is one compare: `fast_limit_` is the depth limit when no call limit is in
    /// force, and the highest address otherwise (and once the depth limit was hit), which
    /// sends every call to the slow path that checks both.
    VORN_ALWAYS_INLINE bool enter() noexcept {
        if (current_frame_address() >= fast_limit_) {
            return true;
        }
        return enter_slowly();
    }

    /// `enter` past its fast path.
    bool enter_slowly() noexcept;

    /// Whether a repetition whose last run succeeded without consuming input must stop (see
    /// Note [repetitions that stall]).
    bool stalled(std::size_t& stall);

    /// Ends the record of a repetition that `stalled` started.
    void drop_stall_record(std::size_t stall);

    /// Moves past every byte that is (`inside`) or is not in `set`.
    void scan(const ByteSet& set, bool inside) noexcept {
        const std::string_view input = position_.input();
        std::size_t at = position_.pos();
        while (at < input.size() && set.contains(static_cast<unsigned char>(input[at])) == inside) {
            ++at;
        }
        position_.advance_internal(at);
    }

    /// The terminal matches with error detail on, which report to `token_record_`: out of line,
    /// so that the inline ones stay small.
    bool match_string_reported(std::string_view text);
    /// `match_range` with error detail on.
    bool match_range_reported(char32_t first, char32_t last);
    /// `match_insensitive` with error detail on.
    bool match_insensitive_reported(std::string_view text);

    /// Pushes the input text from `start` to the position.
    void push_span(std::size_t start);

    /// The stack built-ins, as `ParserState` documents them: `PEEK`.
    bool peek_top();
    /// `POP`.
    bool pop_top();
    /// `PEEK_ALL`.
    bool peek_all();
    /// `POP_ALL`.
    bool pop_all();
    /// `DROP`.
    bool drop_top();
    /// `PEEK[start..end]`.
    bool peek_slice(std::int32_t start, std::optional<std::int32_t> end, MatchDir dir);

    /// Opens a stack snapshot.
    void open_snapshot();
    /// Closes the innermost snapshot, keeping the changes.
    void close_snapshot();
    /// Rolls back to the innermost snapshot and closes it.
    void restore_snapshot();

    Position position_;                                ///< how far the input is consumed
    bool fast_paths_;                                  ///< see Note [fast paths]
    bool tracking_;                                    ///< error detail on (see `ParseAttempts`)
    bool stack_used_ = false;                          ///< see Note [cheap stack snapshots]
    bool in_skip_ = false;                             ///< inside `implicit_skip`, error detail on
    Lookahead lookahead_ = Lookahead::None;            ///< the predicate context
    Atomicity atomicity_ = Atomicity::NonAtomic;       ///< the atomicity
    std::uintptr_t fast_limit_;                        ///< see `enter`
    std::uintptr_t stack_limit_;                       ///< the depth limit's frame address
    std::size_t attempt_pos_ = 0;                      ///< where rule attempts are recorded
    CallLimitTracker call_tracker_;                    ///< the call limit in force
    std::optional<std::size_t> depth_limit_position_;  ///< where the depth limit was hit
    Stack<SpanOrLiteral> stack_;                       ///< the PUSH/POP stack
    TokenAttempts* token_record_ = nullptr;            ///< the state's `ParseAttempts`

  private:
    // What the runs of repetitions that consumed nothing left; see `stalled`.
    struct StallRecord {
        std::size_t at;
        std::vector<std::string_view> texts;
    };

    void report_token(std::size_t start, ParsingToken token, bool succeeded);
    std::vector<std::string_view> stack_texts() const;
    bool match_stack_slice(std::size_t from, std::size_t to, MatchDir dir);

    std::vector<StallRecord> stall_records_;
};

}  // namespace detail

}  // namespace vorn

#endif
