#ifndef VORN_REPORT_PARSE_STATS_HPP
#define VORN_REPORT_PARSE_STATS_HPP

#include <cstddef>
#include <iosfwd>
#include <vector>

#include "vm/observer.hpp"
#include "vm/rule.hpp"

namespace vorn_report {

// Note [parse statistics]
// What a parse cost, from the interpreter's observation of it (Note [observing a parse]), over
// its last run, the one whose outcome is the result:
// - calls: the counted calls of the parse, what a call limit counts (`set_call_limit`). The
//   state counts them only while a call limit is in force, so a parse whose calls are wanted
//   runs with one (as high as it goes, where the user set none): it then runs exactly, once,
//   with the same result (Note [two runs]).
// - the deepest nesting: the most rule attempts under way at once.
// - per rule, over the rule's attempts: how many there were, how many matched and failed, the
//   calls made in them but not in the attempts of other rules inside them (so that the calls of
//   all rules add up to the parse's), and the bytes re-read, below.
//
// Bytes re-read are what backtracking cost a rule: a match of the rule that the parse gave up,
// going back to an offset before its end, counts the bytes from that offset (or the match's
// start, if later) to its end. The parse is seen going back when a rule attempt starts, or one
// ends, before the end of an earlier match that is still standing: a failed attempt gives up
// every match inside it, a choice's next alternative those of the one before. Each match is
// counted at most once. A failed attempt's own reading is not counted, as no rule matched it.
//
// Rules are sorted by cost: their calls, then their attempts, then grammar order.

/// What one rule's attempts cost (see Note [parse statistics]).
struct RuleStats {
    vorn_vm::Rule rule;        ///< the rule
    std::size_t attempts = 0;  ///< attempts
    std::size_t matched = 0;   ///< attempts that matched
    std::size_t failed = 0;    ///< attempts that failed
    std::size_t reread = 0;    ///< bytes of its matches given up and read again
    std::size_t calls = 0;     ///< counted calls in its attempts, not in inner rules' attempts
};

/// What a parse cost (see Note [parse statistics]).
struct ParseStats {
    std::size_t calls = 0;            ///< counted calls of the run shown
    bool call_limit_reached = false;  ///< the call limit ended the parse
    std::size_t deepest = 0;          ///< the most rule attempts under way at once
    std::size_t pairs = 0;            ///< the pairs of the result
    /// The observed run met the nesting depth limit (see Note [observing a parse]): the counts
    /// stop there.
    bool depth_limited = false;
    std::vector<RuleStats> rules;  ///< every rule attempted, by cost
};

/// Counts what a parse costs: an observer to pass to `Interpreter::parse` (see Note [parse
/// statistics]), for a grammar whose rules are `rules` (`Interpreter::rules`).
class StatsRecorder final : public vorn_vm::Observer {
  public:
    /// A recorder for a grammar of `rules`.
    explicit StatsRecorder(const std::vector<vorn_vm::Rule>& rules);

    /// What the last run cost, with `pairs` the pairs of the result.
    [[nodiscard]] ParseStats stats(std::size_t pairs) const;

    void run_started(vorn_vm::RunKind kind, const vorn_vm::State& state) override;
    void run_ended(const vorn_vm::State& state, bool ok) override;
    void rule_entered(vorn_vm::Place place, std::size_t start) override;
    void rule_succeeded(vorn_vm::Place place, std::size_t start, std::size_t end) override;
    void rule_failed(vorn_vm::Place place, std::size_t start) override;

  private:
    // An attempt under way.
    struct Frame {
        std::size_t calls_at_entry;
        std::size_t inner_calls;  // the calls of the attempts inside it
    };
    // A match still standing.
    struct Match {
        std::size_t rule;
        std::size_t start;
        std::size_t end;
    };

    [[nodiscard]] std::size_t index(vorn_vm::Rule rule) const noexcept;
    [[nodiscard]] std::size_t calls_now() const noexcept;
    // The parse is at `offset`: gives up the matches that end after it.
    void back_to(std::size_t offset);
    // The attempt of `rule` on top of the frames ended.
    void ended(std::size_t rule);

    std::vector<vorn_vm::Rule> rules_;
    std::vector<RuleStats> counts_;
    std::vector<Frame> frames_;
    std::vector<Match> standing_;
    const vorn_vm::State* state_ = nullptr;
    std::size_t calls_ = 0;
    bool limit_reached_ = false;
    bool depth_limited_ = false;
    std::size_t deepest_ = 0;
};

/// How many rules the statistics list by default.
inline constexpr std::size_t default_stats_top = 10;

/// Writes `stats` to `out` as text: the totals, then a table of the first `top` rules (all
/// for 0), and how many more there are.
void write_stats_text(const ParseStats& stats, std::size_t top, std::ostream& out);

/// Writes `stats` to `out` as one line of JSON, the first `top` rules (all for 0):
/// `{"stats":{"calls":N,"limited":B,"deepest":N,"pairs":N,"rules":[{"rule":NAME,"attempts":N,
/// "matched":N,"failed":N,"reread":N,"calls":N},...],"more":N,"depthLimited":B}}`.
void write_stats_json(const ParseStats& stats, std::size_t top, std::ostream& out);

}  // namespace vorn_report

#endif
