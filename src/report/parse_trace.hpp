#ifndef VORN_REPORT_PARSE_TRACE_HPP
#define VORN_REPORT_PARSE_TRACE_HPP

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "vm/observer.hpp"
#include "vm/rule.hpp"

namespace vorn_report {

// Note [the trace of a parse]
// A trace is the rule attempts of a parse in the order they happen: each attempt's start
// (`Enter`), then its end, a `Match` with the span it matched or a `Fail`. It is the
// interpreter's observation (Note [observing a parse]), so it holds the grammar's own rules,
// silent ones too, and no built-ins and nothing the implicit skip runs.
//
// A parse may run more than once (Note [two runs]): in the fast forms a failed parse runs again
// exactly. A trace holds the last run, the one whose outcome is the result; it says how many
// runs there were and of which kind the last one was, so that what it shows can be told from
// what ran.
//
// Limited to some rules, a trace holds their attempts and every attempt made while one of
// theirs is under way (what they call); depths then count from the outermost attempt shown.
// A trace keeps at most `limit` events, and counts those it leaves out, so that a parse of a
// large input cannot fill memory with its trace. A run that met the nesting depth limit ends
// its trace there; the trace says where.

/// What a trace holds: its rules and how many events.
struct TraceOptions {
    /// The rules to trace with what they call; empty for every rule.
    std::vector<vorn_vm::Rule> rules;
    /// The most events kept; 0 for no limit.
    std::size_t limit = 10000;
};

/// The events a trace keeps by default (`TraceOptions::limit`).
inline constexpr std::size_t default_trace_limit = 10000;

/// One event of a trace.
struct TraceEvent {
    /// What happened.
    enum class Kind : std::uint8_t {
        Enter,  ///< an attempt of the rule began at `start`
        Match,  ///< the attempt that began at `start` matched up to `end`
        Fail,   ///< the attempt that began at `start` failed
    };
    Kind kind;            ///< what happened
    vorn_vm::Rule rule;   ///< the rule attempted
    std::uint32_t node;   ///< the lowered node of the rule's routine (see `vorn_vm::Place`)
    std::uint32_t depth;  ///< attempts under way around this one (0: outermost shown)
    std::size_t start;    ///< the byte offset where the attempt began
    std::size_t end;      ///< for a `Match`, the offset where it ended; else `start`
};

/// Records the trace of an interpreted parse: an observer to pass to `Interpreter::parse`
/// (see Note [the trace of a parse]). Its events name the rules of the interpreter's grammar,
/// which must outlive them.
class TraceRecorder final : public vorn_vm::Observer {
  public:
    /// A recorder keeping what `options` say.
    explicit TraceRecorder(TraceOptions options);

    /// The events of the last run, at most the limit.
    [[nodiscard]] const std::vector<TraceEvent>& events() const noexcept { return events_; }
    /// The events of the last run left out past the limit.
    [[nodiscard]] std::size_t omitted() const noexcept { return omitted_; }
    /// How many runs the parse made.
    [[nodiscard]] std::size_t runs() const noexcept { return runs_; }
    /// The kind of the last run; nothing before the parse.
    [[nodiscard]] std::optional<vorn_vm::RunKind> last_run() const noexcept { return last_run_; }
    /// The most events kept (0: no limit).
    [[nodiscard]] std::size_t limit() const noexcept { return options_.limit; }
    /// Where the last run met the nesting depth limit, if it did: the trace stops there, and
    /// the result is that of a parse run again unobserved (see Note [observing a parse]).
    [[nodiscard]] std::optional<std::size_t> depth_limit() const noexcept { return depth_limit_; }

    void run_started(vorn_vm::RunKind kind, const vorn_vm::State& state) override;
    void run_ended(const vorn_vm::State& state, bool ok) override;
    void rule_entered(vorn_vm::Place place, std::size_t start) override;
    void rule_succeeded(vorn_vm::Place place, std::size_t start, std::size_t end) override;
    void rule_failed(vorn_vm::Place place, std::size_t start) override;

  private:
    [[nodiscard]] bool selected(vorn_vm::Rule rule) const noexcept;
    void add(TraceEvent event);
    // The end of an attempt at `depth_` (already left).
    void ended(TraceEvent::Kind kind, vorn_vm::Place place, std::size_t start, std::size_t end);

    TraceOptions options_;
    std::vector<TraceEvent> events_;
    std::size_t omitted_ = 0;
    std::size_t runs_ = 0;
    std::optional<vorn_vm::RunKind> last_run_;
    std::optional<std::size_t> depth_limit_;
    std::size_t depth_ = 0;                // attempts under way
    std::optional<std::size_t> shown_at_;  // the depth of the outermost attempt shown
};

}  // namespace vorn_report

#endif
