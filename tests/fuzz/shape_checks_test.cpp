// The shapes of the pairs of random grammars against their parses: for grammars of many seeds
// (every construct of the language, tags among them), every pair of the parse of sentences of
// each rule fits the shape the analysis gives its rule, as the grammar fuzzer checks.

#include "shape_checks.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "base/failure.hpp"
#include "byte_source.hpp"
#include "fuzz_settings.hpp"
#include "lower/pair_shape.hpp"
#include "meta/front_end.hpp"
#include "random_grammar.hpp"
#include "sentence.hpp"
#include "vm/interpreter.hpp"

namespace {

TEST(ShapeChecks, ParsesOfRandomGrammarsFitTheirShapes) {
    // Grammars that backtrack a lot end at the fuzzers' call limit.
    const vorn_fuzz::Settings settings(vorn_fuzz::fuzz_call_limit);
    std::size_t parsed = 0;
    for (std::uint64_t seed = 1; seed <= 4000; ++seed) {
        vorn_fuzz::SeededBytes bytes(seed);
        const std::string text = vorn_fuzz::random_grammar(bytes);
        std::optional<vorn_meta::FrontEndResult> grammar;
        std::optional<vorn_vm::Interpreter> interpreter;
        vorn_lower::GrammarShape shape;
        try {
            grammar = vorn_meta::check_grammar(text);
            interpreter.emplace(grammar->rules, grammar->used_builtins);
            shape = vorn_lower::pair_shapes(grammar->positioned_rules);
        } catch (const vorn_base::Failure&) {
            continue;
        }
        for (const vorn_vm::Rule rule : interpreter->rules()) {
            for (int i = 0; i < 3; ++i) {
                const std::string input =
                    vorn_fuzz::write_sentence(grammar->rules, rule_name(rule), bytes);
                const vorn_vm::ParseResult result = interpreter->parse(rule, input);
                if (!result) {
                    continue;
                }
                ++parsed;
                const char* breach = vorn_fuzz::shape_breach(
                    *result, shape, [](vorn_vm::Rule r) { return rule_name(r); });
                ASSERT_EQ(breach, nullptr)
                    << breach << "\ngrammar:\n"
                    << text << "rule " << rule_name(rule) << "\ninput " << input;
            }
        }
    }
    // The seeds give parses enough to check.
    EXPECT_GT(parsed, 1000U);
}

}  // namespace
