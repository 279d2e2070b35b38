#ifndef VORN_DIRECT_STATE_HPP
#define VORN_DIRECT_STATE_HPP

#include <cstddef>
#include <string_view>
#include <type_traits>

#include "vorn/byte_set.hpp"
#include "vorn/detail/config.hpp"
#include "vorn/implicit_skip.hpp"
#include "vorn/literal_set.hpp"
#include "vorn/modes.hpp"
#include "vorn/next_symbols.hpp"
#include "vorn/parser_state.hpp"

namespace vorn {

// Note [direct code]
// A generated parser in the fast forms runs direct code: each rule a function of plain
// statements, with locals for what a combinator would save (the offset, the queue's length, a
// stack checkpoint), loops for repetitions and direct calls of the other rules' functions.
// Each function is a template over two things that the combinators of `ParserState` test at
// run time:
//
// - the context: the atomicity, and whether the code runs inside a predicate (a
//   `direct::Context` type). A change of atomicity or a predicate is a change of that type for
//   the code inside; the context decides whether a rule makes its pair (not inside a
//   predicate, not in atomic state) and whether the implicit skip runs (in non-atomic state
//   only). A rule's function is instantiated once per context it is called in;
// - the run: a `FastState` for the fast run (Note [two runs]), which records no attempts,
//   counts no calls and takes every fast path, or an `ExactState` for the exact run, whose
//   every primitive does what the plain combinator it stands for does (the same counted
//   calls, the same records of attempts, with error detail too), so that the exact run's
//   pairs, errors, attempts and call counts are the plain forms'.
//
// A fast run keeps neither the atomicity nor the predicate context of the state up to date:
// nothing there reads them. Its one test at run time is the nesting depth limit, at the entry
// of every rule function, where recursion passes (`enter_rule`); once the limit is reached the
// run fails, and the parse runs again exactly. The exact run tests the limit where the plain
// combinators do, in every counted call (`counted`, `mark`, `open_pair`, ...), and keeps the
// state's atomicity and predicate context as they do, for the records of attempts.
//
// The primitives of both runs have the same names, so one printed body serves both: a scope
// that a counted combinator opens (`mark`, `open_pair`, `atomic`, `lookahead`) says through
// `begun` whether it was entered, which a fast run's always was.

namespace direct {

/// What is static where direct code runs: the atomicity `A`, and whether the code runs inside
/// a predicate (see Note [direct code]).
template <Atomicity A, bool InPredicate>
struct Context {
    /// The atomicity.
    static constexpr Atomicity atomicity = A;
    /// True inside a predicate.
    static constexpr bool in_predicate = InPredicate;
    /// True where a rule makes its pair: outside predicates and atomic state.
    static constexpr bool tokens = !InPredicate && A != Atomicity::Atomic;
    /// True where the implicit skip runs: in non-atomic state.
    static constexpr bool skips = A == Atomicity::NonAtomic;
};

/// The one context of an exact run, whose state keeps its atomicity and predicate context at
/// run time as the plain combinators do (see Note [direct code]): one instantiation of each
/// rule serves every context there.
struct ExactContext {
    /// Not read in an exact run.
    static constexpr Atomicity atomicity = Atomicity::NonAtomic;
    /// Not read in an exact run.
    static constexpr bool in_predicate = false;
    /// Not read in an exact run.
    static constexpr bool tokens = true;
    /// Not read in an exact run.
    static constexpr bool skips = true;
};

namespace detail {

template <class C, Atomicity A>
struct AtomicContext {
    using type = Context<A, C::in_predicate>;
};

template <Atomicity A>
struct AtomicContext<ExactContext, A> {
    using type = ExactContext;
};

template <class C>
struct PredicateContext {
    using type = Context<C::atomicity, true>;
};

template <>
struct PredicateContext<ExactContext> {
    using type = ExactContext;
};

}  // namespace detail

/// The context `C` under atomicity `A`.
template <class C, Atomicity A>
using atomic_t = typename detail::AtomicContext<C, A>::type;

/// The context inside a predicate in `C`.
template <class C>
using predicate_t = typename detail::PredicateContext<C>::type;

/// The context a parse starts in on a state of type `S`, a `FastState` or an `ExactState`.
template <class S>
using top_t = typename std::remove_reference_t<S>::Top;

}  // namespace direct

namespace detail {

/// What the states of both runs of direct code share (see Note [direct code]): the offset,
/// the stack's checkpoints, the records of repetitions that stall and the push.
template <class R>
class RunState : public ParserState<R> {
  public:
    using ParserState<R>::ParserState;

    /// The offset.
    [[nodiscard]] std::size_t pos() const noexcept { return this->position_.pos(); }

    /// Moves back to `pos`.
    void rewind(std::size_t pos) noexcept { this->position_.rewind_internal(pos); }

    /// A checkpoint of the stack (the optimizer's restore on failure).
    VORN_ALWAYS_INLINE detail::StackCheckpoint stack_checkpoint() {
        return detail::StackCheckpoint(this->stack_, this->stack_used_);
    }

    /// Keeps (`ok`) or undoes the stack's changes since `checkpoint`.
    VORN_ALWAYS_INLINE void settle_stack(const detail::StackCheckpoint& checkpoint, bool ok) {
        if (ok) {
            checkpoint.keep(this->stack_, this->stack_used_);
        } else {
            checkpoint.roll_back(this->stack_, this->stack_used_);
        }
    }

    /// Whether a repetition whose run succeeded without consuming must stop (see Note
    /// [repetitions that stall]); `stall` starts at 0.
    bool stalled(std::size_t& stall) { return ParserState<R>::stalled(stall); }

    /// The end of a repetition that kept `stall`.
    VORN_ALWAYS_INLINE void end_repetition(std::size_t stall) {
        if (VORN_UNLIKELY(stall != 0)) {
            this->drop_stall_record(stall);
        }
    }

    /// Pushes the text from `start` to the offset (`PUSH` after its operand matched).
    void push_from(std::size_t start) { this->push_span(start); }
};

}  // namespace detail

/// The parser state of a fast run of direct code (see Note [direct code]): a `ParserState`
/// made to run fast, with the primitives direct code calls. Made only by `direct::parse`, and
/// only where the fast paths are on; every primitive assumes they are. Without `Stack`, for a
/// grammar that never pushes, sequences and predicates keep no stack checkpoint (Note
/// [grammars that never push] in src/lower).
template <class R, bool Stack>
class FastState : public detail::RunState<R> {
    using Base = detail::RunState<R>;

  public:
    /// True: the fast run.
    static constexpr bool fast = true;

    using Base::end_repetition;
    using Base::pos;
    using Base::rewind;
    using Base::stalled;

    /// The context a parse starts in.
    using Top = direct::Context<Atomicity::NonAtomic, false>;

    /// A fast state at offset 0 of `input`.
    explicit FastState(std::string_view input) : Base(input, Run::Fast) {}

    /// What a sequence in a context that makes pairs (`Tokens`) puts back on failure.
    template <bool Tokens>
    struct Mark {
        std::size_t pos;                ///< the offset
        std::size_t queue;              ///< the queue's length (0 where no pairs are made)
        detail::StackCheckpoint stack;  ///< the stack
    };

    /// The start of a rule function: false once the nesting depth limit is reached (see
    /// Note [nesting depth limit]).
    VORN_ALWAYS_INLINE bool enter_rule() noexcept { return this->within_depth_limit(); }

    /// A counted call's test of the limits: none in a fast run.
    static constexpr bool counted() noexcept { return true; }

    /// Whether a scope was entered: always, in a fast run.
    template <class Scope>
    static constexpr bool begun(const Scope&) noexcept {
        return true;
    }

    // ---- sequences and pairs --------------------------------------------------------------

    /// What a sequence in context `C` puts back on failure.
    template <class C>
    VORN_ALWAYS_INLINE Mark<C::tokens> mark(C /*context*/) {
        return Mark<C::tokens>{pos(), C::tokens ? this->queue_.size() : 0,
                               detail::StackCheckpoint(this->stack_, Stack && this->stack_used_)};
    }

    /// The end of a sequence that began at `mark`: on failure puts everything back.
    template <bool Tokens>
    VORN_ALWAYS_INLINE void settle(const Mark<Tokens>& mark, bool ok) {
        if (VORN_LIKELY(ok)) {
            if constexpr (Stack) {
                mark.stack.keep(this->stack_, this->stack_used_);
            }
            return;
        }
        rewind(mark.pos);
        if constexpr (Tokens) {
            this->queue_.truncate(mark.queue);
        }
        if constexpr (Stack) {
            mark.stack.roll_back(this->stack_, this->stack_used_);
        }
    }

    /// What a sequence of terminals alone puts back on failure (Note [bare combinators]).
    [[nodiscard]] std::size_t bare_mark() const noexcept { return pos(); }

    /// The end of a sequence of terminals alone that began at `start`.
    void settle(std::size_t start, bool ok) noexcept {
        if (!ok) {
            rewind(start);
        }
    }

    /// The start of a rule's pair in context `C`: the index of its `Start` token, where `C`
    /// makes pairs.
    template <class C>
    VORN_ALWAYS_INLINE std::size_t open_pair(C /*context*/) {
        if constexpr (C::tokens) {
            const std::size_t index = this->queue_.size();
            this->queue_.push_back(ParserState<R>::Token::start(0, this->pos()));
            return index;
        } else {
            return 0;
        }
    }

    /// The end of rule `r`'s pair opened at `index` in context `C`: its `End` token, or on
    /// failure the queue as it was.
    template <class C>
    VORN_ALWAYS_INLINE void close_pair(C /*context*/, R r, [[maybe_unused]] std::size_t index,
                                       [[maybe_unused]] bool ok) {
        if constexpr (C::tokens) {
            if (ok) {
                this->queue_.set_end_token_index(index, this->queue_.size());
                this->queue_.push_back(ParserState<R>::Token::end(r, this->pos()));
            } else {
                this->queue_.truncate(index);
            }
        }
    }

    /// A region of the atomicity of `C` (`atomicity`): nothing to keep in a fast run.
    template <class C>
    static constexpr bool atomic(C /*context*/, Atomicity /*atomicity*/) noexcept {
        return true;
    }

    /// The end of a region of atomicity.
    static constexpr void restore(bool /*region*/) noexcept {}

    /// What a predicate puts back: the offset and the stack.
    struct Look {
        std::size_t pos;                ///< the offset
        detail::StackCheckpoint stack;  ///< the stack
        bool positive;                  ///< `&` rather than `!`
    };

    /// The start of a predicate, the code inside running in context `C`.
    template <class C>
    VORN_ALWAYS_INLINE Look lookahead(C /*context*/, bool positive) {
        return Look{pos(), detail::StackCheckpoint(this->stack_, Stack && this->stack_used_),
                    positive};
    }

    /// The end of a predicate whose operand ended `ok`: its result.
    VORN_ALWAYS_INLINE bool end_lookahead(const Look& look, bool ok) {
        rewind(look.pos);
        if constexpr (Stack) {
            look.stack.roll_back(this->stack_, this->stack_used_);
        }
        return ok == look.positive;
    }

    // ---- repetitions ----------------------------------------------------------------------

    /// `stalled` for a repetition of terminals alone, which stops at the first run that
    /// consumes nothing (Note [bare combinators]).
    static constexpr bool bare_stalled(std::size_t& /*stall*/) noexcept { return true; }

    // ---- terminals and fast forms ---------------------------------------------------------

    /// Consumes the literal `s`.
    template <std::size_t N>
    VORN_ALWAYS_INLINE bool match_string(const char (&s)[N]) noexcept {
        if constexpr (N == 2) {
            const std::size_t at = pos();
            const std::string_view input = this->position_.input();
            if (at < input.size() && input[at] == s[0]) {
                this->position_.advance_internal(at + 1);
                return true;
            }
            return false;
        } else {
            return this->position_.match_string(std::string_view(s, N - 1));
        }
    }

    /// Consumes `s` compared without regard to ASCII case.
    bool match_insensitive(std::string_view s) noexcept {
        return this->position_.match_insensitive(s);
    }

    /// Consumes one character in `[first, last]`.
    bool match_range(char32_t first, char32_t last) noexcept {
        return this->position_.match_range(first, last);
    }

    /// Consumes one character of `set`.
    VORN_ALWAYS_INLINE bool match_set(const ByteSet& set) noexcept {
        const std::size_t at = pos();
        const std::string_view input = this->position_.input();
        if (at < input.size() && set.contains(static_cast<unsigned char>(input[at]))) {
            this->position_.advance_internal(at + 1);
            return true;
        }
        return false;
    }

    /// Consumes the first of `set`'s literals the input continues with.
    bool match_literals(const LiteralSet& set) noexcept {
        const std::size_t at = pos();
        const std::string_view input = this->position_.input();
        if (at == input.size()) {
            return false;
        }
        for (std::size_t i = set.first(static_cast<unsigned char>(input[at])); i != 0;
             i = set.next(i)) {
            if (this->position_.match_string(set.at(i))) {
                return true;
            }
        }
        return false;
    }

    /// `set*`: moves past every byte of `set`.
    VORN_ALWAYS_INLINE bool repeat_set(const ByteSet& set) noexcept {
        this->scan(set, true);
        return true;
    }

    /// `(!set ~ ANY)*`: moves past every byte outside `set`.
    VORN_ALWAYS_INLINE bool repeat_not_set(const ByteSet& set) noexcept {
        this->scan(set, false);
        return true;
    }

    /// Moves past every byte in (`inside`) or outside `set`.
    VORN_ALWAYS_INLINE void scan_set(const ByteSet& set, bool inside) noexcept {
        this->scan(set, inside);
    }

    /// `(!(s1 | s2 | ...) ~ ANY)*` as one search; always succeeds.
    template <std::size_t N>
    bool repeat_until(const std::string_view (&stops)[N]) noexcept {
        static_cast<void>(this->position_.skip_until(stops, N));
        return true;
    }

    /// `match_literals` until it fails; always succeeds.
    bool skip_literals(const LiteralSet& set) noexcept {
        while (match_literals(set)) {
        }
        return true;
    }

    /// True iff the next symbol is in `fails`.
    VORN_ALWAYS_INLINE bool fails_at(const NextSymbols& fails) const noexcept {
        const std::size_t at = pos();
        const std::string_view input = this->position_.input();
        return fails.contains(at < input.size() ? static_cast<unsigned char>(input[at])
                                                : NextSymbols::end);
    }

    // ---- the implicit skip ----------------------------------------------------------------

    /// The implicit skip in context `C` of a grammar whose `WHITESPACE` function is
    /// `Whitespace` and `COMMENT` function `Comment` (`nullptr` for one it does not define),
    /// with the fast path `fast_path` (see Note [the fast skip]): nothing outside non-atomic state,
    /// else the fast path and the loop of Note [the skip loop].
    template <class C, auto Whitespace, auto Comment, class Fast = fast_skip::None>
    VORN_ALWAYS_INLINE bool implicit_skip([[maybe_unused]] const Fast& fast_path = Fast{}) {
        if constexpr (!C::skips) {
            return true;
        } else {
            if constexpr (std::is_same_v<Fast, fast_skip::WhitespaceBytes>) {
                scan_set(fast_path.set, true);
                return true;
            } else if constexpr (std::is_same_v<Fast, fast_skip::WhitespaceLiterals>) {
                return skip_literals(fast_path.set);
            } else if constexpr (detail::is_comments_skip<Fast>::value) {
                using WhitespaceForm = decltype(fast_path.whitespace);
                for (;;) {
                    if constexpr (std::is_same_v<WhitespaceForm, fast_skip::WhitespaceBytes>) {
                        scan_set(fast_path.whitespace.set, true);
                    } else if constexpr (std::is_same_v<WhitespaceForm,
                                                        fast_skip::WhitespaceLiterals>) {
                        skip_literals(fast_path.whitespace.set);
                    }
                    if constexpr (!std::is_null_pointer_v<decltype(Comment)>) {
                        if (fails_at(fast_path.fails) || !Comment(*this)) {
                            return true;
                        }
                    }
                }
            } else {
                if constexpr (std::is_same_v<Fast, fast_skip::NothingAt>) {
                    if (fails_at(fast_path.fails)) {
                        return true;
                    }
                }
                return skip_loop<C, Whitespace, Comment>();
            }
        }
    }

  private:
    // The loop of the implicit skip (Note [the skip loop]), out of line: the fast path
    // inlines alone into every caller.
    template <class C, auto Whitespace, auto Comment>
    VORN_NOINLINE bool skip_loop() {
        constexpr bool has_whitespace = !std::is_null_pointer_v<decltype(Whitespace)>;
        constexpr bool has_comment = !std::is_null_pointer_v<decltype(Comment)>;
        if constexpr (!has_comment) {
            return repeat_rule<Whitespace>();
        } else if constexpr (!has_whitespace) {
            return repeat_rule<Comment>();
        } else {
            // WHITESPACE* ~ (COMMENT ~ WHITESPACE*)*, each round given back whole when its
            // comment fails.
            repeat_rule<Whitespace>();
            std::size_t stall = 0;
            for (;;) {
                const Mark<C::tokens> round = mark(C{});
                const bool ok = Comment(*this) && repeat_rule<Whitespace>();
                settle(round, ok);
                if (!ok || (pos() == round.pos && stalled(stall))) {
                    break;
                }
            }
            end_repetition(stall);
            return true;
        }
    }

    // `f*` for a rule function `f`.
    template <auto F>
    bool repeat_rule() {
        std::size_t stall = 0;
        for (;;) {
            const std::size_t before = pos();
            if (!F(*this) || (pos() == before && stalled(stall))) {
                break;
            }
        }
        end_repetition(stall);
        return true;
    }
};

}  // namespace vorn

#endif
