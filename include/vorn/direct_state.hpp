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
// The fast run of a generated parser (Note [two runs]) runs the parser's direct code: each rule
// a function of plain statements over a `DirectState`, with locals for what a combinator would
// save (the offset, the queue's length, a stack checkpoint), loops for repetitions and direct
// calls of the other rules' functions. What the combinators of `ParserState` test at run time
// is known where direct code is compiled:
//
// - the run mode: a direct run is always a fast run without error detail or a call limit, so
//   it records no attempts, counts no calls and takes every fast path;
// - the context: the atomicity and whether the code runs inside a predicate. Each rule
//   function is a template over a `direct::Context` type, instantiated once per context it is
//   called in; a change of atomicity or a predicate is a change of that type for the code
//   inside, and the context decides whether a rule makes its pair (not inside a predicate, not
//   in atomic state) and whether the implicit skip runs (in non-atomic state only).
//
// So the state keeps neither its atomicity nor its predicate context up to date in a direct
// run: nothing there reads them. The nesting depth limit is the one thing still tested at run
// time, once at the entry of every rule function, where recursion passes (`enter`); once
// reached, the run fails and `vorn::state` runs the parse again exactly, as for any failure.
// The exact run is the plain forms' code on a `ParserState`, so its pairs, errors and attempts
// are the plain forms' by construction, and a direct run's success has the pairs of the plain
// forms because every primitive below does on the fast path what the combinator it stands for
// does there.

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

/// The context a parse starts in.
using Top = Context<Atomicity::NonAtomic, false>;

/// The context `C` under atomicity `A`.
template <class C, Atomicity A>
using atomic_t = Context<A, C::in_predicate>;

/// The context inside a predicate in `C`.
template <class C>
using predicate_t = Context<C::atomicity, true>;

/// What a sequence puts back on failure: the offset, in a context that makes pairs the queue's
/// length, and the stack.
template <bool Tokens>
struct Mark {
    std::size_t pos;                    ///< the offset
    std::size_t queue;                  ///< the queue's length (0 where no pairs are made)
    detail::StackCheckpoint stack;      ///< the stack
};

}  // namespace direct

/// The parser state of a direct run: a `ParserState` made to run fast, with the primitives that
/// direct code calls (see Note [direct code]). Only `vorn::state` makes one, and only where the
/// fast paths are on; every primitive assumes they are.
template <class R>
class DirectState : public ParserState<R> {
    using Base = ParserState<R>;

  public:
    /// A fast state at offset 0 of `input`.
    explicit DirectState(std::string_view input) : Base(input, Run::Fast) {}

    /// The depth test at a rule function's entry: false once the nesting depth limit is
    /// reached (see Note [nesting depth limit]).
    VORN_ALWAYS_INLINE bool enter() noexcept { return this->within_depth_limit(); }

    /// The offset.
    [[nodiscard]] std::size_t pos() const noexcept { return this->position_.pos(); }

    /// Moves back to `pos`.
    void rewind(std::size_t pos) noexcept { this->position_.rewind_internal(pos); }

    // ---- sequences and pairs --------------------------------------------------------------

    /// What a sequence in context `C` puts back on failure.
    template <class C>
    VORN_ALWAYS_INLINE direct::Mark<C::tokens> mark() {
        return direct::Mark<C::tokens>{pos(), C::tokens ? this->queue_.size() : 0,
                                       detail::StackCheckpoint(this->stack_, this->stack_used_)};
    }

    /// The end of a sequence that began at `mark`: on failure puts everything back.
    template <bool Tokens>
    VORN_ALWAYS_INLINE void settle(const direct::Mark<Tokens>& mark, bool ok) {
        if (VORN_LIKELY(ok)) {
            mark.stack.keep(this->stack_, this->stack_used_);
            return;
        }
        rewind(mark.pos);
        if constexpr (Tokens) {
            this->queue_.truncate(mark.queue);
        }
        mark.stack.roll_back(this->stack_, this->stack_used_);
    }

    /// A checkpoint of the stack (the optimizer's restore on failure, and predicates).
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

    /// The start of a rule's pair in context `C`: the index of its `Start` token, where `C`
    /// makes pairs.
    template <class C>
    VORN_ALWAYS_INLINE std::size_t open_pair() {
        if constexpr (C::tokens) {
            const std::size_t index = this->queue_.size();
            this->queue_.push_back(Base::Token::start(0, pos()));
            return index;
        } else {
            return 0;
        }
    }

    /// The end of rule `r`'s pair opened at `index` in context `C`: its `End` token, or on
    /// failure the queue as it was.
    template <class C>
    VORN_ALWAYS_INLINE void close_pair(R r, [[maybe_unused]] std::size_t index,
                                       [[maybe_unused]] bool ok) {
        if constexpr (C::tokens) {
            if (ok) {
                this->queue_.set_end_token_index(index, this->queue_.size());
                this->queue_.push_back(Base::Token::end(r, pos()));
            } else {
                this->queue_.truncate(index);
            }
        }
    }

    // ---- repetitions ----------------------------------------------------------------------

    /// Whether a repetition whose run succeeded without consuming must stop (see Note
    /// [repetitions that stall]); `stall` starts at 0.
    bool stalled(std::size_t& stall) { return Base::stalled(stall); }

    /// The end of a repetition that kept `stall`.
    VORN_ALWAYS_INLINE void end_repetition(std::size_t stall) {
        if (VORN_UNLIKELY(stall != 0)) {
            this->drop_stall_record(stall);
        }
    }

    /// Pushes the text from `start` to the offset (`PUSH` after its operand matched).
    void push_from(std::size_t start) { this->push_span(start); }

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

    /// Moves past every byte in (`inside`) or outside `set`; always succeeds.
    VORN_ALWAYS_INLINE bool scan_set(const ByteSet& set, bool inside) noexcept {
        this->scan(set, inside);
        return true;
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
    /// with the fast path `fast` (see Note [the fast skip]): nothing outside non-atomic state,
    /// else the fast path and the loop of Note [the skip loop].
    template <class C, auto Whitespace, auto Comment, class Fast = fast_skip::None>
    VORN_ALWAYS_INLINE bool implicit_skip([[maybe_unused]] const Fast& fast = Fast{}) {
        if constexpr (!C::skips) {
            return true;
        } else {
            constexpr bool has_whitespace = !std::is_null_pointer_v<decltype(Whitespace)>;
            constexpr bool has_comment = !std::is_null_pointer_v<decltype(Comment)>;
            if constexpr (std::is_same_v<Fast, fast_skip::WhitespaceBytes>) {
                return scan_set(fast.set, true);
            } else if constexpr (std::is_same_v<Fast, fast_skip::WhitespaceLiterals>) {
                return skip_literals(fast.set);
            } else if constexpr (detail::is_comments_skip<Fast>::value) {
                using WhitespaceForm = decltype(fast.whitespace);
                for (;;) {
                    if constexpr (std::is_same_v<WhitespaceForm, fast_skip::WhitespaceBytes>) {
                        scan_set(fast.whitespace.set, true);
                    } else if constexpr (std::is_same_v<WhitespaceForm,
                                                        fast_skip::WhitespaceLiterals>) {
                        skip_literals(fast.whitespace.set);
                    }
                    if constexpr (has_comment) {
                        if (fails_at(fast.fails) || !Comment(*this)) {
                            return true;
                        }
                    }
                }
            } else {
                if constexpr (std::is_same_v<Fast, fast_skip::NothingAt>) {
                    if (fails_at(fast.fails)) {
                        return true;
                    }
                }
                if constexpr (!has_comment) {
                    return repeat_rule<Whitespace>();
                } else if constexpr (!has_whitespace) {
                    return repeat_rule<Comment>();
                } else {
                    // WHITESPACE* ~ (COMMENT ~ WHITESPACE*)*, each round given back whole
                    // when its comment fails.
                    if (!repeat_rule<Whitespace>()) {
                        return false;
                    }
                    std::size_t stall = 0;
                    for (;;) {
                        const direct::Mark<C::tokens> round = mark<C>();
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
        }
    }

  private:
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
