#ifndef VORN_DETAIL_PARSER_STATE_COMBINATORS_HPP
#define VORN_DETAIL_PARSER_STATE_COMBINATORS_HPP

// The combinators of `ParserState`, the operations that run a callable: rules, sequences,
// optionals, repetitions, atomicity, predicates, the stack's restore on failure and its push
// of a matched text, and the depth test for code that recurses outside them (the implicit
// skip has a header of its own). `vorn/parser_state.hpp` declares and documents them, and
// includes this header after the class; include that one.

#ifndef VORN_PARSER_STATE_HPP
#error "include vorn/parser_state.hpp, which includes this header after the class"
#endif

#include <cstddef>

#include "vorn/detail/config.hpp"
#include "vorn/detail/parser_core.hpp"
#include "vorn/detail/stack_bounds.hpp"
#include "vorn/modes.hpp"

namespace vorn {

template <class R>
template <class F>
VORN_ALWAYS_INLINE bool ParserState<R>::rule(R r, F&& f) {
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

template <class R>
template <class F>
VORN_ALWAYS_INLINE bool ParserState<R>::sequence(F&& f) {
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

template <class R>
template <class F>
VORN_ALWAYS_INLINE bool ParserState<R>::optional(F&& f) {
    if (!enter()) {
        return false;
    }
    static_cast<void>(f(*this));
    return true;
}

template <class R>
template <class F>
VORN_ALWAYS_INLINE bool ParserState<R>::repeat(F&& f) {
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

template <class R>
template <class F>
VORN_ALWAYS_INLINE bool ParserState<R>::atomic(Atomicity a, F&& f) {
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

template <class R>
template <class F>
VORN_ALWAYS_INLINE bool ParserState<R>::lookahead(bool is_positive, F&& f) {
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

template <class R>
template <class F>
VORN_ALWAYS_INLINE bool ParserState<R>::restore_on_err(F&& f) {
    const detail::StackCheckpoint checkpoint(stack_, stack_used_);
    if (f(*this)) {
        checkpoint.keep(stack_, stack_used_);
        return true;
    }
    checkpoint.roll_back(stack_, stack_used_);
    return false;
}

template <class R>
template <class F>
inline bool ParserState<R>::stack_push(F&& f) {
    const std::size_t start = position_.pos();
    if (!f(*this)) {
        return false;
    }
    push_span(start);
    return true;
}

template <class R>
VORN_ALWAYS_INLINE bool ParserState<R>::within_depth_limit() noexcept {
    if (VORN_LIKELY(detail::current_frame_address() >= stack_limit_)) {
        return true;
    }
    return enter_slowly();
}

}  // namespace vorn

#endif
