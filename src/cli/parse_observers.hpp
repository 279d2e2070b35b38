#ifndef VORN_CLI_PARSE_OBSERVERS_HPP
#define VORN_CLI_PARSE_OBSERVERS_HPP

#include <iosfwd>
#include <optional>
#include <string_view>

#include "cli/command_options.hpp"
#include "report/parse_stats.hpp"
#include "report/parse_trace.hpp"
#include "vm/interpreter.hpp"
#include "vm/observer.hpp"

namespace vorn_cli {

// Note [tracing vorn parse]
// `--trace` and `--stats` watch the parse through the interpreter's observers (Note [observing
// a parse]); without them the parse runs unobserved, as fast as ever. The trace goes to
// standard output before the result, and the statistics after it (the error of a failed parse
// goes to standard error, as always): the trace is what the user asked to read, so it is what
// a pipe into a pager or `grep` gets; `--format none` leaves the trace alone. Both show the
// run whose outcome is the result (Note [the trace of a parse]). `--stats` needs the parse's
// counted calls, which the state counts only under a call limit: without `--call-limit` it
// sets the highest one, so that the parse runs exactly, once (Note [parse statistics]).

/// The observers `vorn parse` watches its parse with, as its command asks (see Note [tracing
/// vorn parse]).
class ParseObservers {
  public:
    /// The observers `command` asks for over `interpreter`'s grammar, which must outlive them.
    /// Throws `vorn_base::Failure` for a rule to trace that the grammar does not have.
    ParseObservers(const ParseCommand& command, const vorn_vm::Interpreter& interpreter);

    /// The call limit the parse runs with: the command's, or for statistics one that does not
    /// end the parse where the command sets none; nothing to leave the setting alone.
    [[nodiscard]] std::optional<std::size_t> call_limit() const noexcept;

    /// Parses `input` from `rule`, observed when the command asks for a trace or statistics.
    [[nodiscard]] vorn_vm::ParseResult parse(vorn_vm::Rule rule, std::string_view input);

    /// Writes the trace of the parse of `input`, if the command asks for one, to `out`.
    void write_trace(std::string_view input, std::ostream& out) const;

    /// Writes the statistics of the parse whose result is `result`, if the command asks for
    /// them, to `out`.
    void write_stats(const vorn_vm::ParseResult& result, std::ostream& out) const;

  private:
    const ParseCommand& command_;
    const vorn_vm::Interpreter& interpreter_;
    std::optional<vorn_report::TraceRecorder> trace_;
    std::optional<vorn_report::StatsRecorder> stats_;
};

}  // namespace vorn_cli

#endif
