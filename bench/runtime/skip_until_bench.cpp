// skip_until: the fast form (Position::skip_until) against the reference form
// (detail::skip_until_basic) on 16 MiB, with one to three strings; once over text that holds
// none of them, once over text full of their first byte but with rare full matches. Also the
// predicate loop `(!"*/" ~ ANY)*` that a grammar would otherwise spell out.

#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "bench_corpus.hpp"
#include "bench_grammar.hpp"

namespace {

using vorn_bench::mib;

// Strings whose first bytes never occur in ascii_prose.
constexpr std::array<std::string_view, 3> absent = {"*/", "?>", "]]>"};
// Strings that start with '<', a byte the tagged text is full of; only the first one occurs.
constexpr std::array<std::string_view, 3> tag_needles = {"</script>", "<!--", "<![CDATA["};

constexpr std::size_t text_size = 16 * mib;
constexpr std::size_t hit_spacing = 256 * vorn_bench::kib;

const std::string& plain_text() {
    static const std::string text = vorn_bench::ascii_prose(text_size, 0x5C1F);
    return text;
}

// Prose with a short HTML tag about every eight bytes and "</script>" about every 256 KiB.
const std::string& tagged_text() {
    static const std::string text = [] {
        static constexpr std::array<std::string_view, 6> tags = {"<b>",  "</b>", "<i>",
                                                                 "</i>", "<p>",  "<br>"};
        vorn_bench::Rng rng(0x7A6);
        const std::string prose = vorn_bench::ascii_prose(text_size, 0x7A7);
        std::string out;
        out.reserve(text_size + 64);
        std::size_t next_hit = hit_spacing;
        for (std::size_t i = 0; i < prose.size() && out.size() < text_size; ++i) {
            out.push_back(prose[i]);
            if (prose[i] != ' ') {
                continue;
            }
            if (out.size() >= next_hit) {
                out += tag_needles[0];
                next_hit += hit_spacing;
            } else if (rng.chance(60)) {
                out += vorn_bench::pick(rng, tags);
            }
        }
        out.resize(text_size);
        return out;
    }();
    return text;
}

std::size_t string_count(const benchmark::State& state) {
    return static_cast<std::size_t>(state.range(0));
}

void set_bytes(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text_size));
}

// Fast form, no match: one call scans all 16 MiB.
void skip_until_fast_no_match(benchmark::State& state) {
    const std::string& text = plain_text();
    const std::size_t count = string_count(state);
    for (auto _ : state) {
        vorn::Position at = vorn::Position::from_start(text);
        if (at.skip_until(absent.data(), count) || !at.at_end()) {
            state.SkipWithError("unexpected match");
            return;
        }
        benchmark::DoNotOptimize(at.pos());
    }
    set_bytes(state);
}
BENCHMARK(skip_until_fast_no_match)
    ->ArgName("strings")
    ->DenseRange(1, 3)
    ->Unit(benchmark::kMillisecond);

// Basic form, no match: every character boundary tested against every string.
void skip_until_basic_no_match(benchmark::State& state) {
    const std::string& text = plain_text();
    const std::size_t count = string_count(state);
    for (auto _ : state) {
        const std::size_t at =
            vorn::detail::skip_until_basic(text.data(), text.size(), 0, absent.data(), count);
        if (at != text.size()) {
            state.SkipWithError("unexpected match");
            return;
        }
        benchmark::DoNotOptimize(at);
    }
    set_bytes(state);
}
BENCHMARK(skip_until_basic_no_match)
    ->ArgName("strings")
    ->DenseRange(1, 3)
    ->Unit(benchmark::kMillisecond);

// Fast form over tagged text: a candidate '<' every few bytes, a full match every 256 KiB;
// skips from match to match until the end.
void skip_until_fast_candidates(benchmark::State& state) {
    const std::string& text = tagged_text();
    const std::size_t count = string_count(state);
    std::size_t hits = 0;
    for (auto _ : state) {
        hits = 0;
        vorn::Position at = vorn::Position::from_start(text);
        while (at.skip_until(tag_needles.data(), count)) {
            ++hits;
            at.skip(1);
        }
        benchmark::DoNotOptimize(hits);
    }
    set_bytes(state);
    state.counters["hits"] = static_cast<double>(hits);
}
BENCHMARK(skip_until_fast_candidates)
    ->ArgName("strings")
    ->DenseRange(1, 3)
    ->Unit(benchmark::kMillisecond);

// Basic form over the same tagged text, same walk from match to match.
void skip_until_basic_candidates(benchmark::State& state) {
    const std::string& text = tagged_text();
    const std::size_t count = string_count(state);
    std::size_t hits = 0;
    for (auto _ : state) {
        hits = 0;
        std::size_t at = 0;
        while ((at = vorn::detail::skip_until_basic(text.data(), text.size(), at,
                                                    tag_needles.data(), count)) < text.size()) {
            ++hits;
            ++at;
        }
        benchmark::DoNotOptimize(hits);
    }
    set_bytes(state);
    state.counters["hits"] = static_cast<double>(hits);
}
BENCHMARK(skip_until_basic_candidates)
    ->ArgName("strings")
    ->DenseRange(1, 3)
    ->Unit(benchmark::kMillisecond);

// The grammar-level alternative to skip_until("*/"): (!"*/" ~ ANY)* through the parser state.
void skip_until_predicate_loop(benchmark::State& state) {
    const std::string& text = plain_text();
    for (auto _ : state) {
        vorn_bench::State parser(text);
        parser.repeat([](auto& s) {
            return s.sequence([](auto& q) {
                return q.lookahead(false, [](auto& p) { return p.match_string("*/"); }) &&
                       q.skip(1);
            });
        });
        if (!parser.end_of_input()) {
            state.SkipWithError("unexpected match");
            return;
        }
        benchmark::DoNotOptimize(parser.position().pos());
    }
    set_bytes(state);
}
BENCHMARK(skip_until_predicate_loop)->Unit(benchmark::kMillisecond);

}  // namespace
