#include "wasm/engine_trace.hpp"

#include <utility>

#include "report/json_text.hpp"
#include "report/trace_output.hpp"
#include "vorn/iterators/line_index.hpp"

namespace vorn_wasm {

namespace {

using vorn_report::append_json_key;
using vorn_report::append_json_number;
using vorn_report::append_json_string;
using vorn_report::TraceEvent;

std::string_view event_name(TraceEvent::Kind kind) noexcept {
    switch (kind) {
        case TraceEvent::Kind::Enter:
            return "enter";
        case TraceEvent::Kind::Match:
            return "match";
        case TraceEvent::Kind::Fail:
            return "fail";
    }
    return "enter";
}

}  // namespace

void append_trace(std::string& out, const vorn_report::TraceRecorder& trace, std::string_view input,
                  const vorn_text::Utf16Offsets& offsets) {
    const vorn::iterators::LineIndex lines(input);
    append_json_key(out, "trace");
    out += '{';
    append_json_key(out, "events");
    out += '[';
    bool first = true;
    for (const TraceEvent& event : trace.events()) {
        out += first ? "{" : ",{";
        first = false;
        append_json_key(out, "event");
        append_json_string(out, event_name(event.kind));
        out += ',';
        append_json_key(out, "rule");
        append_json_string(out, vorn_vm::rule_name(event.rule));
        out += ',';
        append_json_key(out, "depth");
        append_json_number(out, event.depth);
        out += ',';
        append_json_key(out, "start");
        append_json_number(out, offsets.at(event.start));
        out += ',';
        append_json_key(out, "end");
        append_json_number(out, offsets.at(event.end));
        const std::pair<std::size_t, std::size_t> at = lines.line_col(input, event.start);
        out += ',';
        append_json_key(out, "line");
        append_json_number(out, at.first);
        out += ',';
        append_json_key(out, "column");
        append_json_number(out, at.second);
        out += '}';
    }
    out += "],";
    append_json_key(out, "omitted");
    append_json_number(out, trace.omitted());
    out += ',';
    append_json_key(out, "runs");
    append_json_number(out, trace.runs());
    out += ',';
    append_json_key(out, "run");
    append_json_string(out, trace.last_run() ? vorn_report::run_kind_name(*trace.last_run())
                                             : std::string_view("exact"));
    out += '}';
}

}  // namespace vorn_wasm
