// Literal matching: `match_string` repeated over an input made only of the literals, both for
// one literal and for an ordered choice of four, with short and 16-byte literals.

#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "bench_corpus.hpp"
#include "bench_grammar.hpp"

namespace {

using vorn_bench::mib;
using vorn_bench::State;

constexpr std::array<std::string_view, 1> short_one = {"ab"};
constexpr std::array<std::string_view, 4> short_four = {"let", "if", "fn", "else"};
constexpr std::array<std::string_view, 1> long_one = {"implementation::"};
constexpr std::array<std::string_view, 4> long_four = {"implementation::", "configuration_id",
                                                       "serialize_buffer", "transaction_log_"};

struct Corpus {
    std::string text;
    std::size_t literals = 0;
};

template <std::size_t N>
Corpus make_corpus(const std::array<std::string_view, N>& words, std::uint64_t seed) {
    Corpus corpus;
    corpus.text = vorn_bench::literal_stream(words, 2 * mib, seed, corpus.literals);
    return corpus;
}

// Parses the whole corpus with `body`, a callable matching one literal; fails the benchmark
// unless the input is consumed exactly.
template <class Body>
void run_literals(benchmark::State& state, const Corpus& corpus, Body body) {
    for (auto _ : state) {
        State parser(corpus.text);
        const bool ok = parser.repeat(body) && parser.end_of_input();
        if (!ok) {
            state.SkipWithError("literal stream did not parse");
            return;
        }
        benchmark::DoNotOptimize(parser.position().pos());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * corpus.text.size()));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * corpus.literals));
}

// One 2-byte literal, repeated.
void match_short_single(benchmark::State& state) {
    static const Corpus corpus = make_corpus(short_one, 0x5107);
    run_literals(state, corpus, [](auto& s) { return s.match_string("ab"); });
}
BENCHMARK(match_short_single);

// An ordered choice of four 2- to 4-byte keywords.
void match_short_choice(benchmark::State& state) {
    static const Corpus corpus = make_corpus(short_four, 0x5104);
    run_literals(state, corpus, [](auto& s) {
        return s.match_string("let") || s.match_string("if") || s.match_string("fn") ||
               s.match_string("else");
    });
}
BENCHMARK(match_short_choice);

// One 16-byte literal, repeated.
void match_long_single(benchmark::State& state) {
    static const Corpus corpus = make_corpus(long_one, 0x1017);
    run_literals(state, corpus, [](auto& s) { return s.match_string("implementation::"); });
}
BENCHMARK(match_long_single);

// An ordered choice of four 16-byte literals.
void match_long_choice(benchmark::State& state) {
    static const Corpus corpus = make_corpus(long_four, 0x1014);
    run_literals(state, corpus, [](auto& s) {
        return s.match_string("implementation::") || s.match_string("configuration_id") ||
               s.match_string("serialize_buffer") || s.match_string("transaction_log_");
    });
}
BENCHMARK(match_long_choice);

// Baseline for the choices: the same ordered choice as a plain loop over the text, each
// literal compared with a memcmp of constant length that the compiler expands inline.
template <std::size_t N>
bool starts_with(std::string_view text, std::size_t& at, const char (&literal)[N]) {
    if (text.size() - at < N - 1 || std::memcmp(text.data() + at, literal, N - 1) != 0) {
        return false;
    }
    at += N - 1;
    return true;
}

template <class Choice>
void run_baseline(benchmark::State& state, const Corpus& corpus, Choice choice) {
    const std::string_view text = corpus.text;
    for (auto _ : state) {
        std::size_t at = 0;
        while (choice(text, at)) {
        }
        if (at != text.size()) {
            state.SkipWithError("literal stream did not parse");
            return;
        }
        benchmark::DoNotOptimize(at);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * corpus.text.size()));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * corpus.literals));
}

// Baseline: the four-keyword choice without the parser state.
void match_short_choice_baseline(benchmark::State& state) {
    static const Corpus corpus = make_corpus(short_four, 0x5104);
    run_baseline(state, corpus, [](std::string_view text, std::size_t& at) {
        return starts_with(text, at, "let") || starts_with(text, at, "if") ||
               starts_with(text, at, "fn") || starts_with(text, at, "else");
    });
}
BENCHMARK(match_short_choice_baseline);

// Baseline: the four 16-byte literals without the parser state.
void match_long_choice_baseline(benchmark::State& state) {
    static const Corpus corpus = make_corpus(long_four, 0x1014);
    run_baseline(state, corpus, [](std::string_view text, std::size_t& at) {
        return starts_with(text, at, "implementation::") ||
               starts_with(text, at, "configuration_id") ||
               starts_with(text, at, "serialize_buffer") ||
               starts_with(text, at, "transaction_log_");
    });
}
BENCHMARK(match_long_choice_baseline);

}  // namespace
