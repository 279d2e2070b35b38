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

template <class R>
VORN_ALWAYS_INLINE void ParserState<R>::close_failed_rule(R r, const RuleFrame& frame) {
    // A fast run records no attempts (Note [fast paths]).
    if (!fast_paths_) {
        record_failed_rule(r, frame);
    }
    if (frame.records_tokens) {
        truncate_queue(frame.index);
    }
}

template <class R>
void ParserState<R>::record_failed_rule(R r, const RuleFrame& frame) {
    if (lookahead_ == Lookahead::Negative) {
        return;
    }
    track(r, frame);
    if (VORN_UNLIKELY(frame.tracking)) {
        rule_failed(r, frame.start, frame.stacks_before, frame.max_before, frame.rules_before);
    }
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
inline std::size_t ParserState<R>::attempts_at(std::size_t pos) const noexcept {
    return pos == attempt_pos_ ? pos_attempts_.size() + neg_attempts_.size() : 0;
}

template <class R>
void ParserState<R>::track(R r, const RuleFrame& frame) {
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
