// Rule entry and exit: `list = { item* }` with `item = { "a" | "b" }` over 4 MiB of a/b, one
// token pair per input byte; then the same grammar inside an atomic region (no tokens), and
// the bare cost of growing a token vector of the same length.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "bench_corpus.hpp"
#include "bench_grammar.hpp"

namespace {

using vorn_bench::mib;
using vorn_bench::Rule;
using vorn_bench::State;
using Token = vorn::QueueableToken<Rule>;

const std::string& ab_text() {
    static const std::string text = vorn_bench::ab_stream(4 * mib, 0xAB);
    return text;
}

void set_rates(benchmark::State& state, std::size_t bytes, std::size_t items) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * items));
}

// Every item is a rule: two tokens pushed on success, the closing one looked up and patched.
void rule_tokens(benchmark::State& state) {
    const std::string& text = ab_text();
    for (auto _ : state) {
        State parser(text);
        if (!vorn_bench::list(parser) || !parser.end_of_input() ||
            parser.queue().size() != 2 * (text.size() + 1)) {
            state.SkipWithError("list did not parse into one pair per byte");
            return;
        }
        benchmark::DoNotOptimize(parser.queue().data());
    }
    set_rates(state, text.size(), text.size());
}
BENCHMARK(rule_tokens)->Unit(benchmark::kMillisecond);

// The same rules under Atomicity::Atomic: entry and exit without recording any token.
void rule_atomic(benchmark::State& state) {
    const std::string& text = ab_text();
    for (auto _ : state) {
        State parser(text);
        const bool ok =
            parser.atomic(vorn::Atomicity::Atomic, [](auto& s) { return vorn_bench::list(s); });
        if (!ok || !parser.end_of_input() || !parser.queue().empty()) {
            state.SkipWithError("atomic list did not parse without tokens");
            return;
        }
        benchmark::DoNotOptimize(parser.position().pos());
    }
    set_rates(state, text.size(), text.size());
}
BENCHMARK(rule_atomic)->Unit(benchmark::kMillisecond);

// Reference: pushing the same 2 * (n + 1) tokens into a fresh vector, nothing else. The gap to
// rule_tokens is the parser's own bookkeeping.
void rule_queue_push_only(benchmark::State& state) {
    const std::string& text = ab_text();
    const std::size_t items = text.size();
    for (auto _ : state) {
        std::vector<Token> queue;
        queue.push_back(Token::start(0, 0));
        for (std::size_t i = 0; i < items; ++i) {
            const std::size_t index = queue.size();
            queue.push_back(Token::start(index + 1, i));
            queue.push_back(Token::end(Rule::item, i + 1));
        }
        queue.push_back(Token::end(Rule::list, items));
        benchmark::DoNotOptimize(queue.data());
    }
    set_rates(state, text.size(), items);
}
BENCHMARK(rule_queue_push_only)->Unit(benchmark::kMillisecond);

}  // namespace
