// Arbitrary bytes into the interpreter and the generated parser of each example grammar, which
// must agree: the same pairs (alternate forms) or the same error (rendering, and with error
// detail on the same record of what was tried). Any difference is a finding.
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
#include "JsonParser.hpp"
#include "RawStringsParser.hpp"
#include "fuzz_settings.hpp"
#include "outcome.hpp"
#include "pair_checks.hpp"
#include "vm/interpreter.hpp"

namespace {

// One example grammar: its generated parser and its interpreter.
template <class Parser>
struct Example {
    using Rule = typename Parser::rule_type;

    template <std::size_t N>
    Example(std::string_view text, const std::array<Rule, N>& all_rules)
        : interpreter(new vorn_vm::Interpreter(vorn_vm::Interpreter::from_grammar(text))),
          rules(all_rules.begin(), all_rules.end()) {}

    void run(std::uint8_t rule_byte, std::string_view input) const {
        const Rule rule = rules[rule_byte % rules.size()];
        const auto generated = Parser::parse(rule, input);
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
    }

    // Never destroyed: its rules name the pairs of parses that may outlive a run.
    const vorn_vm::Interpreter* interpreter;
    std::vector<Rule> rules;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Example<json::JsonParser> json_example(json::VORN_GRAMMAR_JsonParser[0],
                                                        json::all_rules());
    static const Example<calculator::CalculatorParser> calculator_example(
        calculator::VORN_GRAMMAR_CalculatorParser[0], calculator::all_rules());
    static const Example<raw_strings::RawStringsParser> raw_strings_example(
        raw_strings::VORN_GRAMMAR_RawStringsParser[0], raw_strings::all_rules());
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
