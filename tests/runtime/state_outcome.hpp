#ifndef VORN_TESTS_RUNTIME_STATE_OUTCOME_HPP
#define VORN_TESTS_RUNTIME_STATE_OUTCOME_HPP

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "test_rules.hpp"
#include "vorn/parser_state.hpp"
#include "vorn/settings.hpp"

namespace vorn_test {

/// Everything a run on a parser state shows: its result, where it stopped, the rule attempts,
/// the call count and the detailed record. For tests that compare two ways of running the same
/// expression.
struct Outcome {
    bool ok;
    std::size_t pos;
    std::vector<Rule> pos_attempts;
    std::size_t attempt_pos;
    std::size_t calls;
    std::vector<vorn::ParsingToken> expected;
    std::vector<vorn::ParsingToken> unexpected;
    std::vector<bool> expected_in_skip;
    std::vector<bool> unexpected_in_skip;
    std::size_t max_position;

    /// What `state` shows after a run that gave `ok`.
    static Outcome of(const vorn::ParserState<Rule>& state, bool ok) {
        const vorn::ParseAttempts<Rule>& record = state.parse_attempts();
        return {ok,
                state.position().pos(),
                state.pos_attempts(),
                state.attempt_pos(),
                state.call_tracker().count(),
                record.expected_tokens(),
                record.unexpected_tokens(),
                record.expected_in_skip(),
                record.unexpected_in_skip(),
                record.max_position()};
    }

    friend bool operator==(const Outcome& a, const Outcome& b) {
        return a.ok == b.ok && a.pos == b.pos && a.pos_attempts == b.pos_attempts &&
               a.attempt_pos == b.attempt_pos && a.calls == b.calls && a.expected == b.expected &&
               a.unexpected == b.unexpected && a.expected_in_skip == b.expected_in_skip &&
               a.unexpected_in_skip == b.unexpected_in_skip && a.max_position == b.max_position;
    }
};

/// The process-wide settings a parameterised test runs under.
struct Mode {
    const char* name;
    bool detail;             ///< error detail on
    std::size_t call_limit;  ///< 0 for none
    vorn::Run run;           ///< how each state runs
};

/// The modes the fast paths must be invisible in: a fast run, an exact one, error detail on, a
/// call limit in force.
inline std::vector<Mode> modes() {
    return {Mode{"fast", false, 0, vorn::Run::Fast}, Mode{"exact", false, 0, vorn::Run::Exact},
            Mode{"detail", true, 0, vorn::Run::Fast},
            Mode{"call_limit", false, 1000, vorn::Run::Fast}};
}

/// A test run once per `Mode`, with its settings in force and put back after.
class ModeTest : public ::testing::TestWithParam<Mode> {
  protected:
    void SetUp() override {
        vorn::set_error_detail(GetParam().detail);
        vorn::set_call_limit(GetParam().call_limit);
    }
    void TearDown() override {
        vorn::set_error_detail(false);
        vorn::set_call_limit(0);
    }
};

}  // namespace vorn_test

#endif
