// Sequences, choices and repetitions together: the value-document grammar of bench_grammar.hpp
// (numbers, identifiers, nested arrays, commas, implicit whitespace) over 4 MiB, and the
// per-call cost of wrapping a terminal in each combinator.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "bench_corpus.hpp"
#include "bench_grammar.hpp"

namespace {

using vorn_bench::mib;
using vorn_bench::State;

// The parse alone (no UTF-8 check, no Pairs): bytes/s and token pairs/s.
void grammar_document(benchmark::State& state) {
    static const std::string text = vorn_bench::value_document(4 * mib, 4, 0xD0C);
    std::size_t pairs = 0;
    for (auto _ : state) {
        State parser(text);
        if (!vorn_bench::document(parser)) {
            state.SkipWithError("value document did not parse");
            return;
        }
        pairs = parser.queue().size() / 2;
        benchmark::DoNotOptimize(parser.queue().data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * pairs));
    state.counters["pairs_per_byte"] =
        static_cast<double>(pairs) / static_cast<double>(text.size());
}
BENCHMARK(grammar_document)->Unit(benchmark::kMillisecond);

const std::string& a_text() {
    static const std::string text(4 * mib, 'a');
    return text;
}

// Consumes 4 MiB of 'a', one character per call of `body`: items/s is calls of body per second.
template <class Body>
void run_per_byte(benchmark::State& state, Body body) {
    const std::string& text = a_text();
    for (auto _ : state) {
        State parser(text);
        if (!parser.repeat(body) || !parser.end_of_input()) {
            state.SkipWithError("input not consumed");
            return;
        }
        benchmark::DoNotOptimize(parser.position().pos());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// The terminal alone: "a"*.
void combinator_bare(benchmark::State& state) {
    run_per_byte(state, [](auto& s) { return s.match_string("a"); });
}
BENCHMARK(combinator_bare)->Unit(benchmark::kMillisecond);

// Each match inside a sequence: what every `~` chain pays per attempt.
void combinator_sequence(benchmark::State& state) {
    run_per_byte(state,
                 [](auto& s) { return s.sequence([](auto& q) { return q.match_string("a"); }); });
}
BENCHMARK(combinator_sequence)->Unit(benchmark::kMillisecond);

// Each match behind a negative predicate: (!"b" ~ "a")*, the shape of `(!end ~ ANY)*`.
void combinator_not_predicate(benchmark::State& state) {
    run_per_byte(state, [](auto& s) {
        return s.sequence([](auto& q) {
            return q.lookahead(false, [](auto& p) { return p.match_string("b"); }) &&
                   q.match_string("a");
        });
    });
}
BENCHMARK(combinator_not_predicate)->Unit(benchmark::kMillisecond);

// Each match switching into an atomic region and back, as WHITESPACE does.
void combinator_atomic(benchmark::State& state) {
    run_per_byte(state, [](auto& s) {
        return s.atomic(vorn::Atomicity::Atomic, [](auto& a) { return a.match_string("a"); });
    });
}
BENCHMARK(combinator_atomic)->Unit(benchmark::kMillisecond);

}  // namespace
