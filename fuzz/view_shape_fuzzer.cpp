// The shapes of the typed views against real parses: a grammar (one of the family of
// family_fuzzer, or a random one written from the bytes), its pair shapes and view accessors
// (Note [view accessors]), and the interpreter's pairs of sentences of it, each of which must
// hold what its view's accessors promise (Note [views against pairs]). A breach is a finding,
// printed with the grammar, the rule, the input and the pair.
//
// The first byte picks the grammar: below 128 a random grammar written from the bytes that
// follow, else the family member of its low three bits. The rest is what the sentence writer
// writes the inputs from (sentence.hpp): from each rule in turn, sentences, some of them
// mutated, and the bytes themselves.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Family0.hpp"
#include "Family1.hpp"
#include "Family2.hpp"
#include "Family3.hpp"
#include "Family4.hpp"
#include "Family5.hpp"
#include "Family6.hpp"
#include "Family7.hpp"
#include "byte_source.hpp"
#include "checked_grammar.hpp"
#include "fuzz_settings.hpp"
#include "generator/view_model.hpp"
#include "outcome.hpp"
#include "pair_checks.hpp"
#include "random_grammar.hpp"
#include "rule_inputs.hpp"
#include "view_checks.hpp"
#include "vm/interpreter.hpp"

namespace {

// Sentences written per rule.
constexpr std::size_t sentences_per_rule = 2;

const std::array<std::string_view, 8>& family_texts() {
    static const std::array<std::string_view, 8> texts = {
        family0::VORN_GRAMMAR_Family0[0], family1::VORN_GRAMMAR_Family1[0],
        family2::VORN_GRAMMAR_Family2[0], family3::VORN_GRAMMAR_Family3[0],
        family4::VORN_GRAMMAR_Family4[0], family5::VORN_GRAMMAR_Family5[0],
        family6::VORN_GRAMMAR_Family6[0], family7::VORN_GRAMMAR_Family7[0],
    };
    return texts;
}

void check(const std::string& grammar, const std::vector<vorn_generator::ViewType>& types,
           const vorn_vm::Interpreter& vm, vorn_vm::Rule rule, std::string_view input) {
    const vorn_vm::ParseResult result = vm.parse(rule, input);
    if (!result) {
        return;
    }
    if (const std::optional<std::string> breach = vorn_fuzz::view_breach(types, *result)) {
        const vorn_fuzz::FindingContext context(
            "grammar:\n" + grammar + "rule " + std::string(rule_name(rule)) + "\ninput " +
            vorn_fuzz::quoted(input) + "\npairs " + result->to_alternate_string());
        vorn_fuzz::finding(breach->c_str());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    vorn_fuzz::InputBytes bytes(
        std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
    const std::string text = data[0] < 0x80U ? vorn_fuzz::random_grammar(bytes)
                                             : std::string(family_texts()[data[0] % 8U]);
    vorn_fuzz::CheckedGrammar checked;
    if (!checked.check(text)) {
        return 0;  // a grammar the front end rejects: the front-end target's business
    }
    const vorn_vm::Interpreter& interpreter = *checked.interpreter;
    const std::vector<vorn_generator::ViewType> types =
        vorn_generator::view_types(checked.shape, {"EOI"});
    const vorn_fuzz::Settings settings(vorn_fuzz::fuzz_call_limit);
    vorn_fuzz::for_each_rule_input(checked.grammar->rules, interpreter, bytes, sentences_per_rule,
                                   [&](vorn_vm::Rule rule, const std::string& input) {
                                       check(text, types, interpreter, rule, input);
                                   });
    return 0;
}
