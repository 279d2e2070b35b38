// The JSON benchmark: vorn's generated JSON parser against peer JSON parsers, on the three
// generated corpus files (twitter-like, canada-like, citm-like).
//
// Before anything is timed, every contender must accept each whole file and reject its first
// half; a contender that does not has its benchmarks on that file fail with the reason, and
// the program exits with 1 after the run. Then, where heap_counter.cpp is built in (Linux),
// one parse per file measures the peak heap of each contender whose allocations it sees,
// reported as the counter `peak_heap_per_byte` (bytes at the peak over input bytes) and
// printed.
//
// Benchmarks are named `<contender>/<file>`; each iteration is one full parse, including the
// destruction of whatever it built. Bytes processed are set, so rates are file bytes per
// second of real time.
//
// Usage: vorn_json_bench [--corpus DIR] [Google Benchmark options]
//   DIR defaults to the corpus directory of the build tree.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "contenders.hpp"
#ifdef VORN_JSON_BENCH_COUNT_HEAP
#include "heap_counter.hpp"
#endif

namespace {

using vorn_bench::json::Contender;

struct Input {
    std::string name;  // "twitter", "canada", "citm"
    std::string text;
    std::string first_half;
};

struct Case {
    std::string error;  // empty when the contender passed the start-up checks
    double peak_heap_per_byte = -1;
};

bool read_file(const std::string& path, std::string& text) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return false;
    }
    std::ostringstream contents;
    contents << file.rdbuf();
    text = contents.str();
    return static_cast<bool>(file);
}

std::vector<Contender> all_contenders() {
    std::vector<Contender> all = vorn_bench::json::vorn_contenders();
    auto add = [&all](std::vector<Contender> more) {
        for (Contender& contender : more) {
            all.push_back(std::move(contender));
        }
    };
#ifdef VORN_JSON_BENCH_HAVE_PEGTL
    add(vorn_bench::json::pegtl_contenders());
#endif
#ifdef VORN_JSON_BENCH_HAVE_RAPIDJSON
    add(vorn_bench::json::rapidjson_contenders());
#endif
#ifdef VORN_JSON_BENCH_HAVE_SIMDJSON
    add(vorn_bench::json::simdjson_contenders());
#endif
    (void)add;
    return all;
}

// The start-up checks; the reason for failing them, or empty.
std::string check(const Contender& contender, const Input& input) {
    if (!contender.prepare(input.text)()) {
        return contender.name + " rejected " + input.name + "-like.json";
    }
    if (contender.prepare(input.first_half)()) {
        return contender.name + " accepted the first half of " + input.name + "-like.json";
    }
    return {};
}

// Peak heap of one parse, over the input size; -1 where it cannot be measured.
double peak_heap_per_byte(const Contender& contender, const Input& input) {
#ifdef VORN_JSON_BENCH_COUNT_HEAP
    if (!contender.heap_counted) {
        return -1;
    }
    const vorn_bench::json::Parse parse = contender.prepare(input.text);
    vorn_bench::heap::reset_peak();
    const std::ptrdiff_t before = vorn_bench::heap::current_bytes();
    const bool ok = parse();
    benchmark::DoNotOptimize(ok);
    return static_cast<double>(vorn_bench::heap::peak_bytes() - before) /
           static_cast<double>(input.text.size());
#else
    (void)contender;
    (void)input;
    return -1;
#endif
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::string corpus = VORN_JSON_CORPUS_DIR;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--corpus" && i + 1 < argc) {
            corpus = argv[++i];
        } else {
            std::cerr << "vorn_json_bench: unknown argument '" << arg << "'\n"
                      << "usage: vorn_json_bench [--corpus DIR] [Google Benchmark options]\n";
            return 2;
        }
    }

    // Inputs and contenders live until the end of main, after the last benchmark ran.
    std::vector<Input> inputs;
    for (const char* name : {"twitter", "canada", "citm"}) {
        Input input{name, {}, {}};
        const std::string path = corpus + "/" + name + "-like.json";
        if (!read_file(path, input.text)) {
            std::cerr << "vorn_json_bench: cannot read " << path
                      << " (build the vorn_json_corpus_files target)\n";
            return 2;
        }
        input.first_half = input.text.substr(0, input.text.size() / 2);
        inputs.push_back(std::move(input));
    }
    const std::vector<Contender> contenders = all_contenders();

    std::vector<Case> cases(contenders.size() * inputs.size());
    bool all_passed = true;
    for (std::size_t c = 0; c < contenders.size(); ++c) {
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            Case& entry = cases[c * inputs.size() + i];
            entry.error = check(contenders[c], inputs[i]);
            if (!entry.error.empty()) {
                std::cerr << "vorn_json_bench: " << entry.error << "\n";
                all_passed = false;
            } else {
                entry.peak_heap_per_byte = peak_heap_per_byte(contenders[c], inputs[i]);
                if (entry.peak_heap_per_byte >= 0) {
                    std::printf("peak heap of one parse: %-14s %-8s %6.2f bytes per input byte\n",
                                contenders[c].name.c_str(), inputs[i].name.c_str(),
                                entry.peak_heap_per_byte);
                }
            }
        }
    }
    std::fflush(stdout);

    for (std::size_t c = 0; c < contenders.size(); ++c) {
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            const Contender& contender = contenders[c];
            const Input& input = inputs[i];
            const Case& entry = cases[c * inputs.size() + i];
            benchmark::RegisterBenchmark(
                (contender.name + "/" + input.name).c_str(),
                [&contender, &input, &entry](benchmark::State& state) {
                    if (!entry.error.empty()) {
                        state.SkipWithError(entry.error.c_str());
                        return;
                    }
                    const vorn_bench::json::Parse parse = contender.prepare(input.text);
                    for (auto _ : state) {
                        if (!parse()) {
                            state.SkipWithError("a parse failed during the run");
                            break;
                        }
                    }
                    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                                            static_cast<std::int64_t>(input.text.size()));
                    if (entry.peak_heap_per_byte >= 0) {
                        state.counters["peak_heap_per_byte"] = entry.peak_heap_per_byte;
                    }
                })
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
    }

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return all_passed ? 0 : 1;
}
