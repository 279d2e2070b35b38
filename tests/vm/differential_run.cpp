// The differential test's comparison: one grammar's inputs through the interpreter and each of
// its generated parsers, from every rule and under error detail and call limits.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "differential_harness.hpp"
#include "lower/forms.hpp"
#include "vm/interpreter.hpp"
#include "vorn/detail/fast_run_alone.hpp"

namespace differential_test {

namespace {

// One grammar's run.
class Differential {
  public:
    // Keeps references to the grammar and the parser list, so both must outlive this object.
    Differential(const Grammar& grammar, const std::vector<Parser>& parsers,
                 vorn_lower::Forms forms)
        : grammar_(grammar), parsers_(parsers), forms_(forms), mismatches_(parsers.size(), 0) {}

    // Meant to be called once per object: `pair_rules` appends to the rule tables and the counters
    // are not reset. The tables must be filled before the main rule is looked up, and `main_` must
    // be set before the input loop starts.
    void run() {
        // `pair_rules` takes its rule order from `parsers_[0]` and `around_call_count` searches
        // with that parser, so an empty list has to stop here.
        if (parsers_.empty()) {
            ADD_FAILURE() << grammar_.name << ": no generated parser to compare";
            return;
        }
        // The optional lets the interpreter be built inside the `try` block and still live until
        // `run` returns.
        std::optional<vorn_vm::Interpreter> vm;
        try {
            vm.emplace(vorn_vm::Interpreter::from_grammar(grammar_.text, forms_));
        } catch (const std::exception& e) {
            ADD_FAILURE() << grammar_.name << ": the interpreter rejects the grammar: " << e.what();
            return;
        }
        vm_ = &*vm;
        if (!pair_rules()) {
            return;
        }
        // The search covers only the rules that the interpreter and all parsers share, so a main
        // rule that one parser lacks also ends the run here.
        const auto main = std::find(names_.begin(), names_.end(), grammar_.main_rule);
        if (main == names_.end()) {
            ADD_FAILURE() << grammar_.name << ": no rule " << grammar_.main_rule;
            return;
        }
        main_ = static_cast<std::size_t>(main - names_.begin());

        // The seed comes from the grammar's name alone, not from `forms_`. The call limits below
        // are drawn from the same generator, so adding or reordering a draw changes the limits
        // drawn after it.
        SplitMix64 rng(seed_of(grammar_.name));
        const std::vector<std::string> inputs = make_inputs(grammar_, rng);
        const std::size_t seeds = grammar_.seeds.size() + 1;  // the empty input comes first
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            const std::string& input = inputs[i];
            // Input 0 satisfies the modulo test whatever the period. With `all_rules_every` at 3,
            // inputs 0, 3, 6 and so on run every rule, and the others run just the main one unless
            // the seed clause applies.
            const bool all =
                (i < seeds && grammar_.every_rule_on_seeds) || i % grammar_.all_rules_every == 0;
            for (std::size_t r = 0; r < names_.size(); ++r) {
                if (r == main_ || all) {
                    compare(r, input, Mode{});
                }
            }
            if (i % 3 == 0) {  // error detail: the main rule, and on some inputs every rule
                // The period is a multiple of 3, so the enclosing test never hides one of its
                // inputs: with `all_rules_every` at 3, every rule runs on inputs 0, 18, 36 and so
                // on.
                const bool every = (i < seeds && grammar_.every_rule_on_seeds) ||
                                   i % (6 * grammar_.all_rules_every) == 0;
                for (std::size_t r = 0; r < names_.size(); ++r) {
                    if (r == main_ || every) {
                        compare(r, input, Mode{true, 0});
                    }
                }
            }
            // The ranges start at 1 because a limit of 0 stands for no limit.
            if (i % 4 == 1) {  // a few call limits, small to large, one with error detail
                compare(main_, input, Mode{false, rng.between(1, 8)});
                compare(main_, input, Mode{false, rng.between(9, 64)});
                compare(main_, input, Mode{false, rng.between(65, 2000)});
                compare(main_, input, Mode{true, rng.between(1, 200)});
            }
            // The period is at least 16: `all_rules_every` at 3 gives inputs 2, 18, 34, while 24
            // gives 2, 50, 98.
            if (i % std::max<std::size_t>(16, 2 * grammar_.all_rules_every) == 2) {
                // A small call limit on every rule.
                const std::size_t limit = rng.between(1, 30);
                for (std::size_t r = 0; r < names_.size(); ++r) {
                    compare(r, input, Mode{false, limit});
                }
            }
            // Kept to few inputs because each search parses the input many times over.
            if (i < seeds || i % grammar_.call_count_every == 0) {  // around its own call count
                around_call_count(main_, input);
            }
        }
        std::cout << "[differential] " << grammar_.name << ", interpreter in " << forms_
                  << " forms: " << inputs.size() << " inputs, " << comparisons_
                  << " comparisons with each of";
        for (std::size_t p = 0; p < parsers_.size(); ++p) {
            std::cout << (p == 0 ? " " : ", ") << parsers_[p].label;
        }
        // The three outcomes need not add up to the comparisons: other errors and disagreements
        // are in none of them. The parses include those made while searching for call counts.
        std::cout << " (" << successes_ << " successes, " << call_limit_errors_
                  << " call limit errors, " << utf8_errors_ << " invalid UTF-8), " << parses_
                  << " parses" << std::endl;
        for (std::size_t p = 0; p < parsers_.size(); ++p) {
            if (mismatches_[p] > shown_mismatches) {
                ADD_FAILURE() << grammar_.name << ", " << parsers_[p].label << ": "
                              << mismatches_[p] << " mismatches in all (the first "
                              << shown_mismatches << " shown)";
            }
        }
    }

  private:
    // Pairs each of the interpreter's rules with the rule of the same name of every parser,
    // and checks that all list the same rules in the same order.
    bool pair_rules() {
        std::vector<std::string> vm_names;
        for (const vorn_vm::Rule rule : vm_->rules()) {
            vm_names.emplace_back(vorn_vm::rule_name(rule));
        }
        // A non-fatal check: differing lists fail the test, but the rules they share are still
        // paired and compared.
        for (const Parser& parser : parsers_) {
            EXPECT_EQ(vm_names, parser.rule_names)
                << grammar_.name << ", " << parser.label << ": the rules differ";
        }
        indices_.resize(parsers_.size());
        for (const std::string& name : parsers_[0].rule_names) {
            const std::optional<vorn_vm::Rule> rule = vm_->find_rule(name);
            if (!rule) {
                ADD_FAILURE() << grammar_.name << ": the interpreter has no rule " << name;
                continue;
            }
            bool everywhere = true;
            // Collected apart and stored only once every parser has the rule. A rule missing from
            // one parser thus leaves no partial entry, and `names_`, `vm_rules_` and each
            // `indices_[p]` stay the same length.
            std::vector<std::size_t> found;
            for (const Parser& parser : parsers_) {
                const auto at = std::find(parser.rule_names.begin(), parser.rule_names.end(), name);
                if (at == parser.rule_names.end()) {
                    ADD_FAILURE() << grammar_.name << ", " << parser.label << ": no rule " << name;
                    everywhere = false;
                    break;
                }
                found.push_back(static_cast<std::size_t>(at - parser.rule_names.begin()));
            }
            if (!everywhere) {
                continue;
            }
            names_.push_back(name);
            vm_rules_.push_back(*rule);
            for (std::size_t p = 0; p < parsers_.size(); ++p) {
                indices_[p].push_back(found[p]);
            }
        }
        return !names_.empty();
    }

    // Parser `p`'s outcome under `mode`.
    std::string generated(std::size_t p, std::size_t r, std::string_view input, Mode mode) {
        // `r` is a position in `names_`, which `indices_` turns into the parser's own index. The
        // settings are process-wide, so the guard is declared before they are changed, and it is
        // destroyed only after the returned string has been made.
        ++parses_;
        const SettingsGuard guard;
        vorn::set_error_detail(mode.detail);
        vorn::set_call_limit(mode.call_limit);
        return parsers_[p].parse(indices_[p][r], input);
    }

    // The interpreter's outcome under `mode`.
    std::string interpreted(std::size_t r, std::string_view input, Mode mode) {
        ++parses_;
        const SettingsGuard guard;
        vorn::set_error_detail(mode.detail);
        vorn::set_call_limit(mode.call_limit);
        return outcome([&] { return vm_->parse(vm_rules_[r], input); });
    }

    // Each parser's fast run on its own (Note [the fast run alone]) must succeed exactly
    // where the interpreter, whose outcome is `from_vm`, did, with its pairs: a fast run
    // that fails wrongly would otherwise be hidden by the exact run after it. Outcomes at the
    // nesting depth limit are compared with nothing, as the fuzz targets do: the two runs
    // spend different amounts of stack per nested call.
    void compare_fast_runs_alone(std::size_t r, std::string_view input,
                                 const std::string& from_vm) {
        if (from_vm.find("nesting depth limit") != std::string::npos) {
            return;
        }
        const bool vm_succeeded = from_vm.compare(0, 6, "pairs ") == 0;
        vorn::detail::set_fast_run_alone(true);
        for (std::size_t p = 0; p < parsers_.size(); ++p) {
            const std::string alone = generated(p, r, input, Mode{});
            const bool at_depth_limit = alone.find("nesting depth limit") != std::string::npos;
            const bool succeeded = alone.compare(0, 6, "pairs ") == 0;
            if (at_depth_limit || (vm_succeeded ? alone == from_vm : !succeeded)) {
                continue;
            }
            if (++mismatches_[p] <= shown_mismatches) {
                ADD_FAILURE() << grammar_.name << ": fast run alone, rule " << names_[r]
                              << ", input " << escaped(input) << " (" << input.size()
                              << " bytes)\n--- interpreter:\n"
                              << printable(shortened(from_vm)) << "\n--- generated parser ("
                              << parsers_[p].label << "), its fast run alone:\n"
                              << printable(shortened(alone));
            }
        }
        vorn::detail::set_fast_run_alone(false);
    }

    void compare(std::size_t r, std::string_view input, Mode mode) {
        ++comparisons_;
        const std::string from_vm = interpreted(r, input, mode);
        bool agreed = true;
        for (std::size_t p = 0; p < parsers_.size(); ++p) {
            const std::string from_generated = generated(p, r, input, mode);
            if (from_vm == from_generated) {
                continue;
            }
            agreed = false;
            if (++mismatches_[p] <= shown_mismatches) {
                ADD_FAILURE() << grammar_.name << ": interpreter in " << forms_ << " forms, rule "
                              << names_[r] << ", " << describe(mode) << ", input " << escaped(input)
                              << " (" << input.size() << " bytes)\n--- interpreter:\n"
                              << printable(shortened(from_vm)) << "\n--- generated parser ("
                              << parsers_[p].label << "):\n"
                              << printable(shortened(from_generated));
            }
        }
        if (!agreed) {
            return;
        }
        if (!mode.detail && mode.call_limit == 0) {
            compare_fast_runs_alone(r, input, from_vm);
        }
        if (from_vm.compare(0, 6, "pairs ") == 0) {
            ++successes_;
        } else if (from_vm.find("= call limit reached") != std::string::npos) {
            ++call_limit_errors_;
        } else if (from_vm.find("= input is not valid UTF-8") != std::string::npos) {
            ++utf8_errors_;
        }
    }

    // Finds the smallest call limit under which the first parser ends as it does without one
    // (its count of counted calls, as far as the outcome shows it), and compares every parser
    // with the interpreter just below, at and just above it: any difference in what they count
    // shows here.
    void around_call_count(std::size_t r, std::string_view input) {
        // Doubling finds a range and bisection narrows it. If 5 is the smallest limit that
        // suffices, `high` goes 1, 2, 4, 8, then `low` is 4, and the middles 6 and 5 both match,
        // leaving `high` at 5. Limits 4, 5 and 6 are then compared.
        const std::string unlimited = generated(0, r, input, Mode{});
        std::size_t high = 1;
        // The bound ends the doubling at 16777216 even if no limit tried gives the unlimited
        // outcome.
        while (high < (std::size_t{1} << 24) &&
               generated(0, r, input, Mode{false, high}) != unlimited) {
            high *= 2;
        }
        std::size_t low = high / 2;  // ends differently under `low` (or is 0)
        while (high - low > 1) {
            // The gap is at least 2 here, so `middle` lies strictly between the two and each step
            // shrinks the range. The conditional selects which variable is assigned.
            const std::size_t middle = low + (high - low) / 2;
            (generated(0, r, input, Mode{false, middle}) == unlimited ? high : low) = middle;
        }
        for (const std::size_t limit : {high - 1, high, high + 1}) {
            // When `high` is 1, the limit below it is 0, which would mean no limit at all.
            if (limit > 0) {
                compare(r, input, Mode{false, limit});
            }
        }
        if (high > 1) {
            compare(r, input, Mode{true, high - 1});
        }
    }

    const Grammar& grammar_;
    const std::vector<Parser>& parsers_;
    // Points at a local of `run`, so it is valid only while `run` is executing.
    const vorn_vm::Interpreter* vm_ = nullptr;
    vorn_lower::Forms forms_;
    // `names_`, `vm_rules_` and each `indices_[p]` are parallel: one `r` selects the same rule in
    // all of them.
    std::vector<std::string> names_;  // the rules all have, in the first parser's order
    std::vector<vorn_vm::Rule> vm_rules_;
    std::vector<std::vector<std::size_t>> indices_;  // per parser, its index of each rule
    // A position in `names_`, not in any parser's own rule list.
    std::size_t main_ = 0;
    std::size_t comparisons_ = 0;
    std::size_t parses_ = 0;
    std::vector<std::size_t> mismatches_;  // per parser
    std::size_t successes_ = 0;            // agreeing comparisons by outcome
    std::size_t call_limit_errors_ = 0;
    std::size_t utf8_errors_ = 0;
};

}  // namespace

// Each form gets a new object, so tables and counters start empty, and an early return for one
// form does not keep the other from running.
void run_differential(const Grammar& grammar, const std::vector<Parser>& parsers) {
    for (const vorn_lower::Forms forms : {vorn_lower::Forms::Fast, vorn_lower::Forms::Plain}) {
        Differential(grammar, parsers, forms).run();
    }
}

}  // namespace differential_test
