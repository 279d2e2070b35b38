/*
 * Turns a recorded parse trace into a JSON member that a caller can place inside an object it is
 * building. One walk over the recorder's events writes them in order, then the counts, the run
 * kind and the depth-limit position follow.
 */
#include "wasm/engine_trace.hpp"

#include <optional>
#include <utility>

#include "report/json_text.hpp"
#include "report/trace_output.hpp"
#include "vorn/iterators/line_index.hpp"

namespace vorn_wasm {

using vorn_report::append_json_counts;
using vorn_report::append_json_key;
using vorn_report::append_json_string;
using vorn_report::TraceEvent;

// Appends `"trace":{...}` with no comma before or after it, so the caller supplies separators and
// outer braces. `offsets` must be built from the same `input`, since both are consulted with the
// same positions.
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
        append_json_string(out, vorn_report::trace_event_name(event.kind));
        out += ',';
        append_json_key(out, "rule");
        append_json_string(out, vorn_vm::rule_name(event.rule));
        out += ',';
        // Looked up by the raw position, while `start` and `end` below go through `offsets`: after
        // a leading "é", position 2 is written as 1.
        const std::pair<std::size_t, std::size_t> at = lines.line_col(input, event.start);
        append_json_counts(out, {{"depth", event.depth},
                                 {"start", offsets.at(event.start)},
                                 {"end", offsets.at(event.end)},
                                 {"line", at.first},
                                 {"column", at.second}});
        out += '}';
    }
    out += "],";
    append_json_counts(out, {{"omitted", trace.omitted()}, {"runs", trace.runs()}});
    out += ',';
    append_json_key(out, "run");
    // With no last run recorded, the answer is "exact" rather than null.
    append_json_string(out, trace.last_run() ? vorn_report::run_kind_name(*trace.last_run())
                                             : std::string_view("exact"));
    out += ',';
    append_json_key(out, "depthLimit");
    // Tests presence, not value, so a limit at position 0 still gets an object.
    if (const std::optional<std::size_t> limit = trace.depth_limit()) {
        const std::pair<std::size_t, std::size_t> at = lines.line_col(input, *limit);
        out += '{';
        append_json_counts(
            out, {{"offset", offsets.at(*limit)}, {"line", at.first}, {"column", at.second}});
        out += '}';
    } else {
        out += "null";
    }
    out += '}';
}

}  // namespace vorn_wasm
