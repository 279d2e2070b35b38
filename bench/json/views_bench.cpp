// The JSON tree walked through the typed views against the same walk through raw pairs: every
// value visited, every string's text and every other leaf's text read, over the generated
// corpus, parsed once before timing. The views hold a pair each and find their children in the
// token queue in place, so the two walks should take the same time.
//
// Both walks count the values they visit and the bytes of text they read, and the benchmark
// fails if the counts differ.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "JsonParser.hpp"

namespace {

using Pair = vorn::iterators::Pair<json::Rule>;
namespace views = json::views;

// What a walk saw.
struct Tally {
    std::size_t values = 0;
    std::size_t text_bytes = 0;
};

// The walk as pair-walking code writes it: a switch over each pair's rule.
void walk_pairs(const Pair& pair, Tally& tally) {
    ++tally.values;
    switch (pair.as_rule()) {
        case json::Rule::object:
        case json::Rule::member:
        case json::Rule::array:
            for (const Pair& child : pair.into_inner()) {
                walk_pairs(child, tally);
            }
            break;
        case json::Rule::string:
            tally.text_bytes += pair.into_inner().peek()->as_str().size();
            break;
        case json::Rule::number:
        case json::Rule::true_:
        case json::Rule::false_:
        case json::Rule::null:
        case json::Rule::contents:
        case json::Rule::EOI:
            tally.text_bytes += pair.as_str().size();
            break;
        case json::Rule::json:
        case json::Rule::value:
        case json::Rule::char_:
        case json::Rule::int_:
        case json::Rule::WHITESPACE:
            break;  // silent: no pairs
    }
}

// The same walk through the views: an overload per view type.
class ViewWalker {
  public:
    explicit ViewWalker(Tally& tally) : tally_(tally) {}

    void operator()(const views::object& object) {
        ++tally_.values;
        for (const views::member& member : object.member()) {
            (*this)(member);
        }
    }
    void operator()(const views::member& member) {
        ++tally_.values;
        vorn::visit_children(member, *this);
    }
    void operator()(const views::array& array) {
        ++tally_.values;
        vorn::visit_children(array, *this);
    }
    void operator()(const views::string& string) {
        ++tally_.values;
        tally_.text_bytes += string.contents().text().size();
    }
    template <class Leaf>
    void operator()(const Leaf& leaf) {
        ++tally_.values;
        tally_.text_bytes += leaf.text().size();
    }

  private:
    Tally& tally_;
};

std::string read_corpus(const char* name) {
    std::ifstream file(std::string(VORN_JSON_CORPUS_DIR) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

template <bool through_views>
void walk(benchmark::State& state, const char* name) {
    const std::string input = read_corpus(name);
    const auto parsed = json::JsonParser::parse(json::Rule::json, input);
    if (input.empty() || !parsed) {
        state.SkipWithError("cannot read or parse the corpus file");
        return;
    }
    const Pair top = *parsed->peek();
    Tally pairs_tally;
    walk_pairs(top, pairs_tally);
    for (auto _ : state) {
        Tally tally;
        if constexpr (through_views) {
            ViewWalker walker(tally);
            json::visit_view(top, walker);
        } else {
            walk_pairs(top, tally);
        }
        benchmark::DoNotOptimize(tally);
        if (tally.values != pairs_tally.values || tally.text_bytes != pairs_tally.text_bytes) {
            state.SkipWithError("the walks saw different trees");
            return;
        }
    }
    state.counters["values"] = static_cast<double>(pairs_tally.values);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(input.size()));
}

void pairs_twitter(benchmark::State& state) {
    walk<false>(state, "twitter-like.json");
}
void views_twitter(benchmark::State& state) {
    walk<true>(state, "twitter-like.json");
}
void pairs_canada(benchmark::State& state) {
    walk<false>(state, "canada-like.json");
}
void views_canada(benchmark::State& state) {
    walk<true>(state, "canada-like.json");
}
void pairs_citm(benchmark::State& state) {
    walk<false>(state, "citm-like.json");
}
void views_citm(benchmark::State& state) {
    walk<true>(state, "citm-like.json");
}

BENCHMARK(pairs_twitter)->Unit(benchmark::kMillisecond);
BENCHMARK(views_twitter)->Unit(benchmark::kMillisecond);
BENCHMARK(pairs_canada)->Unit(benchmark::kMillisecond);
BENCHMARK(views_canada)->Unit(benchmark::kMillisecond);
BENCHMARK(pairs_citm)->Unit(benchmark::kMillisecond);
BENCHMARK(views_citm)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
