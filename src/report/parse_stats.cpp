/*
 * Gathers per-rule statistics from the events of an observed parse and prints them as a table or
 * as JSON. A run begins with run_started, which clears the previous counts, and finishes with
 * run_ended, which copies the totals so that the state is no longer needed. In between, entering a
 * rule pushes a frame that its success or failure pops; the frames share out the calls, while a
 * second stack, of matches still standing, measures how much input is read again. The sorted
 * result of stats() feeds both writers.
 */
#include "report/parse_stats.hpp"

#include <algorithm>
#include <array>
#include <ostream>
#include <string>
#include <string_view>

#include "report/json_text.hpp"
#include "vorn/detail/utf8.hpp"

namespace vorn_report {

StatsRecorder::StatsRecorder(const std::vector<vorn_vm::Rule>& rules) : rules_(rules) {}

std::size_t StatsRecorder::index(vorn_vm::Rule rule) const noexcept {
    // A grammar's rules take consecutive slots (Note [interpreted rule names]).
    return static_cast<std::size_t>(rule.id - rules_.front().id);
}

// Outside a run there is no state to ask, and the count is 0.
std::size_t StatsRecorder::calls_now() const noexcept {
    return state_ == nullptr ? 0 : state_->call_tracker().count();
}

void StatsRecorder::run_started(vorn_vm::RunKind, const vorn_vm::State& state) {
    counts_.assign(rules_.size(), RuleStats{});
    for (std::size_t i = 0; i < rules_.size(); ++i) {
        counts_[i].rule = rules_[i];
    }
    frames_.clear();
    standing_.clear();
    state_ = &state;
    calls_ = 0;
    limit_reached_ = false;
    depth_limited_ = false;
    deepest_ = 0;
}

void StatsRecorder::run_ended(const vorn_vm::State& state, bool) {
    calls_ = state.call_tracker().count();
    limit_reached_ = state.reached_call_limit();
    depth_limited_ = state.depth_limit_position().has_value();
    state_ = nullptr;
}

// Gives up the matches that reach past the offset and charges each one's rule with the bytes from
// there on. Going back to 5 adds 4 for a match over 3 to 9, and 3 for one over 6 to 9. The loop
// may stop at the first match that fits because ends do not decrease from bottom to top:
// rule_succeeded drops longer ones before it pushes.
void StatsRecorder::back_to(std::size_t offset) {
    while (!standing_.empty() && standing_.back().end > offset) {
        const Match& match = standing_.back();
        counts_[match.rule].reread += match.end - std::max(match.start, offset);
        standing_.pop_back();
    }
}

void StatsRecorder::rule_entered(vorn_vm::Place place, std::size_t start) {
    back_to(start);
    ++counts_[index(place.rule)].attempts;
    frames_.push_back({calls_now(), 0});
    deepest_ = std::max(deepest_, frames_.size());
}

// Charges a rule with its own calls, leaving out those of the rules nested in it. Entered at 10
// and ended at 30 with 12 calls spent in nested rules, it gets 8, and its parent's frame is told
// of all 20. Needs the frame that the matching rule_entered pushed.
void StatsRecorder::ended(std::size_t rule) {
    const Frame frame = frames_.back();
    frames_.pop_back();
    const std::size_t spent = calls_now() - frame.calls_at_entry;
    counts_[rule].calls += spent - frame.inner_calls;
    if (!frames_.empty()) {
        frames_.back().inner_calls += spent;
    }
}

void StatsRecorder::rule_succeeded(vorn_vm::Place place, std::size_t start, std::size_t end) {
    const std::size_t rule = index(place.rule);
    // A match made inside the rule may have reached past its end; it is given up before the push
    // below, to keep the ends in order.
    back_to(end);
    ++counts_[rule].matched;
    ended(rule);
    // An empty match covers no bytes that could be read again.
    if (end > start) {
        standing_.push_back({rule, start, end});
    }
}

void StatsRecorder::rule_failed(vorn_vm::Place place, std::size_t start) {
    const std::size_t rule = index(place.rule);
    // Matches reaching past the start are given up with the rule.
    back_to(start);
    ++counts_[rule].failed;
    ended(rule);
}

ParseStats StatsRecorder::stats(std::size_t pairs) const {
    ParseStats stats;
    stats.calls = calls_;
    stats.call_limit_reached = limit_reached_;
    stats.deepest = deepest_;
    stats.pairs = pairs;
    stats.depth_limited = depth_limited_;
    for (const RuleStats& rule : counts_) {
        if (rule.attempts != 0) {
            stats.rules.push_back(rule);
        }
    }
    // Most calls first, then most attempts; the stable sort leaves full ties in the order of the
    // recorder's rules.
    std::stable_sort(stats.rules.begin(), stats.rules.end(),
                     [](const RuleStats& a, const RuleStats& b) {
                         if (a.calls != b.calls) {
                             return a.calls > b.calls;
                         }
                         return a.attempts > b.attempts;
                     });
    return stats;
}

namespace {

// The rules shown of `stats` with `top` (0: all).
std::size_t shown(const ParseStats& stats, std::size_t top) {
    return top == 0 ? stats.rules.size() : std::min(top, stats.rules.size());
}

std::string number(std::size_t value) {
    return std::to_string(value);
}

// `text` padded with spaces to `width` characters, on the left when `right`.
void append_cell(std::string& out, std::string_view text, std::size_t width, bool right) {
    // Width counts characters, not bytes, so rule names outside ASCII line up. The comparison
    // below keeps the subtraction from wrapping when the text is wider than its column.
    const std::size_t length = vorn::detail::count_chars(text.data(), 0, text.size());
    const std::string padding(width > length ? width - length : 0, ' ');
    if (right) {
        out += padding;
    }
    out += text;
    if (!right) {
        out += padding;
    }
}

}  // namespace

void write_stats_text(const ParseStats& stats, std::size_t top, std::ostream& out) {
    std::string text = "statistics:\n  calls: " + number(stats.calls);
    text += stats.call_limit_reached ? " (the call limit was reached)\n" : "\n";
    text += "  deepest nesting: " + number(stats.deepest) + " rules\n";
    text += "  pairs: " + number(stats.pairs) + "\n";
    const std::size_t count = shown(stats, top);
    if (count != 0) {
        constexpr std::size_t columns = 6;
        const std::array<std::string_view, columns> heads = {"rule",   "attempts", "matched",
                                                             "failed", "re-read",  "calls"};
        std::vector<std::array<std::string, columns>> rows;
        for (std::size_t i = 0; i < count; ++i) {
            const RuleStats& rule = stats.rules[i];
            rows.push_back({std::string(vorn_vm::rule_name(rule.rule)), number(rule.attempts),
                            number(rule.matched), number(rule.failed), number(rule.reread),
                            number(rule.calls)});
        }
        std::array<std::size_t, columns> widths{};
        for (std::size_t c = 0; c < columns; ++c) {
            // Widths come from the heading and the rows shown, not from the rules that top cuts
            // off.
            widths[c] = heads[c].size();
            for (const auto& row : rows) {
                widths[c] =
                    std::max(widths[c], vorn::detail::count_chars(row[c].data(), 0, row[c].size()));
            }
        }
        const auto append_row = [&](const auto& cells) {
            text += "  ";
            for (std::size_t c = 0; c < columns; ++c) {
                if (c != 0) {
                    text += "  ";
                }
                // Names are set to the left and numbers to the right, so no row ends in padding.
                append_cell(text, cells[c], widths[c], c != 0);
            }
            text += '\n';
        };
        append_row(heads);
        for (const auto& row : rows) {
            append_row(row);
        }
    }
    if (count < stats.rules.size()) {
        // With 12 rules and a top of 10 this adds "and 2 more rules".
        const std::size_t more = stats.rules.size() - count;
        text += "  and " + number(more) + (more == 1 ? " more rule\n" : " more rules\n");
    }
    if (stats.depth_limited) {
        text +=
            "  note: the observed parse met the nesting depth limit (observing takes more stack "
            "per level): the counts stop there\n";
    }
    out << text;
}

void write_stats_json(const ParseStats& stats, std::size_t top, std::ostream& out) {
    std::string text = "{";
    append_json_key(text, "stats");
    text += '{';
    // append_json_counts puts commas only between the members it is given, so those between groups
    // are written by hand; leaving one out would make the JSON invalid.
    append_json_counts(text, {{"calls", stats.calls}});
    text += ',';
    append_json_key(text, "limited");
    text += stats.call_limit_reached ? "true" : "false";
    text += ',';
    append_json_counts(text, {{"deepest", stats.deepest}, {"pairs", stats.pairs}});
    text += ',';
    append_json_key(text, "rules");
    text += '[';
    const std::size_t count = shown(stats, top);
    for (std::size_t i = 0; i < count; ++i) {
        const RuleStats& rule = stats.rules[i];
        text += i == 0 ? "{" : ",{";
        append_json_key(text, "rule");
        append_json_string(text, vorn_vm::rule_name(rule.rule));
        text += ',';
        append_json_counts(text, {{"attempts", rule.attempts},
                                  {"matched", rule.matched},
                                  {"failed", rule.failed},
                                  {"reread", rule.reread},
                                  {"calls", rule.calls}});
        text += '}';
    }
    text += "],";
    // Written even when 0, unlike the closing line of the text form's table.
    append_json_counts(text, {{"more", stats.rules.size() - count}});
    text += ',';
    append_json_key(text, "depthLimited");
    text += stats.depth_limited ? "true" : "false";
    text += "}}\n";
    out << text;
}

}  // namespace vorn_report
