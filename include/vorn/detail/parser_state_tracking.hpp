#ifndef VORN_DETAIL_PARSER_STATE_TRACKING_HPP
#define VORN_DETAIL_PARSER_STATE_TRACKING_HPP

// The steps of `ParserState::rule` and the bookkeeping of rule attempts behind them: opening and
// closing a rule's tokens inline, and out of line what a failure, or error detail, records for
// the error message. `vorn/parser_state.hpp` declares them, and includes this header after the
// class; include that one.

#ifndef VORN_PARSER_STATE_HPP
#error "include vorn/parser_state.hpp, which includes this header after the class"
#endif

#include <cstddef>
#include <vector>

#include "vorn/detail/config.hpp"
#include "vorn/internal_error.hpp"
#include "vorn/modes.hpp"

namespace vorn {

// The three steps of `rule`, inlined into every rule, and what they pass on: the offset,
// the queue's length and the attempts recorded when the rule started, and with error detail
// on the record's counts then. Everything that error detail adds runs out of line and
// takes the frame whole, so that each rule inlines a test of a flag and a call of one
// argument for it.
// The counts are set only with error detail on, and read only then.
template <class R>
struct ParserState<R>::RuleFrame {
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

template <class R>
VORN_ALWAYS_INLINE bool ParserState<R>::open_rule(RuleFrame& frame) {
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

template <class R>
void ParserState<R>::note_record_counts(RuleFrame& frame) {
    frame.stacks_before = parse_attempts_.call_stacks_number();
    frame.max_before = parse_attempts_.max_position();
    frame.rules_before = parse_attempts_.rules_without_tokens().size();
}

// Note [failures behind the farthest attempt]
// The error message names the rules that failed at the farthest offset where a rule failed,
// `attempt_pos_`. Without error detail, a rule that fails where it started, behind that
// offset, changes nothing: `track` neither clears the attempts nor adds to them, and nothing
// else is recorded. A fast run records no attempts at all (Note [fast paths]), so a failure
// there costs the test of a flag; outside a fast run, `record_failed_rule` tests for a
// failure behind the farthest attempt first, before it saves any register, and returns.
// Testing it inline instead, before the call, cost every rule in every run: the rule's start
// then stays in a register across the callable, and every rule function saves one more.
//
// Most failures are at the farthest offset, where every alternative of a choice fails on the
// byte that the parse has not passed yet. `record_failed_rule` handles those without error
// detail, and its paths to the common cases (a new farthest offset, one more attempt at it)
// call nothing: error detail and an attempt list that must grow go through calls of their own.
template <class R>
VORN_ALWAYS_INLINE void ParserState<R>::close_failed_rule(R r, const RuleFrame& frame) {
    if (!fast_paths_) {
        record_failed_rule(r, frame);
    }
    if (frame.records_tokens) {
        truncate_queue(frame.index);
    }
}

template <class R>
void ParserState<R>::record_failed_rule(R r, const RuleFrame& frame) {
    if (VORN_UNLIKELY(frame.tracking)) {
        record_detailed_failure(r, frame);
        return;
    }
    if (frame.start < attempt_pos_ || lookahead_ == Lookahead::Negative) {
        return;
    }
    track(r, frame);
}

template <class R>
void ParserState<R>::record_detailed_failure(R r, const RuleFrame& frame) {
    if (lookahead_ == Lookahead::Negative) {
        return;
    }
    track(r, frame);
    rule_failed(r, frame.start, frame.stacks_before, frame.max_before, frame.rules_before);
}

template <class R>
void ParserState<R>::rule_exit_tracked(R r, const RuleFrame& frame) {
    rule_exit(r, frame.stacks_before, frame.max_before);
}

template <class R>
VORN_ALWAYS_INLINE void ParserState<R>::close_rule(R r, const RuleFrame& frame) {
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

template <class R>
void ParserState<R>::track(R r, const RuleFrame& frame) {
    if (atomicity_ == Atomicity::Atomic) {
        return;
    }
    const std::size_t pos = frame.start;
    if (pos > attempt_pos_) {
        pos_attempts_.clear();
        neg_attempts_.clear();
        attempt_pos_ = pos;
    } else if (pos == attempt_pos_) {
        const std::size_t prev_attempts = frame.pos_index + frame.neg_index;
        const std::size_t current = pos_attempts_.size() + neg_attempts_.size();
        if (current > prev_attempts && current - prev_attempts == 1) {
            // Exactly one nested rule was recorded here while `r` ran: keep the more specific
            // entry instead of `r`.
            return;
        }
        // Drops what rules nested in `r` recorded here. They cut the lists to their own
        // lengths on entry, never shorter than `r`'s, so this only shortens them; the test
        // keeps the growing case of `resize`, and its calls, off this path.
        if (VORN_UNLIKELY(pos_attempts_.size() < frame.pos_index ||
                          neg_attempts_.size() < frame.neg_index)) {
            resize_and_add_slowly(r, frame);
            return;
        }
        pos_attempts_.resize(frame.pos_index);
        neg_attempts_.resize(frame.neg_index);
    } else {
        return;
    }
    std::vector<R>& attempts = lookahead_ == Lookahead::Negative ? neg_attempts_ : pos_attempts_;
    if (VORN_UNLIKELY(attempts.size() == attempts.capacity())) {
        add_attempt_slowly(r);
        return;
    }
    attempts.push_back(r);
}

template <class R>
void ParserState<R>::add_attempt_slowly(R r) {
    (lookahead_ == Lookahead::Negative ? neg_attempts_ : pos_attempts_).push_back(r);
}

template <class R>
void ParserState<R>::resize_and_add_slowly(R r, const RuleFrame& frame) {
    pos_attempts_.resize(frame.pos_index);
    neg_attempts_.resize(frame.neg_index);
    add_attempt_slowly(r);
}

template <class R>
void ParserState<R>::rule_failed(R r, std::size_t start, std::size_t start_index,
                                 std::size_t prev_max_position, std::size_t prev_rules) {
    if (atomicity_ != Atomicity::Atomic) {
        parse_attempts_.try_add_rule_without_tokens(r, start, prev_max_position, start_index,
                                                    prev_rules);
    }
    rule_exit(r, start_index, prev_max_position);
}

template <class R>
void ParserState<R>::rule_exit(R r, std::size_t start_index, std::size_t prev_max_position) {
    if (parse_attempts_.max_position() > prev_max_position) {
        start_index = 0;  // every call stack held now belongs to the new farthest point
    }
    if (atomicity_ == Atomicity::Atomic) {
        return;
    }
    parse_attempts_.try_add_new_stack_rule(r, start_index);
}

}  // namespace vorn

#endif
