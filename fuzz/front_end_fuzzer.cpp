// Grammar text through everything that reads it: the meta parser, the checks, conversion, the
// optimizer, the code generator (into a string) and the interpreter, which then parses a few
// inputs from every rule under a call limit. Any outcome is fine but a crash, a hang, a leak or
// undefined behaviour; a bad grammar must end in `vorn_base::Failure`.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/failure.hpp"
#include "fuzz_settings.hpp"
#include "generator/generator.hpp"
#include "meta/docs.hpp"
#include "meta/front_end.hpp"
#include "vm/interpreter.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const vorn_fuzz::Settings settings(vorn_fuzz::fuzz_call_limit);
    try {
        // The front end as `vorn generate` runs it, generation beside the checks.
        vorn_generator::GenerateInput input;
        input.name = "FuzzParser";
        input.namespace_path = "fuzz";
        input.grammar_texts = {std::string(text)};
        input.header_include = "FuzzParser.hpp";
        vorn_meta::FrontEndOptions options;
        options.beside_checks = [&input](vorn_meta::FrontEndResult& grammar) {
            input.used_builtins = grammar.used_builtins;
            input.docs = vorn_meta::docs::consume(*grammar.pairs);
            input.rules = grammar.rules;
            static_cast<void>(vorn_generator::generate(input));
        };
        if (vorn_meta::run_front_end(text, options).rejection) {
            return 0;
        }

        const vorn_vm::Interpreter interpreter(input.rules, input.used_builtins);
        // A few inputs: nothing, the grammar's own text, and its tail.
        const std::string_view inputs[] = {std::string_view(), text, text.substr(size / 2)};
        std::size_t parses = 0;
        for (const vorn_vm::Rule rule : interpreter.rules()) {
            for (const std::string_view input_text : inputs) {
                static_cast<void>(interpreter.parse(rule, input_text));
            }
            if (++parses == vorn_fuzz::max_rules_parsed) {
                break;
            }
        }
    } catch (const vorn_base::Failure&) {
        // A grammar the pipeline rejects, with its message.
    }
    return 0;
}
