/*
 * Turns the interpreter's callbacks into a flat list of events. An entry moves `depth_` up by one
 * and an end moves it down, while `shown_at_` marks the outermost attempt shown, so entries and
 * ends must come in matching pairs. A new run discards the events of the one before; only the run
 * count carries on.
 */
#include "report/parse_trace.hpp"

#include <algorithm>
#include <utility>

namespace vorn_report {

TraceRecorder::TraceRecorder(TraceOptions options) : options_(std::move(options)) {}

void TraceRecorder::run_started(vorn_vm::RunKind kind, const vorn_vm::State&) {
    // Only the last run is kept: see Note [the trace of a parse].
    events_.clear();
    omitted_ = 0;
    ++runs_;
    last_run_ = kind;
    depth_ = 0;
    shown_at_.reset();
    depth_limit_.reset();
}

void TraceRecorder::run_ended(const vorn_vm::State& state, bool) {
    depth_limit_ = state.depth_limit_position();
}

bool TraceRecorder::selected(vorn_vm::Rule rule) const noexcept {
    return options_.rules.empty() ||
           std::find(options_.rules.begin(), options_.rules.end(), rule) != options_.rules.end();
}

void TraceRecorder::add(TraceEvent event) {
    // The first events are the ones kept, so an `Enter` near the limit may have no end in the
    // trace.
    if (options_.limit != 0 && events_.size() >= options_.limit) {
        ++omitted_;
        return;
    }
    events_.push_back(event);
}

void TraceRecorder::rule_entered(vorn_vm::Place place, std::size_t start) {
    if (!shown_at_ && selected(place.rule)) {
        shown_at_ = depth_;
    }
    if (shown_at_) {
        add({TraceEvent::Kind::Enter, place.rule, place.node,
             static_cast<std::uint32_t>(depth_ - *shown_at_), start, start});
    }
    ++depth_;
}

void TraceRecorder::ended(TraceEvent::Kind kind, vorn_vm::Place place, std::size_t start,
                          std::size_t end) {
    // Leaving first gives the end the depth its `Enter` had: a selected rule entered at depth 3
    // sets `shown_at_` to 3, a rule it calls shows at 1, and its own end at 0.
    --depth_;
    if (!shown_at_) {
        return;
    }
    add({kind, place.rule, place.node, static_cast<std::uint32_t>(depth_ - *shown_at_), start,
         end});
    if (depth_ == *shown_at_) {
        shown_at_.reset();
    }
}

void TraceRecorder::rule_succeeded(vorn_vm::Place place, std::size_t start, std::size_t end) {
    ended(TraceEvent::Kind::Match, place, start, end);
}

void TraceRecorder::rule_failed(vorn_vm::Place place, std::size_t start) {
    ended(TraceEvent::Kind::Fail, place, start, start);
}

}  // namespace vorn_report
