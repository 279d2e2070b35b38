// The grammar front end on a large grammar: parsing grammar text with the meta parser,
// checking its rule names, and converting and validating its rules.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "generated_grammar.hpp"
#include "meta/parser/parser.hpp"
#include "meta/validator.hpp"

namespace {

using vorn_meta::parser::grammar::Rule;

void front_end(benchmark::State& state, bool validate_names, bool convert) {
    const std::string text = vorn_bench::make_grammar(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        auto pairs = vorn_meta::parser::parse(Rule::grammar_rules, text);
        if (!pairs) {
            state.SkipWithError("the generated grammar does not parse");
            return;
        }
        if (validate_names) {
            auto names = vorn_meta::validator::validate_pairs(*pairs);
            if (!names) {
                state.SkipWithError("the generated grammar has bad rule names");
                return;
            }
            benchmark::DoNotOptimize(names);
        }
        if (convert) {
            auto rules = vorn_meta::parser::consume_rules_with_spans(*pairs);
            if (!rules || !vorn_meta::validator::validate_ast(*rules).empty()) {
                state.SkipWithError("the generated grammar does not convert and check");
                return;
            }
            benchmark::DoNotOptimize(vorn_meta::parser::convert_rules(*rules));
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["rules"] = static_cast<double>(state.range(0));
}

// The meta parser alone.
void meta_parse(benchmark::State& state) {
    front_end(state, false, false);
}
// Parsing, then the rule-name checks.
void meta_parse_and_names(benchmark::State& state) {
    front_end(state, true, false);
}
// The whole front end: parsing, name checks, conversion and the expression checks.
void meta_front_end(benchmark::State& state) {
    front_end(state, true, true);
}

BENCHMARK(meta_parse)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(meta_parse_and_names)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(meta_front_end)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
