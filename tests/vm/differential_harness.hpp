// The differential test's harness: deterministic inputs for a grammar (its seeds, their
// truncations, splitmix64 mutations) and the comparison of the grammar interpreter, in each of
// its forms, with a generated parser of the same grammar on them, from every rule and under
// error detail and call limits, through renderings of everything an outcome shows.

#ifndef VORN_TESTS_VM_DIFFERENTIAL_HARNESS_HPP
#define VORN_TESTS_VM_DIFFERENTIAL_HARNESS_HPP

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "lower/forms.hpp"
#include "vm/interpreter.hpp"
#include "vorn/settings.hpp"

namespace differential_test {

using namespace std::string_literals;

// ---- deterministic randomness -----------------------------------------------------------------

/// splitmix64: the same sequence on every platform and standard library.
class SplitMix64 {
  public:
    explicit SplitMix64(std::uint64_t seed) : state_(seed) {}

    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

    // A number in [0, n); 0 for n == 0. (The modulo bias does not matter here.)
    std::size_t below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(next() % n); }

    // A number in [low, high].
    std::size_t between(std::size_t low, std::size_t high) { return low + below(high - low + 1); }

  private:
    std::uint64_t state_;
};

// ---- process-wide settings ---------------------------------------------------------------------

/// Restores the three process-wide settings (call limit, error detail, stack budget) as they
/// were when it was made.
class SettingsGuard {
  public:
    SettingsGuard()
        : call_limit_(vorn::call_limit()),
          error_detail_(vorn::error_detail()),
          stack_budget_(vorn::stack_budget()) {}
    ~SettingsGuard() {
        vorn::set_call_limit(call_limit_);
        vorn::set_error_detail(error_detail_);
        vorn::set_stack_budget(stack_budget_);
    }
    SettingsGuard(const SettingsGuard&) = delete;
    SettingsGuard& operator=(const SettingsGuard&) = delete;

  private:
    std::size_t call_limit_;
    bool error_detail_;
    std::size_t stack_budget_;
};

/// The settings one comparison runs under.
struct Mode {
    bool detail = false;         // error detail on
    std::size_t call_limit = 0;  // 0: none
};

/// The settings as a failure message names them.
std::string describe(Mode mode);

// ---- rendering -------------------------------------------------------------------------------

/// The input between double quotes, escaped as the runtime's messages quote text.
std::string escaped(std::string_view input);

/// An outcome as a failure message shows it: control characters other than line feeds and tabs
/// escaped (as the runtime's messages escape them), so that a NUL or a carriage return in an
/// error's source line cannot garble it.
std::string printable(std::string_view text);

/// At most the first 1,500 bytes of an outcome, for a failure message.
std::string shortened(const std::string& text);

/// A terminal, every field shown, texts escaped: `"text"`, `^"text"`, `U+0061..U+007A` or
/// `BUILTIN`.
std::string render_token(const vorn::ParsingToken& token);

/// The detailed record, rules named by their grammar's `rule_name` (found by argument-dependent
/// lookup, for interpreted and generated rules alike).
template <class R>
std::string render_attempts(const vorn::ParseAttempts<R>& attempts) {
    std::ostringstream out;
    out << "attempts: tracking " << (attempts.tracking_enabled() ? "on" : "off")
        << ", max position " << attempts.max_position() << "\n  expected tokens:";
    // Tokens the implicit skip tried are marked with `~`.
    for (std::size_t i = 0; i < attempts.expected_tokens().size(); ++i) {
        out << ' ' << (attempts.expected_in_skip()[i] ? "~" : "")
            << render_token(attempts.expected_tokens()[i]);
    }
    out << "\n  unexpected tokens:";
    for (std::size_t i = 0; i < attempts.unexpected_tokens().size(); ++i) {
        out << ' ' << (attempts.unexpected_in_skip()[i] ? "~" : "")
            << render_token(attempts.unexpected_tokens()[i]);
    }
    out << "\n  rules without tokens:";
    for (const R rule : attempts.rules_without_tokens()) {
        out << ' ' << rule_name(rule);
    }
    out << "\n  call stacks:";
    for (const vorn::RulesCallStack<R>& stack : attempts.call_stacks()) {
        out << " [";
        if (stack.innermost.is_token()) {
            out << "token";
        } else {
            out << rule_name(*stack.innermost.attempted_rule);
        }
        if (stack.parent) {
            out << " in " << rule_name(*stack.parent);
        }
        out << ']';
    }
    return out.str();
}

/// Everything a parse's outcome shows: the pairs' alternate form, or the error's location,
/// rendering and (when it has one) detailed record.
template <class R>
std::string render(const vorn::Result<vorn::iterators::Pairs<R>, vorn::error::Error<R>>& result) {
    if (result) {
        return "pairs " + result->to_alternate_string();
    }
    const vorn::error::Error<R>& error = result.error();
    std::string out = "error at " + std::to_string(error.location().start) + ".." +
                      std::to_string(error.location().end) + "\n" + error.format();
    if (error.parse_attempts()) {
        out += "\n" + render_attempts(*error.parse_attempts());
    } else {
        out += "\nno attempts recorded";
    }
    return out;
}

/// `render(parse())`, or the exception it threw.
template <class F>
std::string outcome(F&& parse) {
    try {
        return render(parse());
    } catch (const std::exception& e) {
        return "exception: "s + e.what();
    }
}

// ---- grammars and inputs -----------------------------------------------------------------

/// The grammar files' texts joined with no separator, then the inline sources: the text the
/// generator read.
template <std::size_t N>
std::string joined(const std::array<std::string_view, N>& files,
                   std::string_view inline_text = {}) {
    std::string text;
    for (const std::string_view file : files) {
        text += file;
    }
    text += inline_text;
    return text;
}

/// The file at `relative` in the source tree; a test failure and the empty text when it
/// cannot be read.
std::string read_source(const std::string& relative);

/// The generated parser's rules in the order of its enumeration: `EOI` first when the grammar
/// calls it (the enumeration's first value is then `EOI`, and `all_rules()` starts at 1), then
/// `all_rules()`.
template <class R, std::size_t N>
std::vector<R> generated_rules(const std::array<R, N>& all) {
    using U = std::underlying_type_t<R>;
    std::vector<R> rules;
    rules.reserve(N + 1);
    if (N > 0 && static_cast<U>(all[0]) != 0) {
        rules.push_back(static_cast<R>(0));
    }
    for (const R rule : all) {
        rules.push_back(rule);
    }
    return rules;
}

/// `piece` `times` times.
std::string repeated(std::string_view piece, std::size_t times);

/// `open` n times, `middle`, `close` n times.
std::string nested(std::string_view open, std::string_view middle, std::string_view close,
                   std::size_t n);

/// How deep the deep seeds nest. The interpreter reaches the nesting depth limit several times
/// sooner than the generated parser (see the finding at the end): at -O0 under the sanitizers,
/// on an 8 MiB stack, it takes some 230 levels of JSON objects and 266 of parenthesized meta
/// expressions. The seeds stay below that, so that they test what both parsers make of deep
/// input rather than where each runs out of stack.
constexpr std::size_t deep = 200;

/// What one grammar's run needs besides its parser.
struct Grammar {
    std::string name;
    std::string text;       // the grammar text, as the generator read it
    std::string main_rule;  // run on every input
    std::vector<std::string> seeds;
    std::vector<std::string> pieces;    // grammar-relevant strings, for insertions
    std::size_t inputs = 1000;          // how many distinct inputs to run
    std::size_t all_rules_every = 1;    // every rule on every n-th input (the main rule on all)
    std::size_t call_count_every = 16;  // the limits around the call count on every n-th input
    bool every_rule_on_seeds = true;    // every rule on every seed too (for seeds of many rules)
    std::size_t all_truncations_up_to = 48;  // every truncation of seeds up to this size
    std::size_t truncations = 32;            // and this many of longer ones (and a few more)
};

/// The inputs of one grammar, distinct and in a fixed order: the empty input, the seeds, their
/// truncations (every one for short seeds, some for long ones), then mutations of the seeds and
/// of earlier inputs until there are `g.inputs`.
std::vector<std::string> make_inputs(const Grammar& g, SplitMix64& rng);

// ---- the comparison ------------------------------------------------------------------------

/// How many mismatches of one grammar are shown; the rest are counted.
constexpr std::size_t shown_mismatches = 5;

/// A generated parser's `parse`: the pairs of an input from a rule, or the error.
template <class R>
using GeneratedParse =
    vorn::Result<vorn::iterators::Pairs<R>, vorn::error::Error<R>> (*)(R, std::string_view);

/// FNV-1a: a per-grammar seed that is the same everywhere (unlike `std::hash`).
std::uint64_t seed_of(std::string_view name);

/// Runs one grammar through the interpreter, in `forms`, and its generated parser.
template <class R>
class Differential {
  public:
    Differential(const Grammar& grammar, std::vector<R> generated, GeneratedParse<R> parse,
                 vorn_lower::Forms forms)
        : grammar_(grammar), generated_(std::move(generated)), parse_(parse), forms_(forms) {}

    void run() {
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
        const auto main = std::find(names_.begin(), names_.end(), grammar_.main_rule);
        ASSERT_NE(main, names_.end()) << grammar_.name << ": no rule " << grammar_.main_rule;
        main_ = static_cast<std::size_t>(main - names_.begin());

        SplitMix64 rng(seed_of(grammar_.name));
        const std::vector<std::string> inputs = make_inputs(grammar_, rng);
        const std::size_t seeds = grammar_.seeds.size() + 1;  // the empty input comes first
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            const std::string& input = inputs[i];
            const bool all =
                (i < seeds && grammar_.every_rule_on_seeds) || i % grammar_.all_rules_every == 0;
            for (std::size_t r = 0; r < names_.size(); ++r) {
                if (r == main_ || all) {
                    compare(r, input, Mode{});
                }
            }
            if (i % 3 == 0) {  // error detail: the main rule, and on some inputs every rule
                const bool every = (i < seeds && grammar_.every_rule_on_seeds) ||
                                   i % (6 * grammar_.all_rules_every) == 0;
                for (std::size_t r = 0; r < names_.size(); ++r) {
                    if (r == main_ || every) {
                        compare(r, input, Mode{true, 0});
                    }
                }
            }
            if (i % 4 == 1) {  // a few call limits, small to large, one with error detail
                compare(main_, input, Mode{false, rng.between(1, 8)});
                compare(main_, input, Mode{false, rng.between(9, 64)});
                compare(main_, input, Mode{false, rng.between(65, 2000)});
                compare(main_, input, Mode{true, rng.between(1, 200)});
            }
            if (i % std::max<std::size_t>(16, 2 * grammar_.all_rules_every) == 2) {
                // A small call limit on every rule.
                const std::size_t limit = rng.between(1, 30);
                for (std::size_t r = 0; r < names_.size(); ++r) {
                    compare(r, input, Mode{false, limit});
                }
            }
            if (i < seeds || i % grammar_.call_count_every == 0) {  // around its own call count
                around_call_count(main_, input);
            }
        }
        std::cout << "[differential] " << grammar_.name << ", interpreter in " << forms_
                  << " forms: " << inputs.size() << " inputs, " << comparisons_ << " comparisons ("
                  << successes_ << " successes, " << call_limit_errors_ << " call limit errors, "
                  << utf8_errors_ << " invalid UTF-8), " << parses_ << " parses" << std::endl;
        if (mismatches_ > shown_mismatches) {
            ADD_FAILURE() << grammar_.name << " (" << forms_ << "): " << mismatches_
                          << " mismatches in all (the first " << shown_mismatches << " shown)";
        }
    }

  private:
    // Pairs each generated rule with the interpreter's rule of the same name, and checks that
    // both list the same rules in the same order.
    bool pair_rules() {
        std::vector<std::string> vm_names;
        for (const vorn_vm::Rule rule : vm_->rules()) {
            vm_names.emplace_back(vorn_vm::rule_name(rule));
        }
        std::vector<std::string> generated_names;
        for (const R rule : generated_) {
            generated_names.emplace_back(rule_name(rule));
        }
        EXPECT_EQ(vm_names, generated_names) << grammar_.name << ": the rules differ";
        for (std::size_t i = 0; i < generated_.size(); ++i) {
            const std::optional<vorn_vm::Rule> rule = vm_->find_rule(generated_names[i]);
            if (!rule) {
                ADD_FAILURE() << grammar_.name << ": the interpreter has no rule "
                              << generated_names[i];
                continue;
            }
            names_.push_back(generated_names[i]);
            vm_rules_.push_back(*rule);
            gen_rules_.push_back(generated_[i]);
        }
        return !names_.empty();
    }

    // The generated parser's outcome under `mode`.
    std::string generated(std::size_t r, std::string_view input, Mode mode) {
        ++parses_;
        const SettingsGuard guard;
        vorn::set_error_detail(mode.detail);
        vorn::set_call_limit(mode.call_limit);
        return outcome([&] { return parse_(gen_rules_[r], input); });
    }

    // The interpreter's outcome under `mode`.
    std::string interpreted(std::size_t r, std::string_view input, Mode mode) {
        ++parses_;
        const SettingsGuard guard;
        vorn::set_error_detail(mode.detail);
        vorn::set_call_limit(mode.call_limit);
        return outcome([&] { return vm_->parse(vm_rules_[r], input); });
    }

    void compare(std::size_t r, std::string_view input, Mode mode) {
        ++comparisons_;
        const std::string from_generated = generated(r, input, mode);
        const std::string from_vm = interpreted(r, input, mode);
        if (from_vm == from_generated) {
            if (from_vm.compare(0, 6, "pairs ") == 0) {
                ++successes_;
            } else if (from_vm.find("= call limit reached") != std::string::npos) {
                ++call_limit_errors_;
            } else if (from_vm.find("= input is not valid UTF-8") != std::string::npos) {
                ++utf8_errors_;
            }
            return;
        }
        if (++mismatches_ <= shown_mismatches) {
            ADD_FAILURE() << grammar_.name << ": interpreter in " << forms_ << " forms, rule "
                          << names_[r] << ", " << describe(mode) << ", input " << escaped(input)
                          << " (" << input.size() << " bytes)\n--- interpreter:\n"
                          << printable(shortened(from_vm)) << "\n--- generated parser:\n"
                          << printable(shortened(from_generated));
        }
    }

    // Finds the smallest call limit under which the generated parser ends as it does without
    // one (its count of counted calls, as far as the outcome shows it), and compares both
    // parsers just below, at and just above it: any difference in what they count shows here.
    void around_call_count(std::size_t r, std::string_view input) {
        const std::string unlimited = generated(r, input, Mode{});
        std::size_t high = 1;
        while (high < (std::size_t{1} << 24) &&
               generated(r, input, Mode{false, high}) != unlimited) {
            high *= 2;
        }
        std::size_t low = high / 2;  // ends differently under `low` (or is 0)
        while (high - low > 1) {
            const std::size_t middle = low + (high - low) / 2;
            (generated(r, input, Mode{false, middle}) == unlimited ? high : low) = middle;
        }
        for (const std::size_t limit : {high - 1, high, high + 1}) {
            if (limit > 0) {
                compare(r, input, Mode{false, limit});
            }
        }
        if (high > 1) {
            compare(r, input, Mode{true, high - 1});
        }
    }

    const Grammar& grammar_;
    std::vector<R> generated_;
    GeneratedParse<R> parse_;
    vorn_lower::Forms forms_;
    const vorn_vm::Interpreter* vm_ = nullptr;
    std::vector<std::string> names_;  // the rules both have, in the generated order
    std::vector<vorn_vm::Rule> vm_rules_;
    std::vector<R> gen_rules_;
    std::size_t main_ = 0;
    std::size_t comparisons_ = 0;
    std::size_t parses_ = 0;
    std::size_t mismatches_ = 0;
    std::size_t successes_ = 0;  // agreeing comparisons by outcome
    std::size_t call_limit_errors_ = 0;
    std::size_t utf8_errors_ = 0;
};

/// Runs `grammar` through the interpreter, in each of its forms, and the generated parser whose
/// rules `all_rules` lists and whose `parse` is `parse`.
template <class R, std::size_t N>
void run_differential(const Grammar& grammar, const std::array<R, N>& all_rules,
                      GeneratedParse<R> parse) {
    for (const vorn_lower::Forms forms : {vorn_lower::Forms::Fast, vorn_lower::Forms::Plain}) {
        Differential<R>(grammar, generated_rules(all_rules), parse, forms).run();
    }
}

// ---- findings -------------------------------------------------------------------------------

/// The interpreter's and the generated parser's outcomes for one input from the rule `rule`
/// under `mode`.
template <class R, std::size_t N>
std::pair<std::string, std::string> both_outcomes(const std::string& grammar,
                                                  const std::array<R, N>& all_rules,
                                                  GeneratedParse<R> parse, std::string_view rule,
                                                  std::string_view input, Mode mode) {
    const vorn_vm::Interpreter vm = vorn_vm::Interpreter::from_grammar(grammar);
    const std::vector<R> rules = generated_rules(all_rules);
    const auto generated_rule =
        std::find_if(rules.begin(), rules.end(), [rule](R r) { return rule_name(r) == rule; });
    const SettingsGuard guard;
    vorn::set_error_detail(mode.detail);
    vorn::set_call_limit(mode.call_limit);
    return {outcome([&] { return vm.parse(*vm.find_rule(rule), input); }),
            outcome([&] { return parse(*generated_rule, input); })};
}

/// The deepest nesting of `open`/`close` around `middle`, up to 2^17 levels, that `parses`
/// accepts (assuming that deeper fails once shallower does).
template <class F>
std::size_t deepest(std::string_view open, std::string_view middle, std::string_view close,
                    F&& parses) {
    std::size_t good = 0;
    std::size_t bad = 1;
    while (bad <= (std::size_t{1} << 17) && parses(nested(open, middle, close, bad))) {
        good = bad;
        bad *= 2;
    }
    while (bad - good > 1) {
        const std::size_t middle_depth = good + (bad - good) / 2;
        (parses(nested(open, middle, close, middle_depth)) ? good : bad) = middle_depth;
    }
    return good;
}

}  // namespace differential_test

#endif  // VORN_TESTS_VM_DIFFERENTIAL_HARNESS_HPP
