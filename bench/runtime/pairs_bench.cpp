// Building Pairs with vorn::state over a 2 MiB value document and walking them: flattened, as
// a tree through into_inner(), and asking line_col() of every top-level pair.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "bench_corpus.hpp"
#include "bench_grammar.hpp"

namespace {

using vorn_bench::mib;
using vorn_bench::Rule;
using vorn_bench::State;
using Pairs = vorn::iterators::Pairs<Rule>;

const std::string& document_text() {
    static const std::string text = vorn_bench::value_document(2 * mib, 4, 0x9A125);
    return text;
}

// One parse kept for the walking benchmarks (its line index is built by the first line_col).
Pairs& parsed_document() {
    static Pairs pairs = vorn::state<Rule>(document_text(), vorn_bench::document).value();
    return pairs;
}

void set_rates(benchmark::State& state, std::size_t bytes, std::size_t items) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * items));
}

std::size_t visit(const Pairs& pairs, std::size_t& text_bytes) {
    std::size_t count = 0;
    for (const auto& pair : pairs) {
        ++count;
        if (pair.as_rule() != Rule::value) {
            text_bytes += pair.as_str().size();
        }
        count += visit(pair.into_inner(), text_bytes);
    }
    return count;
}

// Reference for pairs_build: the same parse on a bare ParserState (no UTF-8 check, no Pairs).
void pairs_parse_only(benchmark::State& state) {
    const std::string& text = document_text();
    std::size_t pairs = 0;
    for (auto _ : state) {
        State parser(text);
        if (!vorn_bench::document(parser)) {
            state.SkipWithError("document did not parse");
            return;
        }
        pairs = parser.queue().size() / 2;
        benchmark::DoNotOptimize(parser.queue().data());
    }
    set_rates(state, text.size(), pairs);
}
BENCHMARK(pairs_parse_only)->Unit(benchmark::kMillisecond);

// vorn::state end to end: UTF-8 check, parse, and the top-level Pairs over the queue.
void pairs_build(benchmark::State& state) {
    const std::string& text = document_text();
    std::size_t pairs = 0;
    for (auto _ : state) {
        auto result = vorn::state<Rule>(text, vorn_bench::document);
        if (!result) {
            state.SkipWithError("document did not parse");
            return;
        }
        pairs = result->tokens().size() / 2;
        benchmark::DoNotOptimize(result->len());
    }
    set_rates(state, text.size(), pairs);
    state.counters["top_level"] = static_cast<double>(parsed_document().len());
    state.counters["pairs"] = static_cast<double>(pairs);
}
BENCHMARK(pairs_build)->Unit(benchmark::kMillisecond);

// Every pair at any depth through flatten(), reading its rule and text.
void pairs_walk_flatten(benchmark::State& state) {
    const Pairs& pairs = parsed_document();
    std::size_t count = 0;
    for (auto _ : state) {
        count = 0;
        std::size_t text_bytes = 0;
        for (const auto& pair : pairs.flatten()) {
            ++count;
            if (pair.as_rule() != Rule::value) {
                text_bytes += pair.as_str().size();
            }
        }
        benchmark::DoNotOptimize(text_bytes);
    }
    set_rates(state, document_text().size(), count);
}
BENCHMARK(pairs_walk_flatten)->Unit(benchmark::kMillisecond);

// The same pairs as a tree: range-for over each level, recursing through into_inner().
void pairs_walk_tree(benchmark::State& state) {
    const Pairs& pairs = parsed_document();
    std::size_t count = 0;
    for (auto _ : state) {
        std::size_t text_bytes = 0;
        count = visit(pairs, text_bytes);
        benchmark::DoNotOptimize(text_bytes);
    }
    set_rates(state, document_text().size(), count);
}
BENCHMARK(pairs_walk_tree)->Unit(benchmark::kMillisecond);

// line_col() of every top-level pair, with the parse's line index already built.
void pairs_line_col(benchmark::State& state) {
    const Pairs& pairs = parsed_document();
    static_cast<void>(pairs.peek()->line_col());  // builds the shared line index once
    for (auto _ : state) {
        std::size_t sum = 0;
        for (const auto& pair : pairs) {
            const auto [line, column] = pair.line_col();
            sum += line + column;
        }
        benchmark::DoNotOptimize(sum);
    }
    set_rates(state, document_text().size(), pairs.len());
}
BENCHMARK(pairs_line_col)->Unit(benchmark::kMillisecond);

// What the first line_col() of a parse pays: building the line index over the input.
void pairs_line_index_build(benchmark::State& state) {
    const std::string& text = document_text();
    for (auto _ : state) {
        const vorn::iterators::LineIndex index(text);
        benchmark::DoNotOptimize(index.line_offsets().data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(pairs_line_index_build)->Unit(benchmark::kMillisecond);

}  // namespace
