#ifndef VORN_REPORT_TRACE_OUTPUT_HPP
#define VORN_REPORT_TRACE_OUTPUT_HPP

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

#include "report/parse_trace.hpp"
#include "vorn/iterators/line_index.hpp"

namespace vorn_report {

/// How a trace is written.
enum class TraceFormat : unsigned char {
    Text,  ///< one line an event, indented by depth (see Note [trace text form])
    Json,  ///< one JSON object a line (see Note [trace JSON form])
};

// Note [trace text form]
// One line an event, indented two spaces a level of depth, as the tree form indents pairs
// (Note [tree form]: past `tree_indent_levels` a line starts with its depth in brackets). An
// attempt's start is its rule's name, `at` and its place as `line:column`, then the input
// from there; its end is the name with `matched`, its span as START-END and the text matched,
// or with `failed at`, the place it started and the input from there. Texts are quoted as the
// tree form quotes them and cut to their first `trace_text_limit` characters:
//
//     list at 1:1 "7, x"
//       item at 1:1 "7, x"
//         number at 1:1 "7, x"
//         number matched 1:1-1:2 "7"
//       item matched 1:1-1:2 "7"
//       item at 1:4 "x"
//         number at 1:4 "x"
//         number failed at 1:4 "x"
//
// A trace of a parse that ran more than once begins with a `note:` line saying so and which
// run is shown; a trace of a run that met the nesting depth limit ends with a `note:` line
// saying where, and a trace that left events out with one saying how many.

// Note [trace JSON form]
// One line a JSON object, written without spaces, in the order of the events, with members in
// this order: "event" (`"enter"`, `"match"` or `"fail"`), "rule" (the name), "depth" (from
// 0), "start" (an object with "offset", in bytes, and "line" and "column", as the pairs' JSON
// form has them) and, for a match, "end" (the same). The texts are not repeated: they are the
// input between the offsets. A last object ends the trace: `{"event":"end","runs":N,
// "run":KIND,"events":N,"omitted":N,"depthLimit":PLACE}`, with the number of runs, the kind of
// the run shown (`"fast"`, `"exact"` or `"detailed"`), the events written, the events left out,
// and where the run met the nesting depth limit (`null` if it did not).

/// How many characters of the input a trace line shows.
inline constexpr std::size_t trace_text_limit = 24;

/// Writes `trace`, recorded by a parse of `input`, to `out` in `format`.
///
/// Complexity: linear in the events, with a search for the line of each.
void write_trace(const TraceRecorder& trace, std::string_view input, TraceFormat format,
                 std::ostream& out);

/// The name of an event's kind in a trace's JSON: `enter`, `match` or `fail`.
[[nodiscard]] std::string_view trace_event_name(TraceEvent::Kind kind) noexcept;

/// The name of a run's kind in a trace: `fast`, `exact` or `detailed`.
[[nodiscard]] std::string_view run_kind_name(vorn_vm::RunKind kind) noexcept;

/// Appends `event` to `out` as one JSON object of Note [trace JSON form], without a line
/// feed, its places found in `lines`, an index of `input`.
void append_trace_event_json(std::string& out, const TraceEvent& event, std::string_view input,
                             const vorn::iterators::LineIndex& lines);

}  // namespace vorn_report

#endif
