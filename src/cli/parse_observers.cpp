/*
 * Attaches the recorders a command asks for to one parse and prints what they gathered. The
 * constructor creates them, `parse` fills them, and the two write functions read them afterwards,
 * doing nothing where a recorder was not asked for. `call_limit` has to be applied before `parse`
 * to affect it. The command and the interpreter are held by reference throughout.
 */
#include "cli/parse_observers.hpp"

#include <limits>
#include <ostream>
#include <vector>

#include "base/failure.hpp"
#include "report/trace_output.hpp"
#include "report/unknown_rule.hpp"

namespace vorn_cli {

ParseObservers::ParseObservers(const ParseCommand& command, const vorn_vm::Interpreter& interpreter)
    : command_(command), interpreter_(interpreter) {
    if (command.trace) {
        vorn_report::TraceOptions options;
        // Names are resolved here, before `run_parse` reads any input, so a misspelt rule fails at
        // once.
        for (const std::string& name : *command.trace) {
            const std::optional<vorn_vm::Rule> rule = interpreter.find_rule(name);
            if (!rule) {
                throw vorn_base::Failure(vorn_report::unknown_rule_message(interpreter, name));
            }
            options.rules.push_back(*rule);
        }
        options.limit = command.trace_limit;
        trace_.emplace(std::move(options));
    }
    if (command.stats) {
        stats_.emplace(interpreter.rules());
    }
}

std::optional<std::size_t> ParseObservers::call_limit() const noexcept {
    // With statistics on, `--call-limit 0` is treated like no limit given, and both yield the
    // largest value. Without statistics a 0 is returned as it is.
    if (stats_ && command_.call_limit.value_or(0) == 0) {
        return std::numeric_limits<std::size_t>::max();
    }
    return command_.call_limit;
}

vorn_vm::ParseResult ParseObservers::parse(vorn_vm::Rule rule, std::string_view input) {
    if (trace_ && stats_) {
        // Both recorders watch a single run, so the trace and the statistics describe the same
        // parse.
        vorn_vm::ObserverList both({&*trace_, &*stats_});
        return interpreter_.parse(rule, input, both);
    }
    if (trace_) {
        return interpreter_.parse(rule, input, *trace_);
    }
    if (stats_) {
        return interpreter_.parse(rule, input, *stats_);
    }
    return interpreter_.parse(rule, input);
}

void ParseObservers::write_trace(std::string_view input, std::ostream& out) const {
    if (trace_) {
        // Every format other than JSON, including `none`, gets the text trace.
        vorn_report::write_trace(*trace_, input,
                                 command_.format == vorn_report::PairFormat::Json
                                     ? vorn_report::TraceFormat::Json
                                     : vorn_report::TraceFormat::Text,
                                 out);
        // Pushes the trace out before `run_parse` writes a parse error to standard error, so the
        // two appear in order on a terminal.
        out.flush();
    }
}

void ParseObservers::write_stats(const vorn_vm::ParseResult& result, std::ostream& out) const {
    if (!stats_) {
        return;
    }
    // Half the tokens, so 6 tokens count as 3; a failed parse has no tokens to count and gives 0.
    const vorn_report::ParseStats stats = stats_->stats(result ? result->tokens().size() / 2 : 0);
    if (command_.format == vorn_report::PairFormat::Json) {
        vorn_report::write_stats_json(stats, command_.stats_top, out);
    } else {
        vorn_report::write_stats_text(stats, command_.stats_top, out);
    }
}

}  // namespace vorn_cli
