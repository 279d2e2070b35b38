// Arbitrary bytes into the interpreter and the generated parsers of each example grammar, in
// the plain and in the fast forms, which must all agree: the same pairs (alternate forms) or
// the same error (rendering, and with error detail on the same record of what was tried); the
// fast forms also with no call limit, where the plain forms end within it (see Note [fast
// against plain]). Any difference is a finding.
//
// The first byte picks the grammar and whether error detail is on, the second the start rule;
// the rest is the input.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "CalculatorParser.hpp"
#include "CalculatorPlainParser.hpp"
#include "JsonParser.hpp"
#include "JsonPlainParser.hpp"
#include "RawStringsParser.hpp"
#include "RawStringsPlainParser.hpp"
#include "fast_forms.hpp"
#include "fuzz_settings.hpp"
#include "outcome.hpp"
#include "pair_checks.hpp"
#include "vm/interpreter.hpp"

namespace {

// One example grammar: its generated parsers, `Fast` in the fast forms and `Plain` in the plain
// ones, and its interpreter.
template <class Fast, class Plain>
struct Example {
    using FastRule = typename Fast::rule_type;
    using PlainRule = typename Plain::rule_type;

    template <std::size_t N>
    Example(std::string_view text, const std::array<FastRule, N>& fast_rules,
            const std::array<PlainRule, N>& plain_rules)
        : interpreter(new vorn_vm::Interpreter(vorn_vm::Interpreter::from_grammar(text))),
          fast(fast_rules.begin(), fast_rules.end()),
          plain(plain_rules.begin(), plain_rules.end()) {}

    void run(std::uint8_t rule_byte, std::string_view input) const {
        const std::size_t index = rule_byte % plain.size();
        const PlainRule rule = plain[index];
        const auto generated = Plain::parse(rule, input);
        const auto interpreted =
            interpreter->parse(*interpreter->find_rule(rule_name(rule)), input);
        const std::string expected = vorn_fuzz::describe(generated);
        const std::string actual = vorn_fuzz::describe(interpreted);
        if (expected != actual) {
            std::fprintf(stderr, "rule %s\ngenerated:\n%s\ninterpreted:\n%s\n",
                         std::string(rule_name(rule)).c_str(), expected.c_str(), actual.c_str());
            vorn_fuzz::finding("the interpreter and the generated parser disagree");
        }
        if (generated) {
            vorn_fuzz::check_pairs(*generated, input);
        }
        const vorn_fuzz::FindingContext context("rule " + std::string(rule_name(rule)) +
                                                "\ninput " + vorn_fuzz::quoted(input));
        vorn_fuzz::check_fast_forms<Fast>(fast[index], input, generated);
    }

    // Never destroyed: its rules name the pairs of parses that may outlive a run.
    const vorn_vm::Interpreter* interpreter;
    std::vector<FastRule> fast;
    std::vector<PlainRule> plain;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Example<json::JsonParser, json_plain::JsonPlainParser> json_example(
        json::VORN_GRAMMAR_JsonParser[0], json::all_rules(), json_plain::all_rules());
    static const Example<calculator::CalculatorParser, calculator_plain::CalculatorPlainParser>
        calculator_example(calculator::VORN_GRAMMAR_CalculatorParser[0], calculator::all_rules(),
                           calculator_plain::all_rules());
    static const Example<raw_strings::RawStringsParser, raw_strings_plain::RawStringsPlainParser>
        raw_strings_example(raw_strings::VORN_GRAMMAR_RawStringsParser[0], raw_strings::all_rules(),
                            raw_strings_plain::all_rules());
    if (size < 2) {
        return 0;
    }
    const std::string_view input(reinterpret_cast<const char*>(data) + 2, size - 2);
    const vorn_fuzz::Settings settings(vorn_fuzz::fuzz_call_limit, (data[0] & 0x80U) != 0);
    switch (data[0] % 3) {
        case 0:
            json_example.run(data[1], input);
            break;
        case 1:
            calculator_example.run(data[1], input);
            break;
        default:
            raw_strings_example.run(data[1], input);
            break;
    }
    return 0;
}
