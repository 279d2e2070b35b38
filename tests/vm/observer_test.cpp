// Observing an interpreted parse: which attempts an observer is told of, in which runs, and
// that observing changes nothing about the parse.

#include "settings_guard.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "lower/forms.hpp"
#include "vm/interpreter.hpp"
#include "vm/observer.hpp"
#include "vorn/settings.hpp"

namespace {

using vorn_lower::Forms;
using vorn_vm::Interpreter;
using vorn_vm::Place;
using vorn_vm::RunKind;
using vorn_vm::State;

// Writes each event of the last run as one word: `a@0` an attempt of `a` at 0, `a@0-3` its
// success up to 3, `a@0!` its failure; and the kinds of every run.
class Recorder final : public vorn_vm::Observer {
  public:
    // `runs` grows over the whole parse while `events` and `depth` start afresh, so a fast run
    // followed by an exact one leaves "FE" and only the exact run's events.
    void run_started(RunKind kind, const State&) override {
        runs += kind == RunKind::Fast ? "F" : kind == RunKind::Exact ? "E" : "D";
        events.clear();
        depth = 0;
    }
    // Every entry must have been closed by one success or failure. As `depth` is unsigned, one
    // exit too many wraps to a huge value and fails this check just as a missing exit does.
    void run_ended(const State&, bool) override { EXPECT_EQ(depth, 0u); }
    void rule_entered(Place place, std::size_t start) override {
        ++depth;
        add(std::string(vorn_vm::rule_name(place.rule)) + "@" + std::to_string(start));
    }
    void rule_succeeded(Place place, std::size_t start, std::size_t end) override {
        --depth;
        add(std::string(vorn_vm::rule_name(place.rule)) + "@" + std::to_string(start) + "-" +
            std::to_string(end));
    }
    void rule_failed(Place place, std::size_t start) override {
        --depth;
        add(std::string(vorn_vm::rule_name(place.rule)) + "@" + std::to_string(start) + "!");
    }

    std::string runs;
    std::string events;
    std::size_t depth = 0;

  private:
    // The separator goes in only between events, so the text matches the expected strings without
    // trimming.
    void add(const std::string& event) { events += (events.empty() ? "" : " ") + event; }
};

using vm_test::SettingsGuard;

struct EventCase {
    const char* name;
    const char* grammar;
    const char* input;
    // With token errors off, Plain goes straight to an exact run, while Fast makes a fast run
    // first and repeats a failed parse exactly.
    Forms forms;
    const char* runs;    // the kinds of the runs, in order
    const char* events;  // the last run's events
};

// `word` is silent, so it makes no pair, but its attempts are still reported to an observer. EOI
// and the implicit skipping of WHITESPACE are not reported.
const char* const list_grammar =
    "list = { item ~ (\",\" ~ item)* ~ EOI }\n"
    "item = { number | word }\n"
    "number = @{ ASCII_DIGIT+ }\n"
    "word = _{ ASCII_ALPHA+ }\n"
    "WHITESPACE = _{ \" \" | NEWLINE }\n";

// In the first row, `7, x` has its comma at 1 and its space at 2. Neither leaves an event, so the
// text goes from `item@0-1` directly to `item@3`. There `number` fails and `word` succeeds up to
// 4.
const EventCase event_cases[] = {
    {"nested attempts, silent rules shown, built-ins and the skip not", list_grammar, "7, x",
     Forms::Plain, "E",
     "list@0 item@0 number@0 number@0-1 item@0-1 item@3 number@3 number@3! word@3 word@3-4 "
     "item@3-4 list@0-4"},
    {"a failed fast run runs again, and the last run is what is shown", list_grammar, "7,",
     Forms::Fast, "FE",
     "list@0 item@0 number@0 number@0-1 item@0-1 item@2 number@2 number@2! "
     "word@2 word@2! item@2! list@0!"},
    {"a rule calling WHITESPACE itself is observed calling it",
     "a = @{ \"x\" ~ WHITESPACE* ~ \"y\" }\nWHITESPACE = _{ \" \" }\n", "x y", Forms::Plain, "E",
     "a@0 WHITESPACE@1 WHITESPACE@1-2 WHITESPACE@2 WHITESPACE@2! a@0-3"},
    {"a failing start rule", "a = { b ~ \"!\" }\nb = { \"b\" }\n", "bb", Forms::Plain, "E",
     "a@0 b@0 b@0-1 a@0!"},
};

TEST(Observer, SeesEveryAttemptOfTheGrammarsRules) {
    const SettingsGuard settings;
    // With token errors on, a failure would be shown in a detailed run, and the expected run kinds
    // and events here are those of fast and exact runs.
    vorn::set_token_errors(false);
    for (const EventCase& row : event_cases) {
        SCOPED_TRACE(row.name);
        const Interpreter vm = Interpreter::from_grammar(row.grammar, row.forms);
        Recorder recorder;
        const std::string_view input = row.input;
        // Parsed from the grammar's first rule.
        const std::string start(row.grammar, std::string_view(row.grammar).find(' '));
        (void)vm.parse(*vm.find_rule(start), input, recorder);
        EXPECT_EQ(recorder.runs, row.runs);
        EXPECT_EQ(recorder.events, row.events);
    }
}

TEST(Observer, AFailureWithTokenErrorsIsShownInItsDetailedRun) {
    const SettingsGuard settings;
    vorn::set_token_errors(true);
    const Interpreter fast = Interpreter::from_grammar(list_grammar, Forms::Fast);
    const Interpreter plain = Interpreter::from_grammar(list_grammar, Forms::Plain);
    Recorder fast_recorder;
    Recorder plain_recorder;
    (void)fast.parse(*fast.find_rule("list"), "7,", fast_recorder);
    (void)plain.parse(*plain.find_rule("list"), "7,", plain_recorder);
    // The fast form still tries its fast run first, then goes to the detailed run without an exact
    // one between; the plain form starts with the detailed run.
    EXPECT_EQ(fast_recorder.runs, "FD");
    EXPECT_EQ(plain_recorder.runs, "D");
    // Only the last run's events are kept, and that is the detailed run for both forms, so the
    // texts must be equal.
    EXPECT_EQ(fast_recorder.events, plain_recorder.events);
}

// The parse's whole outcome as text: pairs, or the error with what it was made from.
std::string outcome(const vorn_vm::ParseResult& result) {
    return result ? result->to_alternate_string() : result.error().format();
}

TEST(Observer, ObservingChangesNothingAboutTheParse) {
    struct Input {
        const char* rule;
        const char* text;
    };
    // Successes and failures are mixed. `number` accepts `12a` by matching only the digits, as
    // that rule does not ask for EOI, while `1 , 2 ,, 3` fails where an item is wanted at 7.
    const Input inputs[] = {{"list", "1, ab ,22"}, {"list", "1,"},    {"list", ",x"},
                            {"item", "abc"},       {"number", "12a"}, {"list", "1 , 2 ,, 3"}};
    const SettingsGuard settings;
    for (const Forms forms : {Forms::Fast, Forms::Plain}) {
        // The first pass leaves the limit at 40, which would otherwise apply while the second pass
        // builds its grammar.
        vorn::set_call_limit(0);  // the front end runs on the runtime too
        const Interpreter vm = Interpreter::from_grammar(list_grammar, forms);
        for (const bool token_errors : {false, true}) {
            // 0 means no limit; the other two values let the comparison also cover parses that are
            // cut short, where an observer must not add to the count.
            for (const std::size_t limit : {std::size_t{0}, std::size_t{5}, std::size_t{40}}) {
                vorn::set_token_errors(token_errors);
                vorn::set_error_detail(token_errors);
                vorn::set_call_limit(limit);
                for (const Input& input : inputs) {
                    SCOPED_TRACE(std::string(input.text) + (forms == Forms::Fast ? " fast" : "") +
                                 (token_errors ? " token errors" : "") + " limit " +
                                 std::to_string(limit));
                    Recorder recorder;
                    const vorn_vm::Rule rule = *vm.find_rule(input.rule);
                    const vorn_vm::ParseResult plain = vm.parse(rule, input.text);
                    const vorn_vm::ParseResult observed = vm.parse(rule, input.text, recorder);
                    EXPECT_EQ(outcome(observed), outcome(plain));
                    // Attempts hang on the error, so they are compared only when both parses
                    // failed. If just one failed, the comparison of outcomes has already reported
                    // it.
                    if (!plain && !observed) {
                        const auto& attempts = plain.error().parse_attempts();
                        const auto& observed_attempts = observed.error().parse_attempts();
                        // This has to be an ASSERT: the block below dereferences both optionals
                        // after testing only one.
                        ASSERT_EQ(observed_attempts.has_value(), attempts.has_value());
                        if (attempts) {
                            EXPECT_EQ(observed_attempts->max_position(), attempts->max_position());
                            EXPECT_EQ(observed_attempts->expected_tokens(),
                                      attempts->expected_tokens());
                            EXPECT_EQ(observed_attempts->unexpected_tokens(),
                                      attempts->unexpected_tokens());
                        }
                    }
                }
            }
        }
    }
}

// Sees where a run met the nesting depth limit.
class DepthWatch final : public vorn_vm::Observer {
  public:
    // Each run overwrites the flag, so after a parse it tells of the last observed run. The
    // unobserved run that may follow does not touch it.
    void run_ended(const State& state, bool) override {
        limited = state.depth_limit_position().has_value();
    }
    bool limited = false;
};

TEST(Observer, AnObservedRunAtTheDepthLimitLeavesTheResultToAnUnobservedOne) {
    const SettingsGuard settings;
    const Interpreter vm = Interpreter::from_grammar("a = _{ \"[\" ~ a? ~ \"]\" }\n");
    const vorn_vm::Rule a = *vm.find_rule("a");
    // A small budget keeps the limit within reach of the search below, which goes no deeper than
    // 8,192 levels. It is set after the grammar is built, so the front end does not run under it.
    vorn::set_stack_budget(std::size_t{64} << 10);
    const auto nested = [](std::size_t depth) {
        return std::string(depth, '[') + std::string(depth, ']');
    };
    // The deepest input the unobserved parse accepts on this budget.
    std::size_t deepest = 1;
    // Halving steps find the largest accepted depth, given that every smaller depth is accepted
    // too. Were it 5,000, the search would take 4,096 to reach 4,097, refuse 2,048 and 1,024, take
    // 512, and so on until the step of 1 lands on 5,000.
    for (std::size_t step = 4096; step != 0; step /= 2) {
        const std::string input = nested(deepest + step);
        if (vm.parse(a, input)) {
            deepest += step;
        }
    }
    const std::string input = nested(deepest);
    ASSERT_TRUE(vm.parse(a, input));
    // Observing takes more stack per level, so the observed run meets the limit there; the
    // result is still the unobserved parse's.
    DepthWatch watch;
    const vorn_vm::ParseResult observed = vm.parse(a, input, watch);
    // Both must hold together: the observed run gave up at the limit, yet the caller receives a
    // successful parse.
    EXPECT_TRUE(watch.limited);
    EXPECT_TRUE(observed);
    // One level deeper both fail, with the unobserved parse's error.
    const std::string deeper = nested(deepest + 1);
    EXPECT_EQ(outcome(vm.parse(a, deeper, watch)), outcome(vm.parse(a, deeper)));
}

TEST(Observer, AnUnobservedParseAfterAnObservedOneIsNotObserved) {
    const Interpreter vm = Interpreter::from_grammar(list_grammar, Forms::Plain);
    Recorder recorder;
    (void)vm.parse(*vm.find_rule("list"), "1", recorder);
    // The text is copied because the recorder stays alive. If it were still attached, the next
    // parse would clear `events` and fill it with those of `1,2`.
    const std::string seen = recorder.events;
    (void)vm.parse(*vm.find_rule("list"), "1,2");
    EXPECT_EQ(recorder.events, seen);
}

}  // namespace
