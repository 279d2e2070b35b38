// The rule-independent part of a parser state; see Note [the parser core].

#include "vorn/detail/parser_core.hpp"

#include <limits>
#include <stdexcept>
#include <utility>

#include "vorn/settings.hpp"

namespace vorn {

template class Stack<SpanOrLiteral>;

namespace detail {

namespace {

std::string_view checked_input(std::string_view input, std::size_t max_input) {
    if (input.size() > max_input) {
        throw std::length_error("vorn: an input must be shorter than 4 GiB");
    }
    return input;
}

}  // namespace

ParserCore::ParserCore(std::string_view input, Run run, std::size_t max_input)
    : position_(Position::from_start(checked_input(input, max_input))),
      fast_paths_(false),
      tracking_(run == Run::Detailed || vorn::error_detail()),
      fast_limit_(0),
      stack_limit_(stack_limit(vorn::stack_budget())),
      call_tracker_(vorn::call_limit()) {
    fast_limit_ =
        call_tracker_.is_present() ? std::numeric_limits<std::uintptr_t>::max() : stack_limit_;
    fast_paths_ = run == Run::Fast && !call_tracker_.is_present() && !tracking_;
}

ParserCore::~ParserCore() = default;

bool ParserCore::enter_slowly() noexcept {
    if (current_frame_address() < stack_limit_) {
        if (!depth_limit_position_) {
            depth_limit_position_ = position_.pos();
            stack_limit_ = std::numeric_limits<std::uintptr_t>::max();
            fast_limit_ = stack_limit_;
        }
        return false;
    }
    return call_tracker_.check_and_count();
}

// Note [repetitions that stall]
// The grammar validator rejects repetitions whose body can succeed without consuming input,
// but it takes the stack built-ins for consuming: `PEEK*` after pushing an empty text,
// `PEEK_ALL*` or `POP_ALL*` on an empty stack, `PEEK[1..1]*` succeed forever where they stand.
// A run of the body that consumed nothing and left the stack's texts as they were leaves the
// parse where it was (atomicity and predicate context are restored by the combinators), so
// every later run would be the same and the loop would never end: the repetition stops there
// instead, keeping what the runs made.
//
// The check costs the loop one compare of the offset. A run that consumed nothing calls
// `stalled`, out of line: with the stack never pushed in this parse, nothing can have changed;
// else the loop goes on, keeping the offset and the stack's texts after each run that consumed
// nothing, and ends when such a run finds them as the previous one left them. Interpreted and
// generated parsers share this code, so they stop alike.
//
// `stall` is the repetition's record of what such a run left (one more than its index in
// `stall_records_`, 0 for none yet); the repetition drops the record when it ends, and records
// of nested repetitions end first, so they form a stack.
bool ParserCore::stalled(std::size_t& stall) {
    if (!stack_used_) {
        return true;
    }
    const std::size_t at = position_.pos();
    std::vector<std::string_view> texts = stack_texts();
    if (stall == 0) {
        stall_records_.push_back(StallRecord{at, std::move(texts)});
        stall = stall_records_.size();
        return false;
    }
    StallRecord& record = stall_records_[stall - 1];
    if (record.at == at && record.texts == texts) {
        return true;
    }
    record.at = at;
    record.texts = std::move(texts);
    return false;
}

// Also ends the records above it, already ended by their own repetitions.
void ParserCore::drop_stall_record(std::size_t stall) {
    stall_records_.resize(stall - 1);
}

std::vector<std::string_view> ParserCore::stack_texts() const {
    std::vector<std::string_view> texts;
    texts.reserve(stack_.len());
    for (std::size_t i = 0; i < stack_.len(); ++i) {
        texts.push_back(stack_[i].as_str());
    }
    return texts;
}

bool ParserCore::match_string_reported(std::string_view text) {
    const std::size_t start = position_.pos();
    const bool ok = position_.match_string(text);
    report_token(start, ParsingToken::text(std::string(text)), ok);
    return ok;
}

bool ParserCore::match_range_reported(char32_t first, char32_t last) {
    const std::size_t start = position_.pos();
    const bool ok = position_.match_range(first, last);
    report_token(start, ParsingToken::range(first, last), ok);
    return ok;
}

bool ParserCore::match_insensitive_reported(std::string_view text) {
    const std::size_t start = position_.pos();
    const bool ok = position_.match_insensitive(text);
    report_token(start, ParsingToken::insensitive_text(std::string(text)), ok);
    return ok;
}

void ParserCore::report_token(std::size_t start, ParsingToken token, bool succeeded) {
    const std::size_t current = position_.pos();
    if (succeeded) {
        if (lookahead_ == Lookahead::Negative) {
            token_record_->try_add_new_token(std::move(token), start, current, true, in_skip_);
        } else if (current > token_record_->max_position()) {
            token_record_->nullify_expected_tokens(current);
        }
    } else if (lookahead_ != Lookahead::Negative) {
        token_record_->try_add_new_token(std::move(token), start, current, false, in_skip_);
    }
}

void ParserCore::push_span(std::size_t start) {
    stack_.push(Span::new_internal(position_.input(), start, position_.pos()));
    stack_used_ = true;
}

bool ParserCore::peek_top() {
    const SpanOrLiteral* top = stack_.peek();
    return top != nullptr && position_.match_string(top->as_str());
}

bool ParserCore::pop_top() {
    if (!peek_top()) {
        return false;
    }
    stack_.pop();
    return true;
}

bool ParserCore::peek_all() {
    return match_stack_slice(0, stack_.len(), MatchDir::TopToBottom);
}

bool ParserCore::pop_all() {
    if (!peek_all()) {
        return false;
    }
    while (stack_.pop()) {
    }
    return true;
}

bool ParserCore::drop_top() {
    return stack_.pop();
}

bool ParserCore::peek_slice(std::int32_t start, std::optional<std::int32_t> end, MatchDir dir) {
    const auto size = static_cast<std::int64_t>(stack_.len());
    const std::int64_t from = start < 0 ? size + start : start;
    const std::int64_t to = !end ? size : (*end < 0 ? size + *end : *end);
    if (from < 0 || from > size || to < 0 || to > size) {
        return false;
    }
    if (to <= from) {
        return true;
    }
    return match_stack_slice(static_cast<std::size_t>(from), static_cast<std::size_t>(to), dir);
}

// Matches the texts of stack entries [from, to) in direction `dir`; all or nothing.
bool ParserCore::match_stack_slice(std::size_t from, std::size_t to, MatchDir dir) {
    const std::size_t start = position_.pos();
    for (std::size_t i = 0; i < to - from; ++i) {
        const std::size_t index = dir == MatchDir::BottomToTop ? from + i : to - 1 - i;
        if (!position_.match_string(stack_[index].as_str())) {
            position_ = Position::new_internal(position_.input(), start);
            return false;
        }
    }
    return true;
}

void ParserCore::open_snapshot() {
    stack_.snapshot();
}

void ParserCore::close_snapshot() {
    stack_.clear_snapshot();
}

void ParserCore::restore_snapshot() {
    stack_.restore();
}

bool StackCheckpoint::open(Stack<SpanOrLiteral>& stack) {
    if (stack.is_empty()) {
        return false;
    }
    stack.snapshot();
    return true;
}

void StackCheckpoint::keep_slowly(Stack<SpanOrLiteral>& stack, bool snapshot) {
    if (snapshot) {
        stack.clear_snapshot();
    }
}

void StackCheckpoint::roll_back_slowly(Stack<SpanOrLiteral>& stack, bool snapshot) {
    if (snapshot) {
        stack.restore();
    } else if (!stack.is_empty()) {
        stack.drop_unsnapshotted();
    }
}

}  // namespace detail

}  // namespace vorn
