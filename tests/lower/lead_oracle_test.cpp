// The leads against the runtime: every rule of the test grammars, interpreted on the runtime's
// parser state with error detail off, from the start of many inputs and in each atomicity.
// Where the rule succeeds, the first symbol must be in its start (of the empty or the
// consuming kind as it consumed); where its success is certain, it must succeed; where its failure
// is known, it must fail and leave exactly the predicted rule attempts; where it passes known, it
// must succeed without consuming and leave the predicted attempts.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "lead_test_support.hpp"
#include "meta/builtins.hpp"
#include "vm/interpreter.hpp"
#include "vorn/settings.hpp"

namespace {

using lead_test::AnalysedGrammar;
using vorn::Atomicity;
using vorn_lower::end_symbol;
using vorn_lower::Lead;
using vorn_meta::optimizer::OptimizedExpr;
using Names = std::vector<std::string>;

// Turns error detail off and the call limit off for the test, and back as they were after.
class PlainSettings {
  public:
    PlainSettings() : detail_(vorn::error_detail()), limit_(vorn::call_limit()) {
        vorn::set_error_detail(false);
        vorn::set_call_limit(0);
    }
    ~PlainSettings() {
        vorn::set_error_detail(detail_);
        vorn::set_call_limit(limit_);
    }
    PlainSettings(const PlainSettings&) = delete;
    PlainSettings& operator=(const PlainSettings&) = delete;

  private:
    bool detail_;
    std::size_t limit_;
};

// splitmix64: the same inputs on every platform.
class Random {
  public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::size_t below(std::size_t n) {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return static_cast<std::size_t>((z ^ (z >> 31)) % n);
    }

  private:
    std::uint64_t state_;
};

// The texts a grammar's terminals match, and bytes of every kind besides.
std::vector<std::string> pieces_of(const AnalysedGrammar& grammar) {
    std::set<std::string> pieces = {" ",        "\t",
                                    "\n",       "\r",
                                    "#",        "/*",
                                    "*/",       "x",
                                    "0",        "\xC3\xA9",
                                    "\xCE\xB1", "\xE2\x82\xAC",
                                    "\xFF",     std::string(1, '\0')};
    for (const auto& rule : grammar.checked.rules) {
        for (const OptimizedExpr& node : rule.expr.iter_top_down()) {
            if (const auto* literal = node.get_if<OptimizedExpr::Literal>()) {
                pieces.insert(literal->value);
            } else if (const auto* insensitive = node.get_if<OptimizedExpr::InsensitiveLiteral>()) {
                std::string upper = insensitive->value;
                for (char& c : upper) {
                    c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
                }
                pieces.insert(insensitive->value);
                pieces.insert(upper);
            } else if (const auto* range = node.get_if<OptimizedExpr::CharRange>()) {
                pieces.insert(range->start);
                pieces.insert(range->end);
            }
        }
    }
    pieces.erase("");
    return {pieces.begin(), pieces.end()};
}

// Every suffix of the samples, every byte before a sample, then random runs of the grammar's
// pieces.
std::vector<std::string> inputs_of(const AnalysedGrammar& grammar,
                                   const std::vector<std::string>& samples) {
    std::set<std::string> inputs = {""};
    for (const std::string& sample : samples) {
        for (std::size_t i = 0; i < sample.size(); ++i) {
            inputs.insert(sample.substr(i));
        }
    }
    // Every byte first, alone and before the start of a sample.
    const std::string rest = samples.empty() ? "" : samples.front().substr(0, 16);
    for (int byte = 0; byte < 256; ++byte) {
        inputs.insert(std::string(1, static_cast<char>(byte)));
        inputs.insert(static_cast<char>(byte) + rest);
    }
    const std::vector<std::string> pieces = pieces_of(grammar);
    Random random(pieces.size());
    for (int n = 0; n < 600; ++n) {
        std::string input;
        const std::size_t count = 1 + random.below(6);
        for (std::size_t k = 0; k < count; ++k) {
            input += pieces[random.below(pieces.size())];
        }
        inputs.insert(input);
    }
    return {inputs.begin(), inputs.end()};
}

std::string shown(const Names& names) {
    std::string text = "[";
    for (const std::string& name : names) {
        text += (text.size() > 1 ? ", " : "") + name;
    }
    return text + "]";
}

// The rule attempts `state` recorded at the start of the input.
Names attempts_at_start(const vorn_vm::State& state) {
    Names names;
    if (state.attempt_pos() == 0) {
        for (const vorn_vm::Rule rule : state.pos_attempts()) {
            names.emplace_back(vorn_vm::rule_name(rule));
        }
    }
    return names;
}

struct OracleCase {
    const char* name;
    std::string grammar;
    std::vector<std::string> samples;
};

// Counts of the claims an oracle run checked, so that a run that checks nothing shows.
struct Checked {
    std::size_t successes = 0;
    std::size_t known_failures = 0;
    std::size_t known_passes = 0;
};

Checked check_against_runtime(const OracleCase& test) {
    SCOPED_TRACE(test.name);
    const PlainSettings settings;
    const AnalysedGrammar grammar(test.grammar);
    const vorn_vm::Interpreter vm(grammar.checked.rules, grammar.checked.used_builtins);
    Checked checked;
    for (const std::string& input : inputs_of(grammar, test.samples)) {
        const int symbol = input.empty() ? end_symbol : static_cast<unsigned char>(input[0]);
        for (const vorn_vm::Rule rule : vm.rules()) {
            const std::string name(vorn_vm::rule_name(rule));
            const Lead& lead = grammar.analysis.rule_lead(name);
            for (const Atomicity atomicity :
                 {Atomicity::NonAtomic, Atomicity::CompoundAtomic, Atomicity::Atomic}) {
                vorn_vm::State state(input);
                const bool ok = state.atomic(
                    atomicity, [&](vorn_vm::State& inner) { return vm.run(rule, inner); });
                const bool consumed = state.position().pos() > 0;
                const Names recorded = attempts_at_start(state);
                const bool atomic = atomicity == Atomicity::Atomic;
                const std::string where = name + " on \"" + input + "\" in atomicity " +
                                          std::to_string(static_cast<int>(atomicity));
                if (ok) {
                    ++checked.successes;
                    EXPECT_TRUE(lead.may_start.contains(symbol)) << where;
                    EXPECT_TRUE((consumed ? lead.consume_start : lead.empty_start).contains(symbol))
                        << where;
                }
                if (lead.succeeds_known.contains(symbol)) {
                    EXPECT_TRUE(ok) << where;
                }
                if (lead.fails_known.contains(symbol)) {
                    ++checked.known_failures;
                    const Names& predicted = atomic ? lead.if_atomic : lead.if_non_atomic;
                    EXPECT_TRUE(!ok && !consumed) << where;
                    // Nothing recorded past the start either.
                    EXPECT_EQ(state.attempt_pos(), 0U) << where;
                    EXPECT_EQ(shown(recorded), shown(predicted)) << where;
                    EXPECT_TRUE(state.neg_attempts().empty()) << where;
                }
                if (lead.passes_known.contains(symbol)) {
                    ++checked.known_passes;
                    const Names& predicted =
                        atomic ? lead.passes_if_atomic : lead.passes_if_non_atomic;
                    EXPECT_TRUE(ok && !consumed) << where;
                    EXPECT_EQ(state.attempt_pos(), 0U) << where;
                    EXPECT_EQ(shown(recorded), shown(predicted)) << where;
                    EXPECT_TRUE(state.neg_attempts().empty()) << where;
                }
            }
        }
    }
    return checked;
}

TEST(LeadOracle, TestGrammarsAgreeWithTheRuntime) {
    using lead_test::read_source;
    const OracleCase cases[] = {
        {"shapes", lead_test::shapes_grammar, {"ab", "ax", "if", "IF", "0", "q", "pz", "\r\n"}},
        {"skip", lead_test::skip_grammar, {"a", " a", "# c\na", "-1", "- 1", "-#\n 1", "aaa"}},
        {"json",
         read_source("examples/json/json.vorn"),
         {read_source("examples/json/sample.json"), "[1, -2.5e3, true, null, {\"a\": []}]",
          "\"\\u00e9\\n\""}},
        {"calculator",
         read_source("examples/calculator/calculator.vorn"),
         {"-(1 + 2.5) * 3! ^ 2 / 4 - -5"}},
        {"raw_strings",
         read_source("examples/raw_strings/raw_strings.vorn"),
         {"r\"a\" r#\"b\"c\"# r##\"\"##"}},
        {"features",
         read_source("tests/grammars/features.vorn"),
         {"r##\"x\"##", "ab", "abc", "y", "SELECT from", "x1", "αβ",
          "\"\\\t\xF0\x9F\x98\x80"
          "A!"}},
        {"rule_types",
         read_source("tests/grammars/rule_types.vorn"),
         {"a x", "s x", "tx", "c x", "n x", "[n x]", "x x x x !", "xx"}},
        {"ws_and_comment", read_source("tests/grammars/ws_and_comment.vorn"), {"a /* c */ b"}},
        {"comment_only", read_source("tests/grammars/comment_only.vorn"), {"a#c\nb"}},
        {"nesting", read_source("tests/grammars/nesting.vorn"), {"[[[]]]"}},
        // A skip rule that records itself when it fails, a stack and a rule of each type
        // around optional first terms.
        {"recording_skip",
         "WHITESPACE = { \" \" }\n"
         "opt_first = { \"-\"? ~ \"1\" }\n"
         "opt_atomic = @{ \"-\"? ~ inner }\n"
         "inner = !{ \"1\" | \"2\" }\n"
         "many_first = { inner* ~ \"x\" }\n"
         "pushed = { PUSH(\"a\" | \"b\") ~ POP }\n"
         "peeked = { PEEK ~ \"z\" | \"y\" }\n"
         "skip_until = { (!\"]\" ~ ANY)* ~ \"]\" }\n",
         {"-1", "- 1", "12x", "1 2 x", "aa", "b b", "y", "z", "ab]"}},
    };
    for (const OracleCase& test : cases) {
        const Checked checked = check_against_runtime(test);
        EXPECT_GT(checked.successes, 0U) << test.name;
        EXPECT_GT(checked.known_failures, 0U) << test.name;
    }
}

// Every built-in of the table, each in a silent rule of its own, so that its rule's lead is the
// built-in's own, read off its lowered nodes: on every byte, line breaks and characters of
// several bytes, after a push so that the stack built-ins see a stack.
TEST(LeadOracle, BuiltinsAgreeWithTheRuntime) {
    std::string grammar;
    for (std::size_t i = 0; i < vorn_meta::builtin_count; ++i) {
        const std::string name(vorn_meta::builtin_name(i));
        grammar += "alone_" + name + " = _{ " + name + " }\n";
        grammar += "pushed_" + name + " = _{ PUSH(\"1\") ~ " + name + " }\n";
    }
    const Checked checked = check_against_runtime(
        {"builtins", grammar, {"a1\r\n", "\xC3\xA9\n", "\xE4\xB8\xAD\r", "\xF0\x9F\x98\x80"}});
    EXPECT_GT(checked.successes, 0U);
    EXPECT_GT(checked.known_failures, 0U);
}

}  // namespace
