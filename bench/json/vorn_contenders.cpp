// vorn: the parser generated from examples/json/json.vorn, building the pair tree, and the one
// generated from json_validate.vorn (the same grammar, silent wherever the language allows).

#include <benchmark/benchmark.h>

#include "JsonParser.hpp"
#include "JsonValidator.hpp"
#include "contenders.hpp"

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
    };
}

}  // namespace vorn_bench::json
