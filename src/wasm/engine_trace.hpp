#ifndef VORN_WASM_ENGINE_TRACE_HPP
#define VORN_WASM_ENGINE_TRACE_HPP

#include <string>
#include <string_view>

#include "report/parse_trace.hpp"
#include "text/utf16.hpp"

namespace vorn_wasm {

// Note [traces in JSON]
// With a trace asked for, a parse's answer has `"trace":{"events":[...],"omitted":N,"runs":N,
// "run":KIND,"depthLimit":PLACE}`: the first events of the run whose outcome is the result (Note
// [the trace of a parse]), how many more there were, how many runs the parse made, the kind of
// the one shown (`"fast"`, `"exact"` or `"detailed"`), and where it met the nesting depth limit,
// `{"offset":S,"line":L,"column":C}`, or `null` (Note [observing a parse]). Each event is
// `{"event":E,"rule":NAME,"depth":D, "start":S,"end":T,"line":L,"column":C}`: `E` is `"enter"`,
// `"match"` or `"fail"`, `S` and `T` the UTF-16 offsets of the attempt's start and, for a match,
// its end (else `T` is `S`), and `L` and `C` the line and column of its start.

/// Appends `"trace":{...}` of Note [traces in JSON] to `out`: the trace `trace` of a parse of
/// `input`, whose UTF-16 offsets are `offsets`.
void append_trace(std::string& out, const vorn_report::TraceRecorder& trace, std::string_view input,
                  const vorn_text::Utf16Offsets& offsets);

}  // namespace vorn_wasm

#endif
