#ifndef VORN_EXACT_STATE_HPP
#define VORN_EXACT_STATE_HPP

#include <cstddef>
#include <string_view>
#include <type_traits>

#include "vorn/byte_set.hpp"
#include "vorn/detail/config.hpp"
#include "vorn/direct_state.hpp"
#include "vorn/implicit_skip.hpp"
#include "vorn/modes.hpp"
#include "vorn/parser_state.hpp"

namespace vorn {

/// The parser state of an exact run of direct code (see Note [direct code]): every primitive
/// does what the plain combinator it stands for does, counted calls, attempts and all, so that
/// the run ends as the plain forms do. The terminals and fast forms are `ParserState`'s own,
/// which take their plain paths in an exact run.
template <class R>
class ExactState : public detail::RunState<R> {
    using Base = detail::RunState<R>;

  public:
    /// False: an exact run.
    static constexpr bool fast = false;

    using Base::end_repetition;
    using Base::pos;
    using Base::rewind;
    using Base::stalled;

    /// The context a parse starts in, the one context of an exact run.
    using Top = direct::ExactContext;

    /// An exact state at offset 0 of `input`, running as `run` says (`Run::Exact` or
    /// `Run::Detailed`).
    ExactState(std::string_view input, Run run) : Base(input, run) {}

    /// What a sequence puts back on failure, if it was entered.
    struct Mark {
        bool entered;                   ///< the limits let the call run
        std::size_t pos;                ///< the offset
        std::size_t queue;              ///< the queue's length
        detail::StackCheckpoint stack;  ///< the stack
    };

    /// A rule's pair, if the call was entered.
    struct Pair {
        bool entered;                         ///< the limits let the call run
        typename Base::RuleFrame frame = {};  ///< what the rule's steps pass on
    };

    /// A region of atomicity, if it was entered.
    struct Region {
        bool entered;      ///< the limits let the call run
        Atomicity before;  ///< the atomicity outside
    };

    /// A predicate, if it was entered.
    struct Look {
        bool entered;                   ///< the limits let the call run
        std::size_t pos;                ///< the offset
        Lookahead before;               ///< the predicate context outside
        detail::StackCheckpoint stack;  ///< the stack
        bool positive;                  ///< `&` rather than `!`
    };

    /// The start of a rule function: nothing to test, the counted calls inside test the limits.
    static constexpr bool enter_rule() noexcept { return true; }

    /// A counted call's test of the limits (see Note [nesting depth limit]).
    VORN_NOINLINE bool counted() noexcept { return this->enter(); }

    /// Whether a scope was entered.
    template <class Scope>
    static bool begun(const Scope& scope) noexcept {
        return scope.entered;
    }

    // ---- sequences and pairs --------------------------------------------------------------

    /// The start of a sequence (counted).
    template <class C>
    Mark mark(C /*context*/) {
        return open_sequence();
    }

    /// The end of a sequence that began at `mark`: on failure puts everything back.
    VORN_NOINLINE void settle(const Mark& mark, bool ok) {
        if (!mark.entered) {
            return;
        }
        if (ok) {
            mark.stack.keep(this->stack_, this->stack_used_);
            return;
        }
        rewind(mark.pos);
        this->queue_.truncate(mark.queue);
        mark.stack.roll_back(this->stack_, this->stack_used_);
    }

    /// The start of a sequence of terminals alone: a sequence in an exact run.
    Mark bare_mark() { return open_sequence(); }

    /// The start of a rule's pair (counted).
    template <class C>
    Pair open_pair(C /*context*/) {
        return open_rule_pair();
    }

    /// The end of rule `r`'s pair.
    template <class C>
    void close_pair(C /*context*/, R r, const Pair& pair, bool ok) {
        close_rule_pair(r, pair, ok);
    }

    /// The start of a region of atomicity `atomicity` (counted).
    template <class C>
    Region atomic(C /*context*/, Atomicity atomicity) {
        return open_region(atomicity);
    }

    /// The end of a region of atomicity.
    void restore(const Region& region) noexcept {
        if (region.entered) {
            this->atomicity_ = region.before;
        }
    }

    /// The start of a predicate (counted), `&` if `positive`, else `!`.
    template <class C>
    Look lookahead(C /*context*/, bool positive) {
        return open_lookahead(positive);
    }

  private:
    // The out-of-line steps of the scopes above: an exact run makes the plain combinators'
    // calls, and its code is calls of these, made once per rule type, so that it stays small.
    VORN_NOINLINE Mark open_sequence() {
        const bool entered = this->enter();
        return Mark{entered, pos(), this->queue_.size(),
                    detail::StackCheckpoint(this->stack_, entered && this->stack_used_)};
    }

    VORN_NOINLINE Pair open_rule_pair() {
        Pair pair{false};
        pair.entered = this->open_rule(pair.frame);
        return pair;
    }

    VORN_NOINLINE void close_rule_pair(R r, const Pair& pair, bool ok) {
        if (!pair.entered) {
            return;
        }
        if (ok) {
            this->close_rule(r, pair.frame);
        } else {
            this->close_failed_rule(r, pair.frame);
        }
    }

    VORN_NOINLINE Region open_region(Atomicity atomicity) {
        const Region region{this->enter(), this->atomicity_};
        if (region.entered) {
            this->atomicity_ = atomicity;
        }
        return region;
    }

    VORN_NOINLINE Look open_lookahead(bool positive) {
        const bool entered = this->enter();
        const Lookahead before = this->lookahead_;
        const std::size_t start = pos();
        if (entered) {
            if (positive) {
                this->lookahead_ =
                    before == Lookahead::Negative ? Lookahead::Negative : Lookahead::Positive;
            } else {
                this->lookahead_ =
                    before == Lookahead::Negative ? Lookahead::Positive : Lookahead::Negative;
            }
        }
        return Look{entered, start, before,
                    detail::StackCheckpoint(this->stack_, entered && this->stack_used_), positive};
    }

  public:
    /// The end of a predicate whose operand ended `ok`: its result.
    VORN_NOINLINE bool end_lookahead(const Look& look, bool ok) {
        if (!look.entered) {
            return false;
        }
        rewind(look.pos);
        this->lookahead_ = look.before;
        look.stack.roll_back(this->stack_, this->stack_used_);
        return ok == look.positive;
    }

    // ---- repetitions ----------------------------------------------------------------------

    /// `stalled`: a repetition of terminals alone is a repetition in an exact run.
    bool bare_stalled(std::size_t& stall) { return this->stalled(stall); }

    /// One round of the plain choice that a scan over the bytes in (`inside`) or outside `set`
    /// stands for: the set's members one by one, or `!set ~ ANY`.
    bool members(const ByteSet& set, bool inside) {
        return inside ? this->match_members(set) : this->not_set_then_any(set);
    }

    // ---- the implicit skip ----------------------------------------------------------------

    /// The implicit skip of a grammar whose `WHITESPACE` function is `Whitespace` and
    /// `COMMENT` function `Comment` (`nullptr` for one it does not define): the plain skip,
    /// `implicit_skip_with`, over them (`C` and the fast path play no part in an exact run).
    template <class C, auto Whitespace, auto Comment, class Fast = fast_skip::None>
    VORN_ALWAYS_INLINE bool implicit_skip(const Fast& fast_path = Fast{}) {
        return Base::implicit_skip_with(rule_closure<Whitespace>(), rule_closure<Comment>(),
                                        fast_path);
    }

  private:
    // The rule function `F` as a callable of the plain combinators, or `no_skip_rule`.
    template <auto F>
    static auto rule_closure() {
        if constexpr (std::is_null_pointer_v<decltype(F)>) {
            return no_skip_rule;
        } else {
            return [](ParserState<R>& state) { return F(static_cast<ExactState&>(state)); };
        }
    }
};

}  // namespace vorn

#endif
