// vorn: the parser generated from examples/json/json.vorn, building the pair tree, with the
// fast forms (vorn_tree) and with the plain forms (vorn_tree_plain), the one
// generated from json_validate.vorn (the same grammar, silent wherever the language allows),
// and the grammar interpreter running examples/json/json.vorn (the text the generated header
// embeds), building the same pair tree.

#include <benchmark/benchmark.h>

#include "JsonParser.hpp"
#include "JsonPlainParser.hpp"
#include "JsonValidator.hpp"
#include "contenders.hpp"
#include "vm/interpreter.hpp"

namespace vorn_bench::json {

std::vector<Contender> vorn_contenders() {
    return {
        {"vorn_tree",
         [](const std::string& text) -> Parse {
             return [&text] {
                 auto pairs = ::json::JsonParser::parse(::json::Rule::json, text);
                 benchmark::DoNotOptimize(pairs);
                 return static_cast<bool>(pairs);
             };
         },
         true},
        {"vorn_tree_plain",
         [](const std::string& text) -> Parse {
             return [&text] {
                 auto pairs = ::json_plain::JsonPlainParser::parse(::json_plain::Rule::json, text);
                 benchmark::DoNotOptimize(pairs);
                 return static_cast<bool>(pairs);
             };
         },
         true},
        {"vorn_validate",
         [](const std::string& text) -> Parse {
             return [&text] {
                 auto pairs =
                     ::json_validate::JsonValidator::parse(::json_validate::Rule::json, text);
                 benchmark::DoNotOptimize(pairs);
                 return static_cast<bool>(pairs);
             };
         },
         true},
        {"vorn_interpreted",
         [](const std::string& text) -> Parse {
             // One grammar for every file: made on first use, never destroyed (its rules name
             // the pairs of parses that may still be around at exit).
             static const vorn_vm::Interpreter* const grammar = new vorn_vm::Interpreter(
                 vorn_vm::Interpreter::from_grammar(::json::VORN_GRAMMAR_JsonParser[0]));
             static const vorn_vm::Rule json = *grammar->find_rule("json");
             return [&text] {
                 auto pairs = grammar->parse(json, text);
                 benchmark::DoNotOptimize(pairs);
                 return static_cast<bool>(pairs);
             };
         },
         true},
    };
}

}  // namespace vorn_bench::json
