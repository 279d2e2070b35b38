#ifndef VORN_FUZZ_RULE_INPUTS_HPP
#define VORN_FUZZ_RULE_INPUTS_HPP

#include <cstddef>
#include <string>
#include <vector>

#include "byte_source.hpp"
#include "fuzz_settings.hpp"
#include "meta/optimizer/optimized_expr.hpp"
#include "sentence.hpp"
#include "vm/interpreter.hpp"

namespace vorn_fuzz {

/// Calls `check(rule, input)` for each of the first `max_rules_parsed` rules of `interpreter`
/// (whose grammar's rules are `rules`), with `sentences` sentences of the rule written from
/// `bytes`, each followed by its mutation where that differs, then with the bytes that were
/// left before the first sentence read them, as they are.
template <class Check>
void for_each_rule_input(const std::vector<vorn_meta::optimizer::OptimizedRule>& rules,
                         const vorn_vm::Interpreter& interpreter, InputBytes& bytes,
                         std::size_t sentences, Check check) {
    const std::string raw(bytes.rest());
    std::size_t parsed = 0;
    for (const vorn_vm::Rule rule : interpreter.rules()) {
        if (parsed++ == max_rules_parsed) {
            break;
        }
        for (std::size_t i = 0; i < sentences; ++i) {
            const std::string sentence = write_sentence(rules, rule_name(rule), bytes);
            check(rule, sentence);
            const std::string mutated = mutate_sentence(sentence, bytes);
            if (mutated != sentence) {
                check(rule, mutated);
            }
        }
        check(rule, raw);
    }
}

}  // namespace vorn_fuzz

#endif
