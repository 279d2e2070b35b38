// The differential test's harness: deterministic inputs for a grammar (its seeds, their
// truncations, splitmix64 mutations) and the comparison of the grammar interpreter with
// generated parsers of the same grammar (in the plain and in the fast forms) on them, from every
// rule and under error detail and call limits, through renderings of everything an outcome
// shows.

#ifndef VORN_TESTS_VM_DIFFERENTIAL_HARNESS_HPP
#define VORN_TESTS_VM_DIFFERENTIAL_HARNESS_HPP

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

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

/// What one grammar's run needs besides its parsers.
struct Grammar {
    std::string name;
    std::string text;       // the grammar text, as the generator read it
    std::string main_rule;  // run on every input
    std::vector<std::string> seeds;
    std::vector<std::string> pieces;    // grammar-relevant strings, for insertions
    std::size_t inputs = 2000;          // how many distinct inputs to run
    std::size_t all_rules_every = 1;    // every rule on every n-th input (the main rule on all)
    std::size_t call_count_every = 16;  // the limits around the call count on every n-th input
    bool every_rule_on_seeds = true;    // every rule on every seed too (for seeds of many rules)
    std::size_t all_truncations_up_to = 48;  // every truncation of seeds up to this size
    std::size_t truncations = 32;            // and this many of longer ones (and a few more)
    // One in this many mutations that are not valid UTF-8 is kept, the rest are dropped (for
    // seeds of mostly multi-byte characters, which byte edits break most of the time).
    std::size_t invalid_utf8_every = 1;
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

/// One generated parser of a grammar with its rule type erased: the names of its rules in the
/// order of its enumeration, and the rendered outcome of a parse from one of them.
struct Parser {
    std::string label;  // how a failure message names it: "plain forms", "fast forms", ...
    std::vector<std::string> rule_names;
    /// `outcome` of the parse of an input from the rule `rule_names[r]`, under the settings of
    /// the moment.
    std::function<std::string(std::size_t r, std::string_view input)> parse;
};

/// The generated parser whose rules `all_rules` lists and whose `parse` is `parse`.
template <class R, std::size_t N>
Parser parser(std::string label, const std::array<R, N>& all_rules, GeneratedParse<R> parse) {
    Parser out;
    out.label = std::move(label);
    std::vector<R> rules = generated_rules(all_rules);
    for (const R rule : rules) {
        out.rule_names.emplace_back(rule_name(rule));
    }
    out.parse = [rules = std::move(rules), parse](std::size_t r, std::string_view input) {
        return outcome([&] { return parse(rules[r], input); });
    };
    return out;
}

/// A grammar's parsers generated in the plain forms and in the fast forms, `Plain` and `Fast`
/// their classes, in that order.
template <class Plain, class Fast, std::size_t N, std::size_t M>
std::vector<Parser> both_forms(const std::array<typename Plain::rule_type, N>& plain_rules,
                               const std::array<typename Fast::rule_type, M>& fast_rules) {
    std::vector<Parser> out;
    out.push_back(parser("plain forms", plain_rules, &Plain::parse));
    out.push_back(parser("fast forms", fast_rules, &Fast::parse));
    return out;
}

/// The grammar files of the grammar `id` as its generator read them: the list of texts
/// `VORN_GRAMMAR_NamePlain` in `diff_plain::id` (see vorn_differential_parsers in the tests'
/// build file), which holds no inline sources.
#define DIFF_GRAMMAR_TEXT(id, Name) diff_plain::id::VORN_GRAMMAR_##Name##Plain

/// The parsers of the grammar `id` generated in the plain and in the fast forms, the classes
/// `NamePlain` in `diff_plain::id` and `NameFast` in `diff_fast::id`.
#define DIFF_BOTH_FORMS(id, Name)                                                            \
    ::differential_test::both_forms<diff_plain::id::Name##Plain, diff_fast::id::Name##Fast>( \
        diff_plain::id::all_rules(), diff_fast::id::all_rules())

/// Runs `grammar` through the interpreter and each of `parsers` on the same inputs, from the
/// same rules and under the same settings, and fails on every outcome where one of them
/// differs from the interpreter. The first parser also finds the call counts the call limits
/// are set around.
void run_differential(const Grammar& grammar, const std::vector<Parser>& parsers);

// ---- findings -------------------------------------------------------------------------------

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
