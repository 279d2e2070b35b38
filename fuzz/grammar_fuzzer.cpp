// Fuzz bytes into a random grammar (random_grammar.hpp) and, when the front end accepts it, into
// inputs for its interpreter: from each rule in turn, sentences of the grammar written from the
// bytes that follow (sentence.hpp), some of them mutated, and those bytes themselves. Every
// outcome must be well formed (pair_checks.hpp), its pairs must fit the shapes the analysis
// gives their rules (shape_checks.hpp), and it must be the same when parsed again, and the same
// with error detail on, apart from the record that only error detail keeps. Any breach is a
// finding, printed with the grammar, the rule and the input.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "byte_source.hpp"
#include "checked_grammar.hpp"
#include "fuzz_settings.hpp"
#include "lower/pair_shape.hpp"
#include "meta/front_end.hpp"
#include "outcome.hpp"
#include "pair_checks.hpp"
#include "random_grammar.hpp"
#include "rule_inputs.hpp"
#include "shape_checks.hpp"
#include "vm/interpreter.hpp"

namespace {

// Sentences written per rule.
constexpr std::size_t sentences_per_rule = 2;

// Checks one result: well formed, with the case printed first if it is not.
void check_well_formed(const vorn_vm::ParseResult& result, std::string_view input) {
    if (result) {
        vorn_fuzz::check_pairs(*result, input);
    } else {
        vorn_fuzz::check_error(result.error(), input);
    }
}

// The outcome without what only error detail adds: the pairs, or the rendered error.
std::string without_detail(const vorn_vm::ParseResult& result) {
    return result ? result->to_alternate_string() : "error\n" + result.error().format();
}

[[noreturn]] void differ(const std::string& first, const std::string& then, const char* what) {
    std::fprintf(stderr, "first:\n%s\nthen:\n%s\n", first.c_str(), then.c_str());
    vorn_fuzz::finding(what);
}

void check(const std::string& grammar, const vorn_lower::GrammarShape& shape,
           const vorn_vm::Interpreter& vm, vorn_vm::Rule rule, std::string_view input) {
    const vorn_fuzz::FindingContext context("grammar:\n" + grammar + "rule " +
                                            std::string(rule_name(rule)) + "\ninput " +
                                            vorn_fuzz::quoted(input));
    const vorn_vm::ParseResult first = vm.parse(rule, input);
    check_well_formed(first, input);
    if (first) {
        if (const char* breach = vorn_fuzz::shape_breach(
                *first, shape, [](vorn_vm::Rule r) { return rule_name(r); })) {
            vorn_fuzz::finding(breach);
        }
    }
    const std::string plain = vorn_fuzz::describe(first);
    const std::string again = vorn_fuzz::describe(vm.parse(rule, input));
    if (plain != again) {
        differ(plain, again, "parsing twice gives different outcomes");
    }
    const vorn_fuzz::Settings detail(vorn_fuzz::fuzz_call_limit, true);
    const vorn_vm::ParseResult detailed = vm.parse(rule, input);
    check_well_formed(detailed, input);
    const std::string record = vorn_fuzz::describe(detailed);
    // See Note [outcomes at the depth limit].
    const bool depth_limit =
        vorn_fuzz::reached_depth_limit(first) || vorn_fuzz::reached_depth_limit(detailed);
    if (!depth_limit && without_detail(first) != without_detail(detailed)) {
        differ(plain, record, "error detail changes the outcome");
    }
    const std::string record_again = vorn_fuzz::describe(vm.parse(rule, input));
    if (record != record_again) {
        differ(record, record_again, "parsing twice with error detail gives different records");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vorn_fuzz::InputBytes bytes(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::string text = vorn_fuzz::random_grammar(bytes);
    vorn_fuzz::CheckedGrammar checked;
    if (!checked.check(text)) {
        return 0;  // a grammar the front end rejects: the front-end target's business
    }
    const vorn_meta::FrontEndResult& grammar = *checked.grammar;
    const vorn_vm::Interpreter& interpreter = *checked.interpreter;
    const vorn_lower::GrammarShape& shape = checked.shape;
    const vorn_fuzz::Settings settings(vorn_fuzz::fuzz_call_limit);
    vorn_fuzz::for_each_rule_input(grammar.rules, interpreter, bytes, sentences_per_rule,
                                   [&](vorn_vm::Rule rule, const std::string& input) {
                                       check(text, shape, interpreter, rule, input);
                                   });
    return 0;
}
