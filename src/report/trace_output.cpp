/*
 * Writes a recorded trace as indented text or as JSON, one event a line. `write_trace` drives both
 * forms: it builds one line index over the input, which turns the events' byte offsets into lines
 * and columns, and appends everything to the text of one output buffer. The text form puts notes
 * around the events when there is something to say; the JSON form gives the same facts in a
 * closing object, written even for an empty trace. The input must be the one the trace was
 * recorded from, since events hold offsets and not text.
 */
#include "report/trace_output.hpp"

#include <ostream>
#include <utility>

#include "report/json_text.hpp"
#include "report/output_buffer.hpp"
#include "report/pair_output.hpp"
#include "vorn/detail/quoted_text.hpp"

namespace vorn_report {

namespace {

using Kind = TraceEvent::Kind;

// `line:column` of `offset`.
void append_place(std::string& out, std::string_view input, const vorn::iterators::LineIndex& lines,
                  std::size_t offset) {
    const std::pair<std::size_t, std::size_t> at = lines.line_col(input, offset);
    append_json_number(out, at.first);
    out += ':';
    append_json_number(out, at.second);
}

// `{"offset":B,"line":L,"column":C}`.
void append_json_place(std::string& out, std::string_view input,
                       const vorn::iterators::LineIndex& lines, std::size_t offset) {
    const std::pair<std::size_t, std::size_t> at = lines.line_col(input, offset);
    out += '{';
    append_json_counts(out, {{"offset", offset}, {"line", at.first}, {"column", at.second}});
    out += '}';
}

// The indentation of a line at `depth`, as the tree form indents (Note [trace text form]).
void append_indent(std::string& out, std::size_t depth) {
    if (depth <= tree_indent_levels) {
        out.append(2 * depth, ' ');
        return;
    }
    // From here on the indentation is fixed at one level more than the deepest line indented in
    // full, and the number tells the depth, so lines do not grow by two spaces with each further
    // level.
    out.append(2 * (tree_indent_levels + 1), ' ');
    out += '[';
    append_json_number(out, depth);
    out += "] ";
}

// See Note [trace text form].
void append_line(std::string& out, const TraceEvent& event, std::string_view input,
                 const vorn::iterators::LineIndex& lines) {
    append_indent(out, event.depth);
    out += vorn_vm::rule_name(event.rule);
    switch (event.kind) {
        case Kind::Enter:
            out += " at ";
            break;
        case Kind::Match:
            out += " matched ";
            break;
        case Kind::Fail:
            out += " failed at ";
            break;
    }
    append_place(out, input, lines, event.start);
    if (event.kind == Kind::Match) {
        out += '-';
        append_place(out, input, lines, event.end);
    }
    out += ' ';
    // Only a match has a span to show. In the input `7, x`, a match from 0 to 1 shows `7`, while a
    // failure at 3 shows `x`, the input from there. An attempt at the very end of the input shows
    // an empty text, as `substr` accepts a start equal to the size.
    const std::string_view shown = event.kind == Kind::Match
                                       ? input.substr(event.start, event.end - event.start)
                                       : input.substr(event.start);
    vorn::detail::append_quoted(out, shown, trace_text_limit);
    out += '\n';
}

// The note that begins the trace of a parse that ran more than once.
std::string runs_note(const TraceRecorder& trace) {
    std::string note = "note: the parse ran ";
    append_json_number(note, trace.runs());
    note += " times; the trace shows the last run (";
    // The kind is set at the start of each run, so it is there whenever `runs()` is above 1, the
    // condition under which `write_trace` adds this note.
    note += run_kind_name(*trace.last_run());
    note += "), whose outcome is the result\n";
    return note;
}

// The note that ends the trace of a run that met the nesting depth limit.
std::string depth_limit_note(const TraceRecorder& trace, std::string_view input,
                             const vorn::iterators::LineIndex& lines) {
    std::string note = "note: the observed parse met the nesting depth limit at ";
    // The caller must have checked that there is a depth limit position.
    append_place(note, input, lines, *trace.depth_limit());
    note +=
        " (observing takes more stack per level), and the result is that of the parse run "
        "again without observing\n";
    return note;
}

// The note that ends a trace that left events out.
std::string omitted_note(const TraceRecorder& trace) {
    std::string note = "note: ";
    append_json_number(note, trace.omitted());
    // With a limit of 10 and 11 events this gives `1 more event left out after the first 10`. A
    // limit of 0 leaves nothing out, so the note never names it.
    note += trace.omitted() == 1 ? " more event" : " more events";
    note += " left out after the first ";
    append_json_number(note, trace.limit());
    note += '\n';
    return note;
}

// Appends the object that ends a JSON trace, with its line feed. Its "events" counts the events
// kept, so the run's selected events number that plus "omitted". "run" is `null` when the recorder
// has seen no run.
void append_end_json(std::string& out, const TraceRecorder& trace, std::string_view input,
                     const vorn::iterators::LineIndex& lines) {
    out += '{';
    append_json_key(out, "event");
    append_json_string(out, "end");
    out += ',';
    append_json_counts(out, {{"runs", trace.runs()}});
    out += ',';
    append_json_key(out, "run");
    if (trace.last_run()) {
        append_json_string(out, run_kind_name(*trace.last_run()));
    } else {
        out += "null";
    }
    out += ',';
    append_json_counts(out, {{"events", trace.events().size()}, {"omitted", trace.omitted()}});
    out += ',';
    append_json_key(out, "depthLimit");
    if (trace.depth_limit()) {
        append_json_place(out, input, lines, *trace.depth_limit());
    } else {
        out += "null";
    }
    out += "}\n";
}

}  // namespace

std::string_view trace_event_name(TraceEvent::Kind kind) noexcept {
    switch (kind) {
        case Kind::Enter:
            return "enter";
        case Kind::Match:
            return "match";
        case Kind::Fail:
            return "fail";
    }
    // Reached only by a value outside the enumerators, as each of them returns above.
    return "enter";
}

std::string_view run_kind_name(vorn_vm::RunKind kind) noexcept {
    switch (kind) {
        case vorn_vm::RunKind::Fast:
            return "fast";
        case vorn_vm::RunKind::Exact:
            return "exact";
        case vorn_vm::RunKind::Detailed:
            return "detailed";
    }
    return "exact";
}

void append_trace_event_json(std::string& out, const TraceEvent& event, std::string_view input,
                             const vorn::iterators::LineIndex& lines) {
    out += '{';
    append_json_key(out, "event");
    append_json_string(out, trace_event_name(event.kind));
    out += ',';
    append_json_key(out, "rule");
    append_json_string(out, vorn_vm::rule_name(event.rule));
    out += ',';
    append_json_counts(out, {{"depth", event.depth}});
    out += ',';
    append_json_key(out, "start");
    append_json_place(out, input, lines, event.start);
    // The other kinds carry an end equal to their start, which would add nothing.
    if (event.kind == Kind::Match) {
        out += ',';
        append_json_key(out, "end");
        append_json_place(out, input, lines, event.end);
    }
    out += '}';
}

void write_trace(const TraceRecorder& trace, std::string_view input, TraceFormat format,
                 std::ostream& out) {
    const vorn::iterators::LineIndex lines(input);
    OutputBuffer buffer(out);
    std::string& text = buffer.text();
    if (format == TraceFormat::Text && trace.runs() > 1) {
        text += runs_note(trace);
    }
    for (const TraceEvent& event : trace.events()) {
        if (format == TraceFormat::Text) {
            append_line(text, event, input, lines);
        } else {
            append_trace_event_json(text, event, input, lines);
            text += '\n';
        }
        buffer.item_done();
    }
    if (format == TraceFormat::Json) {
        append_end_json(text, trace, input, lines);
        return;
    }
    // Both notes can appear, this one first. The recorder keeps the position apart from the
    // events, so it is known even when the limit on events was reached earlier.
    if (trace.depth_limit()) {
        text += depth_limit_note(trace, input, lines);
    }
    if (trace.omitted() != 0) {
        text += omitted_note(trace);
    }
}

}  // namespace vorn_report
