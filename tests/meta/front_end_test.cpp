#include "meta/front_end.hpp"

#include <gtest/gtest.h>

#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>

#include "base/failure.hpp"

namespace {

// `rules` rules that pass every check, after `head`.
std::string grammar_of(std::string head, int rules) {
    for (int i = 0; i < rules; ++i) {
        head += "r" + std::to_string(i) + " = { \"x\" }\n";
    }
    return head;
}

// A failed check is thrown where a caller can still let it take the place of a later stage's
// outcome: by `start_checks` for a small grammar, which it checks at once, and by `wait` for a
// large one, whose checks run beside the later stages.
TEST(FrontEnd, AFailedCheckIsThrownByStartOrByWait) {
    constexpr std::string_view bad = "w = { \"\"* }\n";
    struct Row {
        const char* name;
        std::string text;
        bool checked_at_start;
    };
    const Row rows[] = {
        {"small", grammar_of(std::string(bad), 4), true},
        {"large", grammar_of(std::string(bad), 2048), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const vorn_meta::ParsedGrammar parsed = vorn_meta::parse_grammar(row.text);
        const auto rules = vorn_meta::position_rules(parsed, row.text);
        std::string at_start;
        std::string at_wait;
        vorn_meta::PendingChecks checks;
        try {
            checks = vorn_meta::start_checks(rules, row.text);
        } catch (const vorn_base::Failure& e) {
            at_start = e.what();
        }
        try {
            checks.wait();
        } catch (const vorn_base::Failure& e) {
            at_wait = e.what();
        }
        const std::string& failure = row.checked_at_start ? at_start : at_wait;
        EXPECT_NE(failure.find("repeat infinitely"), std::string::npos) << failure;
        EXPECT_EQ((row.checked_at_start ? at_wait : at_start), "");
        checks.wait();  // once reported, the outcome is not thrown again
    }
}

// What a later stage throws beside the checks of a large grammar is the run's error only when
// every check passed.
TEST(FrontEnd, AFailedCheckTakesThePlaceOfALaterStagesError) {
    struct Row {
        const char* name;
        std::string text;
        std::string_view error;  // in what reaches the caller
    };
    const Row rows[] = {
        {"sound", grammar_of("", 2048), "later stage"},
        {"failing a check", grammar_of("w = { \"\"* }\n", 2048), "repeat infinitely"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const vorn_meta::ParsedGrammar parsed = vorn_meta::parse_grammar(row.text);
        const auto rules = vorn_meta::position_rules(parsed, row.text);
        std::string error;
        try {
            vorn_meta::PendingChecks checks = vorn_meta::start_checks(rules, row.text);
            try {
                throw std::runtime_error("later stage");
            } catch (...) {
                checks.wait_and_rethrow();
            }
        } catch (const std::exception& e) {
            error = e.what();
        }
        EXPECT_NE(error.find(row.error), std::string::npos) << error;
    }
}

}  // namespace
