// The grammar front end on a large grammar: parsing grammar text with the meta parser,
// checking its rule names, and converting and validating its rules.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "meta/parser/parser.hpp"
#include "meta/validator.hpp"

namespace {

using vorn_meta::parser::grammar::Rule;

// A deterministic grammar of `count` rules shaped like real ones: choices of sequences with
// literals, ranges, repetitions, predicates and references to other rules (later ones, so the
// grammar has no left recursion), plus implicit whitespace and comments.
std::string make_grammar(std::size_t count) {
    std::uint64_t seed = 0x9E3779B97F4A7C15ULL;
    auto next = [&seed](std::uint64_t n) {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        return seed % n;
    };
    auto reference = [&](std::size_t rule) {
        const std::size_t target = rule + 1 + next(20);
        return target < count ? "r" + std::to_string(target) : std::string("ASCII_DIGIT");
    };
    std::string text =
        "WHITESPACE = _{ \" \" | \"\\t\" | NEWLINE }\n"
        "COMMENT = _{ \"/*\" ~ (!\"*/\" ~ ANY)* ~ \"*/\" }\n";
    for (std::size_t rule = 0; rule < count; ++rule) {
        text += "/// Rule number " + std::to_string(rule) + ".\n";
        text += "r" + std::to_string(rule) + " = ";
        text += next(4) == 0 ? "@{ " : "{ ";
        const std::size_t alternatives = 1 + next(3);
        for (std::size_t a = 0; a < alternatives; ++a) {
            if (a > 0) {
                text += " | ";
            }
            text += "\"kw" + std::to_string(rule) + "_" + std::to_string(a) + "\"";
            text += " ~ " + reference(rule);
            switch (next(5)) {
                case 0:
                    text += " ~ ('a'..'z' | \"_\")+";
                    break;
                case 1:
                    text += " ~ (\",\" ~ " + reference(rule) + ")*";
                    break;
                case 2:
                    text += " ~ !\"x\" ~ " + reference(rule) + "?";
                    break;
                case 3:
                    text += " ~ " + reference(rule) + "{1, 3}";
                    break;
                default:
                    text += " ~ ^\"end\"";
                    break;
            }
        }
        text += " }\n";
    }
    return text;
}

void front_end(benchmark::State& state, bool validate_names, bool convert) {
    const std::string text = make_grammar(static_cast<std::size_t>(state.range(0)));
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
            auto rules = vorn_meta::parser::consume_rules(*pairs);
            if (!rules) {
                state.SkipWithError("the generated grammar does not convert");
                return;
            }
            benchmark::DoNotOptimize(rules);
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
