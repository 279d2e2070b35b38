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

namespace detail {
template <class S>
constexpr std::string_view as_literal(const S& s) noexcept {
    if constexpr (std::is_array_v<S>) {
        // A string literal: its length is its extent minus the terminating NUL, so literals
        // holding NUL bytes keep them.
        return std::string_view(s, std::extent_v<S> - 1);
    } else {
        return std::string_view(s);
    }
}
}  // namespace detail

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
template <class R>
class ParserState : private detail::ParserCore {
  public:
    using Token = QueueableToken<R>;

    /// A state at offset 0 of `input`, reading the process-wide settings once, running as `run`
    /// says (see Note [fast paths]). Throws `std::length_error` for an input of 4 GiB or more
    /// (see Note [token layout]).
    explicit ParserState(std::string_view input, Run run = Run::Exact)
        : detail::ParserCore(input, run, Token::max_input_size), parse_attempts_(tracking_) {
        token_record_ = &parse_attempts_;
    }

    ParserState(const ParserState&) = delete;
    ParserState& operator=(const ParserState&) = delete;

    // ---- combinators ------------------------------------------------------------------------

    /// Runs `f` as rule `r` (counted). Outside predicates and atomic regions, a success records
    /// the rule's `Start`/`End` pair; a failure removes every token `f` left. Failures (and
    /// successes inside a negation) are tracked for the error message. Does not restore the
    /// position itself: that is the callable's business (a `sequence` does it).
    template <class F>
    VORN_ALWAYS_INLINE bool rule(R r, F&& f) {
        RuleFrame frame;
        if (!open_rule(frame)) {
            return false;
        }
        if (!f(*this)) {
            close_failed_rule(r, frame);
            return false;
        }
        close_rule(r, frame);
        return true;
    }

    /// Runs `f` (counted). On failure puts back the position, the token queue and the stack as
    /// they were on entry.
    template <class F>
    VORN_ALWAYS_INLINE bool sequence(F&& f) {
        if (!enter()) {
            return false;
        }
        const std::size_t index = queue_.size();
        const std::size_t start = position_.pos();
        const detail::StackCheckpoint checkpoint(stack_, stack_used_);
        if (f(*this)) {
            checkpoint.keep(stack_, stack_used_);
            return true;
        }
        position_.rewind_internal(start);
        truncate_queue(index);
        checkpoint.roll_back(stack_, stack_used_);
        return false;
    }

    /// Runs `f` once and succeeds either way (counted: fails only at a limit). Undoes nothing.
    template <class F>
    VORN_ALWAYS_INLINE bool optional(F&& f) {
        if (!enter()) {
            return false;
        }
        static_cast<void>(f(*this));
        return true;
    }

    /// Runs `f` while it succeeds, then succeeds (counted once: fails only at a limit). Undoes
    /// nothing. Also stops once a run of `f` succeeded without consuming input or changing
    /// the stack, since every later run would do just the same (see Note [repetitions that
    /// stall]).
    template <class F>
    VORN_ALWAYS_INLINE bool repeat(F&& f) {
        if (!enter()) {
            return false;
        }
        // `f` is called at this one place, so its code is made once.
        std::size_t stall = 0;
        for (;;) {
            const std::size_t before = position_.pos();
            if (!f(*this)) {
                break;
            }
            if (VORN_UNLIKELY(position_.pos() == before) && stalled(stall)) {
                break;
            }
        }
        if (VORN_UNLIKELY(stall != 0)) {
            drop_stall_record(stall);
        }
        return true;
    }

    /// Runs `f` under atomicity `a` (counted); the previous atomicity holds again afterwards,
    /// whatever the outcome.
    template <class F>
    VORN_ALWAYS_INLINE bool atomic(Atomicity a, F&& f) {
        if (!enter()) {
            return false;
        }
        const Atomicity before = atomicity_;
        if (before == a) {
            return f(*this);
        }
        atomicity_ = a;
        const bool ok = f(*this);
        atomicity_ = before;
        return ok;
    }

    /// A predicate (counted): `&f` when `is_positive`, else `!f`. Succeeds iff `f`'s success
    /// equals `is_positive`. Never consumes: position, predicate context and stack are put back
    /// whatever the outcome; no tokens are made inside.
    template <class F>
    VORN_ALWAYS_INLINE bool lookahead(bool is_positive, F&& f) {
        if (!enter()) {
            return false;
        }
        const Lookahead before = lookahead_;
        const std::size_t start = position_.pos();
        if (is_positive) {
            lookahead_ = before == Lookahead::Negative ? Lookahead::Negative : Lookahead::Positive;
        } else {
            lookahead_ = before == Lookahead::Negative ? Lookahead::Positive : Lookahead::Negative;
        }
        const detail::StackCheckpoint checkpoint(stack_, stack_used_);
        const bool ok = f(*this);
        position_.rewind_internal(start);
        lookahead_ = before;
        checkpoint.roll_back(stack_, stack_used_);
        return ok == is_positive;
    }

    /// Runs `f` as the implicit skip between terms (the repetition of `WHITESPACE` and
    /// `COMMENT`). Changes nothing but, with error detail on, marks the terminals tried inside
    /// as the skip's in the record (`ParseAttempts::expected_in_skip`), so that an error can
    /// leave out what only the skip could have matched.
    template <class F>
    VORN_ALWAYS_INLINE bool implicit_skip(F&& f) {
        // One call of `f`, so that its code is made once.
        if (VORN_LIKELY(!tracking_) || in_skip_) {
            return f(*this);
        }
        in_skip_ = true;
        const bool ok = f(*this);
        in_skip_ = false;
        return ok;
    }

    /// Runs `f`; on failure puts the stack back as it was on entry (undoing pushes and pops).
    /// Position and token queue are left to `f`. On success `f`'s changes stay.
    template <class F>
    VORN_ALWAYS_INLINE bool restore_on_err(F&& f) {
        const detail::StackCheckpoint checkpoint(stack_, stack_used_);
        if (f(*this)) {
            checkpoint.keep(stack_, stack_used_);
            return true;
        }
        checkpoint.roll_back(stack_, stack_used_);
        return false;
    }

    /// For code that recurses outside the counted combinators (a grammar interpreter): true
    /// while the nesting depth limit is not reached (see Note [nesting depth limit]). Once it
    /// is, records it as a counted call would and returns false, and every later counted call
    /// fails. Not counted against the call limit.
    VORN_ALWAYS_INLINE bool within_depth_limit() noexcept {
        if (VORN_LIKELY(detail::current_frame_address() >= stack_limit_)) {
            return true;
        }
        return enter_slowly();
    }

    // ---- the fast forms ---------------------------------------------------------------------
    //
    // Note [fast paths]
    // The fast forms of generated code stand for plain combinator calls: a choice of ASCII
    // characters is one `match_set`, `set*` one `repeat_set`, an alternative whose failure the
    // next byte shows is not tried at all (`fails_at`). A state takes these fast paths only
    // when made to run fast (`Run::Fast`) with error detail off and no call limit in force;
    // otherwise every fast operation makes exactly the calls of the plain forms it stands for,
    // so that the record of attempts and the count of calls come out as theirs.
    //
    // A fast run records no rule attempts: leaving an alternative untried, it leaves out what
    // trying it would have recorded, and every rule spares the bookkeeping of its failures. Its
    // success is the parse's result, since the attempts only ever make the error message; its
    // failure is not, and `vorn::state` then runs the parse again exactly, from the start, for
    // the error (Note [two runs]). The fast paths need valid UTF-8 (which `vorn::state` checks
    // before parsing): a set's members are ASCII characters, so no byte of a multi-byte
    // character is in a set, and a loop over bytes stops where the plain loop over characters
    // would.

    /// True iff the fast paths may run in this parse (see Note [fast paths]).
    [[nodiscard]] bool fast_paths() const noexcept { return fast_paths_; }

    /// True iff the parse takes its fast paths and the implicit skip does not run here (the
    /// atomicity is not `NonAtomic`): where code lowered for non-atomic context may take the
    /// fast forms of atomic context, which differ from its own only by the skips.
    [[nodiscard]] bool atomic_fast_paths() const noexcept {
        return fast_paths_ && atomicity_ != Atomicity::NonAtomic;
    }

    /// The next byte (0 to 255), or `end_symbol` (256) at the end of the input. Never moves.
    [[nodiscard]] int next_symbol() const noexcept {
        if (position_.at_end()) {
            return end_symbol;
        }
        return static_cast<unsigned char>(position_.input()[position_.pos()]);
    }

    /// What `next_symbol` returns at the end of the input.
    static constexpr int end_symbol = 256;

    /// The choice of `set`'s members, as one test on the fast path: consumes one character of
    /// the set.
    bool match_set(const ByteSet& set) {
        if (VORN_LIKELY(fast_paths_)) {
            const std::size_t at = position_.pos();
            const std::string_view input = position_.input();
            if (at < input.size() && set.contains(static_cast<unsigned char>(input[at]))) {
                position_.advance_internal(at + 1);
                return true;
            }
            return false;
        }
        return match_members(set);
    }

    /// `set*` in atomic state: every character of the set from here on (counted once, as
    /// `repeat` is).
    bool repeat_set(const ByteSet& set) {
        if (VORN_LIKELY(fast_paths_)) {
            if (!enter()) {
                return false;
            }
            scan(set, true);
            return true;
        }
        return repeat([&set](ParserState& state) { return state.match_members(set); });
    }

    /// `(!set ~ ANY)*` in atomic state: every character up to the next one of the set, or to
    /// the end (counted once, as `repeat` is).
    bool repeat_not_set(const ByteSet& set) {
        if (VORN_LIKELY(fast_paths_)) {
            if (!enter()) {
                return false;
            }
            scan(set, false);
            return true;
        }
        return repeat([&set](ParserState& state) { return state.not_set_then_any(set); });
    }

    /// `(set | rest)*` in atomic state, `rest` being the choice's other alternatives: the
    /// characters of the set run as one loop over bytes, and `rest` is tried wherever it stops.
    template <class F>
    bool repeat_set_or(const ByteSet& set, F&& rest) {
        auto body = [&set, &rest](ParserState& state) {
            return state.match_members(set) || rest(state);
        };
        return repeat_scan_or(set, true, rest, body);
    }

    /// `((!set ~ ANY) | rest)*` in atomic state, `rest` being the choice's other alternatives:
    /// the characters outside the set run as one loop over bytes, and `rest` is tried wherever
    /// it stops.
    template <class F>
    bool repeat_not_set_or(const ByteSet& set, F&& rest) {
        auto body = [&set, &rest](ParserState& state) {
            return state.not_set_then_any(set) || rest(state);
        };
        return repeat_scan_or(set, false, rest, body);
    }

    /// The choice of `set`'s literals, as one look at the next byte on the fast path: consumes
    /// the first of them, in order, that the input continues with.
    bool match_literals(const LiteralSet& set) {
        if (VORN_LIKELY(fast_paths_)) {
            const std::size_t at = position_.pos();
            const std::string_view input = position_.input();
            if (at == input.size()) {
                return false;
            }
            for (std::size_t i = set.first(static_cast<unsigned char>(input[at])); i != 0;
                 i = set.next(i)) {
                if (position_.match_string(set.at(i))) {
                    return true;
                }
            }
            return false;
        }
        for (const std::string_view literal : set) {
            if (match_string(literal)) {
                return true;
            }
        }
        return false;
    }

    /// `(!(s1 | s2 | ...) ~ ANY)*` in atomic state, the strings `stops` non-empty literals none
    /// of which starts inside a character: every character up to the first place where one of
    /// them starts, or to the end, as one search on the fast path (counted once, as `repeat`
    /// is).
    template <std::size_t N>
    bool repeat_until(const std::string_view (&stops)[N]) {
        return repeat_until(stops, N);
    }

    /// `repeat_until` of the `count` strings at `stops`, a list known only at run time: what
    /// the overload above runs, and what a grammar interpreter calls.
    bool repeat_until(const std::string_view* stops, std::size_t count) {
        if (VORN_LIKELY(fast_paths_)) {
            if (!enter()) {
                return false;
            }
            static_cast<void>(position_.skip_until(stops, count));
            return true;
        }
        return repeat([stops, count](ParserState& state) {
            return state.sequence([stops, count](ParserState& inner) {
                return inner.lookahead(false, [stops, count](ParserState& look) {
                    for (std::size_t i = 0; i < count; ++i) {
                        if (look.match_string(stops[i])) {
                            return true;
                        }
                    }
                    return false;
                }) && inner.skip(1);
            });
        });
    }

    // Note [shared plain paths]
    // A fast operation that takes a callable runs it on its fast path and, otherwise, hands it
    // to the plain combinator it stands for. Were both calls inlined, the callable's code would
    // be compiled twice, and a callable nested n levels deep in such operations 2^n times. A
    // callable that converts to a parser function (a lambda that captures nothing, as generated
    // code passes) is therefore handed to the plain combinator as a pointer, through a member
    // compiled once for all of them (`sequence_of`, ...): its code is made once more, as the
    // function the pointer points to, and the plain path makes just the calls it made before.
    // Other callables take the plain combinator inline.

    // Note [bare combinators]
    // An expression made of terminals alone (no rule, no stack operation, no implicit skip)
    // leaves nothing in the token queue or the stack, records nothing in a fast run, and cannot
    // nest without bound. On the fast path its combinators need none of their bookkeeping: a
    // sequence keeps only its start to give back, an optional or a repetition only its loop,
    // and a change of atomicity is not seen by anything inside. The bare forms below do just
    // that on the fast path, and are the plain combinators otherwise.

    /// `sequence(f)`, `f` made of terminals alone (see Note [bare combinators]).
    template <class F>
    VORN_ALWAYS_INLINE bool bare_sequence(F&& f) {
        if (VORN_LIKELY(fast_paths_)) {
            const std::size_t start = position_.pos();
            if (f(*this)) {
                return true;
            }
            position_.rewind_internal(start);
            return false;
        }
        if constexpr (is_parse_function<F>) {
            return sequence_of(f);
        } else {
            return sequence(f);
        }
    }

    /// `optional(f)`, `f` made of terminals alone (see Note [bare combinators]).
    template <class F>
    VORN_ALWAYS_INLINE bool bare_optional(F&& f) {
        if (VORN_LIKELY(fast_paths_)) {
            static_cast<void>(f(*this));
            return true;
        }
        if constexpr (is_parse_function<F>) {
            return optional_of(f);
        } else {
            return optional(f);
        }
    }

    /// `repeat(f)`, `f` made of terminals alone (see Note [bare combinators]): a run of `f` that
    /// consumes nothing ends the loop, as it ends `repeat`'s when the stack is unused.
    template <class F>
    VORN_ALWAYS_INLINE bool bare_repeat(F&& f) {
        if (VORN_LIKELY(fast_paths_)) {
            for (;;) {
                const std::size_t before = position_.pos();
                if (!f(*this) || position_.pos() == before) {
                    return true;
                }
            }
        }
        if constexpr (is_parse_function<F>) {
            return repeat_of(f);
        } else {
            return repeat(f);
        }
    }

    /// `atomic(a, f)`, `f` made of terminals alone (see Note [bare combinators]).
    template <class F>
    VORN_ALWAYS_INLINE bool bare_atomic(Atomicity a, F&& f) {
        if (VORN_LIKELY(fast_paths_)) {
            return f(*this);
        }
        if constexpr (is_parse_function<F>) {
            return atomic_of(a, f);
        } else {
            return atomic(a, f);
        }
    }

    /// `WHITESPACE*` on the fast path for a silent `WHITESPACE` that is the choice of `set`'s
    /// literals: `match_literals` until it fails. Always succeeds.
    bool skip_literals(const LiteralSet& set) {
        while (match_literals(set)) {
        }
        return true;
    }

    /// The implicit skip of a grammar whose `WHITESPACE` is a silent choice of the characters
    /// of `set`, on the fast path: moves past them. Always succeeds.
    bool skip_set(const ByteSet& set) noexcept {
        scan(set, true);
        return true;
    }

    /// True iff the parse takes its fast paths and the next symbol is in `fails`: the symbols
    /// at which an expression certainly fails, so that a fast run need not try it. Never moves.
    bool fails_at(const NextSymbols& fails) const noexcept {
        if (VORN_UNLIKELY(!fast_paths_)) {
            return false;
        }
        const std::size_t at = position_.pos();
        const std::string_view input = position_.input();
        return fails.contains(at < input.size() ? static_cast<unsigned char>(input[at])
                                                : NextSymbols::end);
    }

    // ---- terminals --------------------------------------------------------------------------

    /// Consumes the literal `s` if the input continues with exactly its bytes.
    bool match_string(std::string_view s) {
        // With error detail on, the match runs out of line with its report, so the inline
        // path is the bare comparison and nothing after it has to reload the position.
        if (VORN_UNLIKELY(tracking_)) {
            return match_string_reported(s);
        }
        return position_.match_string(s);
    }

    /// Consumes a string literal; its length is `N - 1`, so embedded NUL bytes count.
    template <std::size_t N>
    bool match_string(const char (&s)[N]) {
        if constexpr (N > 1) {
            // Most tries of a literal fail at its first byte: that test stays inline.
            if (VORN_LIKELY(!tracking_)) {
                const std::size_t at = position_.pos();
                const std::string_view input = position_.input();
                if (at == input.size() || input[at] != s[0]) {
                    return false;
                }
            }
        }
        return match_string(std::string_view(s, N - 1));
    }

    /// Consumes `s` compared without regard to ASCII case (other bytes exactly).
    bool match_insensitive(std::string_view s) {
        if (VORN_UNLIKELY(tracking_)) {
            return match_insensitive_reported(s);
        }
        return position_.match_insensitive(s);
    }

    /// `match_insensitive` of a string literal (length `N - 1`).
    template <std::size_t N>
    bool match_insensitive(const char (&s)[N]) {
        return match_insensitive(std::string_view(s, N - 1));
    }

    /// Consumes one character in `[first, last]`.
    bool match_range(char32_t first, char32_t last) {
        if (VORN_UNLIKELY(tracking_)) {
            return match_range_reported(first, last);
        }
        return position_.match_range(first, last);
    }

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
    bool skip_until(const S&... strings) noexcept {
        const std::array<std::string_view, sizeof...(S)> list{detail::as_literal(strings)...};
        static_cast<void>(position_.skip_until(list.data(), list.size()));
        return true;
    }

    /// `skip_until` over a list known only at run time. Always succeeds.
    bool skip_until(const std::string_view* strings, std::size_t count) noexcept {
        static_cast<void>(position_.skip_until(strings, count));
        return true;
    }

    /// Succeeds iff at offset 0. Never moves.
    [[nodiscard]] bool start_of_input() const noexcept { return position_.at_start(); }

    /// Succeeds iff at the end of the input. Never moves.
    [[nodiscard]] bool end_of_input() const noexcept { return position_.at_end(); }

    // ---- the PUSH/POP stack -----------------------------------------------------------------

    /// Runs `f`; on success pushes the input text it matched and succeeds. On failure pushes
    /// nothing.
    template <class F>
    bool stack_push(F&& f) {
        const std::size_t start = position_.pos();
        if (!f(*this)) {
            return false;
        }
        push_span(start);
        return true;
    }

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
    VORN_SHARED bool repeat_scan_or_of(const ByteSet& set, bool inside, ParseFunction rest) {
        if (inside) {
            return repeat([&set, rest](ParserState& state) {
                return state.match_members(set) || rest(state);
            });
        }
        return repeat([&set, rest](ParserState& state) {
            return state.not_set_then_any(set) || rest(state);
        });
    }

    // The members of `set` tried one by one, as the plain choice does.
    bool match_members(const ByteSet& set) {
        for (const SetMember& member : set) {
            bool ok = false;
            switch (member.kind) {
                case SetMember::Kind::Literal:
                    ok = match_string(std::string_view(&member.text, 1));
                    break;
                case SetMember::Kind::Insensitive:
                    ok = match_insensitive(std::string_view(&member.text, 1));
                    break;
                case SetMember::Kind::Range:
                    ok = match_range(member.first, member.last);
                    break;
            }
            if (ok) {
                return true;
            }
        }
        return false;
    }

    // `!set ~ ANY` in atomic state, as the plain forms run it.
    bool not_set_then_any(const ByteSet& set) {
        return sequence([&set](ParserState& state) {
            return state.lookahead(false, [&set](ParserState& inner) {
                return inner.match_members(set);
            }) && state.skip(1);
        });
    }

    // `repeat_set_or` and `repeat_not_set_or`: `body` is the plain alternative choice.
    template <class F, class B>
    bool repeat_scan_or(const ByteSet& set, bool inside, F& rest, B& body) {
        if (VORN_UNLIKELY(!fast_paths_)) {
            if constexpr (is_parse_function<F>) {
                return repeat_scan_or_of(set, inside, rest);
            } else {
                return repeat(body);
            }
        }
        if (!enter()) {
            return false;
        }
        // Each round of the byte loop consumes; a run of `rest` that consumes nothing is a
        // stalled run of the repetition, as in `repeat`.
        std::size_t stall = 0;
        for (;;) {
            scan(set, inside);
            const std::size_t before = position_.pos();
            if (!rest(*this)) {
                break;
            }
            if (VORN_UNLIKELY(position_.pos() == before) && stalled(stall)) {
                break;
            }
        }
        if (VORN_UNLIKELY(stall != 0)) {
            drop_stall_record(stall);
        }
        return true;
    }

    // The three steps of `rule`, inlined into every rule, and what they pass on: the offset,
    // the queue's length and the attempts recorded when the rule started, and with error detail
    // on the record's counts then. Everything that error detail adds runs out of line and
    // takes the frame whole, so that each rule inlines a test of a flag and a call of one
    // argument for it.
    // The counts are set only with error detail on, and read only then.
    struct RuleFrame {
        std::size_t start;
        std::size_t index;
        std::size_t pos_index;
        std::size_t neg_index;
        bool records_tokens;
        bool tracking;
        std::size_t stacks_before;
        std::size_t max_before;
        std::size_t rules_before;
    };

    VORN_ALWAYS_INLINE bool open_rule(RuleFrame& frame) {
        if (!enter()) {
            return false;
        }
        frame.start = position_.pos();
        frame.index = queue_.size();
        frame.pos_index = 0;
        frame.neg_index = 0;
        if (frame.start == attempt_pos_ && VORN_LIKELY(!fast_paths_)) {
            frame.pos_index = pos_attempts_.size();
            frame.neg_index = neg_attempts_.size();
        }
        frame.records_tokens = lookahead_ == Lookahead::None && atomicity_ != Atomicity::Atomic;
        if (frame.records_tokens) {
            queue_.push_back(Token::start(0, frame.start));
        }
        frame.tracking = tracking_;
        if (VORN_UNLIKELY(frame.tracking)) {
            note_record_counts(frame);
        }
        return true;
    }

    VORN_NOINLINE void note_record_counts(RuleFrame& frame) {
        frame.stacks_before = parse_attempts_.call_stacks_number();
        frame.max_before = parse_attempts_.max_position();
        frame.rules_before = parse_attempts_.rules_without_tokens().size();
    }

    VORN_ALWAYS_INLINE void close_failed_rule(R r, const RuleFrame& frame) {
        // A fast run records no attempts (Note [fast paths]).
        if (!fast_paths_) {
            record_failed_rule(r, frame);
        }
        if (frame.records_tokens) {
            truncate_queue(frame.index);
        }
    }

    // What a failed rule records outside a fast run: one call taking the frame whole, so that
    // each rule inlines a test of a flag for it.
    VORN_NOINLINE void record_failed_rule(R r, const RuleFrame& frame) {
        if (lookahead_ == Lookahead::Negative) {
            return;
        }
        track(r, frame);
        if (VORN_UNLIKELY(frame.tracking)) {
            rule_failed(r, frame.start, frame.stacks_before, frame.max_before, frame.rules_before);
        }
    }

    VORN_NOINLINE void rule_exit_tracked(R r, const RuleFrame& frame) {
        rule_exit(r, frame.stacks_before, frame.max_before);
    }

    VORN_ALWAYS_INLINE void close_rule(R r, const RuleFrame& frame) {
        if (lookahead_ == Lookahead::Negative && !fast_paths_) {
            track(r, frame);
        }
        if (frame.records_tokens) {
            if (VORN_UNLIKELY(!queue_[frame.index].is_start())) {
                detail::throw_unreachable();
            }
            queue_.set_end_token_index(frame.index, queue_.size());
            queue_.push_back(Token::end(r, position_.pos()));
        }
        if (VORN_UNLIKELY(frame.tracking)) {
            rule_exit_tracked(r, frame);
        }
    }

    // Tokens are trivially destructible, so this is a size change and nothing else.
    void truncate_queue(std::size_t length) noexcept { queue_.truncate(length); }

    std::size_t attempts_at(std::size_t pos) const noexcept {
        return pos == attempt_pos_ ? pos_attempts_.size() + neg_attempts_.size() : 0;
    }

    // Decides which rules an error message names. Out of line, with the other bookkeeping of
    // rule attempts, so that the code every rule inlines stays small.
    VORN_NOINLINE void track(R r, const RuleFrame& frame) {
        const std::size_t pos = frame.start;
        const std::size_t pos_index = frame.pos_index;
        const std::size_t neg_index = frame.neg_index;
        const std::size_t prev_attempts = pos_index + neg_index;
        if (atomicity_ == Atomicity::Atomic) {
            return;
        }
        const std::size_t current = attempts_at(pos);
        if (current > prev_attempts && current - prev_attempts == 1) {
            // Exactly one nested rule was recorded here while `r` ran: keep the more specific
            // entry instead of `r`.
            return;
        }
        if (pos == attempt_pos_) {
            pos_attempts_.resize(pos_index);
            neg_attempts_.resize(neg_index);
        }
        if (pos > attempt_pos_) {
            pos_attempts_.clear();
            neg_attempts_.clear();
            attempt_pos_ = pos;
        }
        if (pos == attempt_pos_) {
            (lookahead_ == Lookahead::Negative ? neg_attempts_ : pos_attempts_).push_back(r);
        }
    }

    VORN_NOINLINE void rule_failed(R r, std::size_t start, std::size_t start_index,
                                   std::size_t prev_max_position, std::size_t prev_rules) {
        if (atomicity_ != Atomicity::Atomic) {
            parse_attempts_.try_add_rule_without_tokens(r, start, prev_max_position, start_index,
                                                        prev_rules);
        }
        rule_exit(r, start_index, prev_max_position);
    }

    VORN_NOINLINE void rule_exit(R r, std::size_t start_index, std::size_t prev_max_position) {
        if (parse_attempts_.max_position() > prev_max_position) {
            start_index = 0;  // every call stack held now belongs to the new farthest point
        }
        if (atomicity_ == Atomicity::Atomic) {
            return;
        }
        parse_attempts_.try_add_new_stack_rule(r, start_index);
    }

    TokenQueue<R> queue_;
    std::vector<R> pos_attempts_;
    std::vector<R> neg_attempts_;
    ParseAttempts<R> parse_attempts_;
};

}  // namespace vorn

#endif
