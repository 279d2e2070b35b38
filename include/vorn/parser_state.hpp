#ifndef VORN_PARSER_STATE_HPP
#define VORN_PARSER_STATE_HPP

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "vorn/byte_set.hpp"
#include "vorn/call_limit_tracker.hpp"
#include "vorn/detail/config.hpp"
#include "vorn/detail/parser_core.hpp"
#include "vorn/detail/stack_bounds.hpp"
#include "vorn/implicit_skip.hpp"
#include "vorn/internal_error.hpp"
#include "vorn/literal_set.hpp"
#include "vorn/modes.hpp"
#include "vorn/next_symbols.hpp"
#include "vorn/parse_attempts.hpp"
#include "vorn/position.hpp"
#include "vorn/queueable_token.hpp"
#include "vorn/settings.hpp"
#include "vorn/span.hpp"
#include "vorn/span_or_literal.hpp"
#include "vorn/stack.hpp"
#include "vorn/token_queue.hpp"

namespace vorn {

/// The backtracking parse engine: one per parse.
///
/// A parser is a tree of calls of the state's combinators (`rule`, `sequence`, `optional`,
/// `repeat`, `atomic`, `lookahead`) and terminals (`match_string`, `match_range`, ...). Each
/// returns `true` on success and `false` on failure; a callable argument `f` is called as
/// `f(state)` with this state and returns `bool`. What each operation undoes on failure is part
/// of its contract, documented on it. Successful rules leave a flat queue of `Start`/`End`
/// tokens, which `vorn::state` turns into `Pairs`.
///
/// `R` is the rule type: at most two bytes, trivially copyable, default-constructible, ordered
/// by `operator<` (declaration order for an `enum class`).
///
/// The operations marked "counted" first apply the call limit (`set_call_limit`) and the
/// nesting depth limit (see Note [nesting depth limit]): once either is reached, every counted
/// call fails at once without running its callable.
///
/// A state is neither copyable nor movable, and is used on the thread that created it (its
/// depth limit is measured against that thread's stack).
///
/// This header declares the whole class; the longer member bodies follow it in
/// `vorn/detail/parser_state_*.hpp`, one header per concern (the combinators, the fast forms,
/// the implicit skip, the terminals, the bookkeeping of rule attempts), which this header includes
/// at its end.
namespace detail {
template <class R>
class RunState;
}  // namespace detail
template <class R, bool Stack = true>
class FastState;
template <class R>
class ExactState;

template <class R>
class ParserState : private detail::ParserCore {
  public:
    /// The tokens of this state's queue.
    using Token = QueueableToken<R>;

    /// A state at offset 0 of `input`, reading the process-wide settings once, running as `run`
    /// says (see Note [fast paths]). Throws `std::length_error` for an input of 4 GiB or more
    /// (see Note [token layout]).
    explicit ParserState(std::string_view input, Run run = Run::Exact)
        : detail::ParserCore(input, run, Token::max_input_size), parse_attempts_(tracking_) {
        token_record_ = &parse_attempts_;
        // See Note [token queue growth].
        queue_.reserve(detail::initial_token_bytes(input.size()) / sizeof(Token));
    }

    ParserState(const ParserState&) = delete;
    ParserState& operator=(const ParserState&) = delete;

    // ---- combinators (vorn/detail/parser_state_combinators.hpp) -----------------------------

    /// Runs `f` as rule `r` (counted). Outside predicates and atomic regions, a success records
    /// the rule's `Start`/`End` pair; a failure removes every token `f` left. Failures (and
    /// successes inside a negation) are tracked for the error message. Does not restore the
    /// position itself: that is the callable's business (a `sequence` does it).
    template <class F>
    VORN_ALWAYS_INLINE bool rule(R r, F&& f);

    /// Runs `f` (counted). On failure puts back the position, the token queue and the stack as
    /// they were on entry.
    template <class F>
    VORN_ALWAYS_INLINE bool sequence(F&& f);

    /// Runs `f` once and succeeds either way (counted: fails only at a limit). Undoes nothing.
    template <class F>
    VORN_ALWAYS_INLINE bool optional(F&& f);

    /// Runs `f` while it succeeds, then succeeds (counted once: fails only at a limit). Undoes
    /// nothing. Also stops once a run of `f` succeeded without consuming input or changing
    /// the stack, since every later run would do just the same (see Note [repetitions that
    /// stall]).
    template <class F>
    VORN_ALWAYS_INLINE bool repeat(F&& f);

    /// Runs `f` under atomicity `a` (counted); the previous atomicity holds again afterwards,
    /// whatever the outcome.
    template <class F>
    VORN_ALWAYS_INLINE bool atomic(Atomicity a, F&& f);

    /// A predicate (counted): `&f` when `is_positive`, else `!f`. Succeeds iff `f`'s success
    /// equals `is_positive`. Never consumes: position, predicate context and stack are put back
    /// whatever the outcome; no tokens are made inside.
    template <class F>
    VORN_ALWAYS_INLINE bool lookahead(bool is_positive, F&& f);

    /// Runs `f`; on failure puts the stack back as it was on entry (undoing pushes and pops).
    /// Position and token queue are left to `f`. On success `f`'s changes stay.
    template <class F>
    VORN_ALWAYS_INLINE bool restore_on_err(F&& f);

    /// For code that recurses outside the counted combinators (a grammar interpreter): true
    /// while the nesting depth limit is not reached (see Note [nesting depth limit]). Once it
    /// is, records it as a counted call would and returns false, and every later counted call
    /// fails. Not counted against the call limit.
    VORN_ALWAYS_INLINE bool within_depth_limit() noexcept;

    // ---- the fast forms (vorn/detail/parser_state_fast.hpp) ---------------------------------

    /// True iff the fast paths may run in this parse (see Note [fast paths]).
    [[nodiscard]] bool fast_paths() const noexcept { return fast_paths_; }

    /// True iff the parse takes its fast paths and the implicit skip does not run here (the
    /// atomicity is not `NonAtomic`): where code lowered for non-atomic context may take the
    /// fast forms of atomic context, which differ from its own only by the skips.
    [[nodiscard]] bool atomic_fast_paths() const noexcept {
        return fast_paths_ && atomicity_ != Atomicity::NonAtomic;
    }

    /// The next byte (0 to 255), or `end_symbol` (256) at the end of the input. Never moves.
    [[nodiscard]] int next_symbol() const noexcept;

    /// What `next_symbol` returns at the end of the input.
    static constexpr int end_symbol = 256;

    /// The choice of `set`'s members, as one test on the fast path: consumes one character of
    /// the set.
    bool match_set(const ByteSet& set);

    /// `set*` in atomic state: every character of the set from here on (counted once, as
    /// `repeat` is).
    bool repeat_set(const ByteSet& set);

    /// `(!set ~ ANY)*` in atomic state: every character up to the next one of the set, or to
    /// the end (counted once, as `repeat` is).
    bool repeat_not_set(const ByteSet& set);

    /// `(set | rest)*` in atomic state, `rest` being the choice's other alternatives: the
    /// characters of the set run as one loop over bytes, and `rest` is tried wherever it stops.
    template <class F>
    bool repeat_set_or(const ByteSet& set, F&& rest);

    /// `((!set ~ ANY) | rest)*` in atomic state, `rest` being the choice's other alternatives:
    /// the characters outside the set run as one loop over bytes, and `rest` is tried wherever
    /// it stops.
    template <class F>
    bool repeat_not_set_or(const ByteSet& set, F&& rest);

    /// The choice of `set`'s literals, as one look at the next byte on the fast path: consumes
    /// the first of them, in order, that the input continues with.
    bool match_literals(const LiteralSet& set);

    /// `(!(s1 | s2 | ...) ~ ANY)*` in atomic state, the strings `stops` non-empty literals none
    /// of which starts inside a character: every character up to the first place where one of
    /// them starts, or to the end, as one search on the fast path (counted once, as `repeat`
    /// is).
    template <std::size_t N>
    bool repeat_until(const std::string_view (&stops)[N]);

    /// `repeat_until` of the `count` strings at `stops`, a list known only at run time: what
    /// the overload above runs, and what a grammar interpreter calls.
    bool repeat_until(const std::string_view* stops, std::size_t count);

    /// `sequence(f)`, `f` made of terminals alone (see Note [bare combinators]).
    template <class F>
    VORN_ALWAYS_INLINE bool bare_sequence(F&& f);

    /// `optional(f)`, `f` made of terminals alone (see Note [bare combinators]).
    template <class F>
    VORN_ALWAYS_INLINE bool bare_optional(F&& f);

    /// `repeat(f)`, `f` made of terminals alone (see Note [bare combinators]): a run of `f` that
    /// consumes nothing ends the loop, as it ends `repeat`'s when the stack is unused.
    template <class F>
    VORN_ALWAYS_INLINE bool bare_repeat(F&& f);

    /// `atomic(a, f)`, `f` made of terminals alone (see Note [bare combinators]).
    template <class F>
    VORN_ALWAYS_INLINE bool bare_atomic(Atomicity a, F&& f);

    /// True iff the parse takes its fast paths and the next symbol is in `fails`: the symbols
    /// at which an expression certainly fails, so that a fast run need not try it. Never moves.
    bool fails_at(const NextSymbols& fails) const noexcept;

    // ---- the implicit skip (vorn/detail/parser_state_skip.hpp) -------------------------------

    /// The implicit skip between terms of a grammar whose rule `WHITESPACE` is `whitespace` and
    /// whose `COMMENT` is `comment`: each a callable as the combinators take, which the loop
    /// copies and calls as `const` (a captureless closure, as generated code passes, costs
    /// nothing and is called directly), or `no_skip_rule` where the grammar does not define
    /// the rule (not both). In atomic state (`Atomic` or `CompoundAtomic`) succeeds at once;
    /// otherwise takes the fast path `fast` (a `fast_skip` value, Note [the fast skip]) where it
    /// applies, and else runs the skip loop (Note [the skip loop]) inside `implicit_skip`. Succeeds
    /// unless a limit is reached (the loop's `repeat` and `sequence` are counted).
    template <class W, class C, class Fast = fast_skip::None>
    VORN_ALWAYS_INLINE bool implicit_skip_with(W&& whitespace, C&& comment,
                                               const Fast& fast = Fast{});

    /// Runs `f` as the implicit skip between terms (what `implicit_skip_with` runs its loop
    /// in). Changes nothing but, with error detail on, marks the terminals tried inside as the
    /// skip's in the record (`ParseAttempts::expected_in_skip`), so that an error can leave out
    /// what only the skip could have matched.
    template <class F>
    VORN_ALWAYS_INLINE bool implicit_skip(F&& f);

    /// `WHITESPACE*` on the fast path for a silent `WHITESPACE` that is the choice of `set`'s
    /// literals: `match_literals` until it fails. Always succeeds.
    bool skip_literals(const LiteralSet& set);

    /// `WHITESPACE*` on the fast path for a silent `WHITESPACE` that is a choice of the
    /// characters of `set`: moves past them. Always succeeds. Forced inline, unlike the other
    /// fast forms, as it is one loop: in the skip's fast path it is the whole skip, and a
    /// skip function made of a test and that loop inlines into every caller.
    VORN_ALWAYS_INLINE bool skip_set(const ByteSet& set) noexcept;

    // ---- terminals (vorn/detail/parser_state_terminals.hpp) ---------------------------------

    /// Consumes the literal `s` if the input continues with exactly its bytes.
    bool match_string(std::string_view s);

    /// Consumes a string literal; its length is `N - 1`, so embedded NUL bytes count.
    template <std::size_t N>
    bool match_string(const char (&s)[N]);

    /// Consumes `s` compared without regard to ASCII case (other bytes exactly).
    bool match_insensitive(std::string_view s);

    /// `match_insensitive` of a string literal (length `N - 1`).
    template <std::size_t N>
    bool match_insensitive(const char (&s)[N]) {
        return match_insensitive(std::string_view(s, N - 1));
    }

    /// Consumes one character in `[first, last]`.
    bool match_range(char32_t first, char32_t last);

    /// Consumes one character for which `predicate(char32_t)` holds (a Unicode property).
    template <class Predicate>
    bool match_char_by(Predicate&& predicate) {
        return position_.match_char_by(std::forward<Predicate>(predicate));
    }

    /// Consumes `n` characters if that many remain.
    VORN_ALWAYS_INLINE bool skip(std::size_t n) noexcept { return position_.skip(n); }

    /// Moves to the first occurrence of any of the strings, or to the end of the input. Always
    /// succeeds. Takes string literals (NUL bytes kept) or anything convertible to
    /// `std::string_view`; the count is known at compile time.
    template <class... S,
              class = std::enable_if_t<(sizeof...(S) > 0) &&
                                       (std::is_convertible_v<const S&, std::string_view> && ...)>>
    bool skip_until(const S&... strings) noexcept;

    /// `skip_until` over a list known only at run time. Always succeeds.
    bool skip_until(const std::string_view* strings, std::size_t count) noexcept {
        static_cast<void>(position_.skip_until(strings, count));
        return true;
    }

    /// Succeeds iff at offset 0. Never moves.
    [[nodiscard]] bool start_of_input() const noexcept { return position_.at_start(); }

    /// Succeeds iff at the end of the input. Never moves.
    [[nodiscard]] bool end_of_input() const noexcept { return position_.at_end(); }

    // ---- the PUSH/POP stack (`stack_push`: vorn/detail/parser_state_combinators.hpp) --------

    /// Runs `f`; on success pushes the input text it matched and succeeds. On failure pushes
    /// nothing.
    template <class F>
    bool stack_push(F&& f);

    /// `PEEK`: matches the top entry's text; the stack stays. Fails without moving on a
    /// mismatch or an empty stack.
    bool stack_peek() { return peek_top(); }

    /// `POP`: as `stack_peek`, and on a match removes the top entry.
    bool stack_pop() { return pop_top(); }

    /// `PEEK_ALL`: matches every entry's text from the top entry down; the stack stays. An empty
    /// stack matches the empty text. On a mismatch fails without moving.
    bool stack_match_peek() { return peek_all(); }

    /// `POP_ALL`: as `stack_match_peek`, and on a match removes every entry. On a mismatch
    /// fails with position and stack unchanged.
    bool stack_match_pop() { return pop_all(); }

    /// `DROP`: removes the top entry without consuming input; fails when the stack is empty.
    bool stack_drop() { return drop_top(); }

    /// `PEEK[start..end]`: matches the texts of the entries `[start, end)` one after another in
    /// direction `dir`. Indices count from the bottom (0); a negative index counts back from the
    /// stack's size; no `end` means the size. A slice whose end lies at or before its start
    /// matches the empty text. A slice index outside `[0, size]` fails without moving, as does a
    /// mismatch.
    bool stack_match_peek_slice(std::int32_t start, std::optional<std::int32_t> end, MatchDir dir) {
        return peek_slice(start, end, dir);
    }

    // ---- stack snapshots --------------------------------------------------------------------

    /// Opens a stack snapshot.
    void checkpoint() { open_snapshot(); }
    /// Closes the innermost stack snapshot, keeping the changes.
    void checkpoint_ok() { close_snapshot(); }
    /// Rolls the stack back to the innermost snapshot and closes it (empties it if none).
    void restore() { restore_snapshot(); }

    // ---- read access ------------------------------------------------------------------------

    /// How far the input is consumed.
    [[nodiscard]] const Position& position() const noexcept { return position_; }
    /// The current atomicity.
    [[nodiscard]] Atomicity atomicity() const noexcept { return atomicity_; }
    /// The current predicate context.
    [[nodiscard]] Lookahead lookahead() const noexcept { return lookahead_; }
    /// The token queue so far.
    [[nodiscard]] const TokenQueue<R>& queue() const noexcept { return queue_; }
    /// Takes the token queue out of the state (for building `Pairs`).
    [[nodiscard]] TokenQueue<R> take_queue() noexcept { return std::move(queue_); }
    /// The `PUSH`/`POP` stack.
    [[nodiscard]] const Stack<SpanOrLiteral>& stack() const noexcept { return stack_; }
    /// Rules that failed at `attempt_pos()` outside negation.
    [[nodiscard]] const std::vector<R>& pos_attempts() const noexcept { return pos_attempts_; }
    /// Rules that succeeded at `attempt_pos()` inside a negation.
    [[nodiscard]] const std::vector<R>& neg_attempts() const noexcept { return neg_attempts_; }
    /// The farthest byte offset at which a rule attempt was recorded.
    [[nodiscard]] std::size_t attempt_pos() const noexcept { return attempt_pos_; }
    /// The call limit in force for this parse.
    [[nodiscard]] const CallLimitTracker& call_tracker() const noexcept { return call_tracker_; }
    /// True iff a call limit is in force and has been reached.
    [[nodiscard]] bool reached_call_limit() const noexcept { return call_tracker_.limit_reached(); }
    /// The detailed record (empty unless error detail was on when the state was made).
    [[nodiscard]] const ParseAttempts<R>& parse_attempts() const noexcept {
        return parse_attempts_;
    }
    /// The offset where the nesting depth limit was hit, or nothing if it never was.
    [[nodiscard]] std::optional<std::size_t> depth_limit_position() const noexcept {
        return depth_limit_position_;
    }

  private:
    // Direct code's state reads and moves the position, the queue and the stack itself (see
    // Note [direct code] in vorn/direct_state.hpp).
    friend class detail::RunState<R>;
    template <class, bool>
    friend class FastState;
    friend class ExactState<R>;

    // ---- the plain paths of the fast forms (vorn/detail/parser_state_fast.hpp) --------------

    // A callable handed to a plain combinator by pointer (see Note [shared plain paths]).
    using ParseFunction = bool (*)(ParserState&);

    template <class F>
    static constexpr bool is_parse_function = std::is_convertible_v<F&, ParseFunction>;

    // The plain combinators on a parser function, each compiled once (see Note [shared plain
    // paths]).
    VORN_SHARED bool sequence_of(ParseFunction f) { return sequence(f); }
    VORN_SHARED bool optional_of(ParseFunction f) { return optional(f); }
    VORN_SHARED bool repeat_of(ParseFunction f) { return repeat(f); }
    VORN_SHARED bool atomic_of(Atomicity a, ParseFunction f) { return atomic(a, f); }

    // The plain form of `repeat_set_or` (`inside`) or `repeat_not_set_or`, `rest` a parser
    // function.
    VORN_SHARED inline bool repeat_scan_or_of(const ByteSet& set, bool inside, ParseFunction rest);

    // The members of `set` tried one by one, as the plain choice does.
    bool match_members(const ByteSet& set);

    // `!set ~ ANY` in atomic state, as the plain forms run it.
    bool not_set_then_any(const ByteSet& set);

    // `repeat_set_or` and `repeat_not_set_or`: `body` is the plain alternative choice.
    template <class F, class B>
    bool repeat_scan_or(const ByteSet& set, bool inside, F& rest, B& body);

    // ---- the implicit skip (vorn/detail/parser_state_skip.hpp) -------------------------------

    // The loop of `implicit_skip_with` over copies of its rules, inside `implicit_skip`, on
    // `state` (see Note [the skip loop]): out of line, so that the skip's fast path, which
    // settles it wherever the parse takes its fast paths, inlines alone.
    template <class W, class C>
    VORN_NOINLINE static inline bool skip_loop(W whitespace, C comment, ParserState& state);

    // ---- rules and their attempts (vorn/detail/parser_state_tracking.hpp) -------------------

    // What the three steps of `rule` pass on from one to the next.
    struct RuleFrame;

    VORN_ALWAYS_INLINE bool open_rule(RuleFrame& frame);
    VORN_NOINLINE inline void note_record_counts(RuleFrame& frame);
    VORN_ALWAYS_INLINE void close_failed_rule(R r, const RuleFrame& frame);

    // What a failed rule records outside a fast run: one call taking the frame whole, so that
    // each rule inlines a test of a flag for it (see Note [failures behind the farthest
    // attempt]).
    VORN_NOINLINE inline void record_failed_rule(R r, const RuleFrame& frame);
    // `record_failed_rule` with error detail on.
    VORN_NOINLINE inline void record_detailed_failure(R r, const RuleFrame& frame);

    VORN_NOINLINE inline void rule_exit_tracked(R r, const RuleFrame& frame);

    VORN_ALWAYS_INLINE void close_rule(R r, const RuleFrame& frame);

    // Tokens are trivially destructible, so this is a size change and nothing else.
    void truncate_queue(std::size_t length) noexcept { queue_.truncate(length); }

    // Decides which rules an error message names. Out of line, with the other bookkeeping of
    // rule attempts, so that the code every rule inlines stays small.
    VORN_NOINLINE inline void track(R r, const RuleFrame& frame);
    // Appends `r` to the attempt list of the predicate context when it may have to grow.
    VORN_NOINLINE inline void add_attempt_slowly(R r);
    // The end of `track` when a list must grow back to its length at `frame`'s start.
    VORN_NOINLINE inline void resize_and_add_slowly(R r, const RuleFrame& frame);

    VORN_NOINLINE inline void rule_failed(R r, std::size_t start, std::size_t start_index,
                                          std::size_t prev_max_position, std::size_t prev_rules);

    VORN_NOINLINE inline void rule_exit(R r, std::size_t start_index,
                                        std::size_t prev_max_position);

    TokenQueue<R> queue_;
    std::vector<R> pos_attempts_;
    std::vector<R> neg_attempts_;
    ParseAttempts<R> parse_attempts_;
};

}  // namespace vorn

// The member bodies, by concern. Each of these headers holds definitions only and is included
// here alone, after the class. A member defined there is as inline as one defined in the class:
// its definition says `inline` (or `VORN_ALWAYS_INLINE`), except that a `VORN_NOINLINE` or
// `VORN_SHARED` member says `inline` on its declaration above, since GCC warns about an
// `inline` declaration after a `noinline` one.
#include "vorn/detail/parser_state_combinators.hpp"
#include "vorn/detail/parser_state_fast.hpp"
#include "vorn/detail/parser_state_skip.hpp"
#include "vorn/detail/parser_state_terminals.hpp"
#include "vorn/detail/parser_state_tracking.hpp"

#endif
