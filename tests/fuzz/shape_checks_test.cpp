// The shapes of the pairs of random grammars against their parses: for grammars of many seeds
// (every construct of the language, tags among them), every pair of the parse of sentences of
// each rule fits the shape the analysis gives its rule, as the grammar fuzzer checks.

#include "shape_checks.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "byte_source.hpp"
#include "checked_grammar.hpp"
#include "fuzz_settings.hpp"
#include "random_grammar.hpp"
#include "sentence.hpp"

namespace {

TEST(ShapeChecks, ParsesOfRandomGrammarsFitTheirShapes) {
    // Grammars that backtrack a lot end at the fuzzers' call limit.
    const vorn_fuzz::Settings settings(vorn_fuzz::fuzz_call_limit);
    std::size_t parsed = 0;
    for (std::uint64_t seed = 1; seed <= 4000; ++seed) {
        vorn_fuzz::SeededBytes bytes(seed);
        const std::string text = vorn_fuzz::random_grammar(bytes);
        vorn_fuzz::CheckedGrammar checked;
        if (!checked.check(text)) {
            continue;
        }
        const vorn_vm::Interpreter& interpreter = *checked.interpreter;
        for (const vorn_vm::Rule rule : interpreter.rules()) {
            for (int i = 0; i < 3; ++i) {
                const std::string input =
                    vorn_fuzz::write_sentence(checked.grammar->rules, rule_name(rule), bytes);
                const vorn_vm::ParseResult result = interpreter.parse(rule, input);
                if (!result) {
                    continue;
                }
                ++parsed;
                const char* breach = vorn_fuzz::shape_breach(
                    *result, checked.shape, [](vorn_vm::Rule r) { return rule_name(r); });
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
