// The grammar front end on a large grammar: parsing grammar text with the meta parser,
// checking its rule names, and converting and validating its rules.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "generated_grammar.hpp"
#include "meta/front_end.hpp"
#include "meta/parser/parser.hpp"
#include "meta/validator.hpp"

namespace {

using vorn_meta::parser::grammar::Rule;

// The meta parser over a generated grammar, then its rule-name checks if `validate_names`.
void meta_stages(benchmark::State& state, bool validate_names) {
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
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["rules"] = static_cast<double>(state.range(0));
}

// The meta parser alone.
void meta_parse(benchmark::State& state) {
    meta_stages(state, false);
}
// Parsing, then the rule-name checks.
void meta_parse_and_names(benchmark::State& state) {
    meta_stages(state, true);
}
// The whole front end up to its checks, as an editor runs it: parsing, name checks, conversion
// (with the warnings) and the expression checks.
void meta_front_end(benchmark::State& state) {
    const std::string text = vorn_bench::make_grammar(static_cast<std::size_t>(state.range(0)));
    vorn_meta::FrontEndOptions options;
    options.last = vorn_meta::LastStage::check;
    for (auto _ : state) {
        const vorn_meta::FrontEndResult result = vorn_meta::run_front_end(text, options);
        if (result.rejection) {
            state.SkipWithError("the generated grammar does not check");
            return;
        }
        benchmark::DoNotOptimize(result.positioned_rules.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["rules"] = static_cast<double>(state.range(0));
}

BENCHMARK(meta_parse)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(meta_parse_and_names)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(meta_front_end)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
