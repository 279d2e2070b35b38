// Generated parsers beyond JSON, fast forms against plain forms: the template parser on the
// template document and the meta parser on the large grammar.
//
// Before anything is timed, both forms of each grammar parse the whole file and its first half
// and must agree: the same outcome, the same pairs (rule, start, end of each, in order), or the
// same error rendering. A language whose forms disagree, or whose file does not parse, has its
// benchmarks fail with the reason, and the program exits with 1 after the run.
//
// Benchmarks are named `<language>/<forms>`; each iteration is one full parse from the
// grammar's top rule, the pair tree built and destroyed. Rates are file bytes per second of
// real time.
//
// Usage: vorn_languages_bench [--template FILE] [--grammar FILE] [Google Benchmark options]

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "language_parsers.hpp"

namespace {

using vorn_bench::languages::LanguageParser;
using vorn_bench::languages::Outcome;

struct Input {
    std::string language;
    std::string path;
    std::string text;
    std::string error;  // empty when the checks passed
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

bool same(const Outcome& a, const Outcome& b) {
    return a.ok == b.ok && a.pairs == b.pairs && a.fingerprint == b.fingerprint &&
           a.error == b.error;
}

// The start-up checks for one input; the reason for failing them, or empty.
std::string check(const Input& input) {
    const std::string half = input.text.substr(0, input.text.size() / 2);
    const LanguageParser* reference = nullptr;
    Outcome whole_reference;
    Outcome half_reference;
    for (const LanguageParser& parser : vorn_bench::languages::language_parsers()) {
        if (parser.language != input.language) {
            continue;
        }
        const std::string name = input.language + "/" + std::string(parser.forms);
        const Outcome whole = parser.describe(input.text);
        if (!whole.ok) {
            return name + " rejected " + input.path + ":\n" + whole.error;
        }
        const Outcome first_half = parser.describe(half);
        if (reference == nullptr) {
            reference = &parser;
            whole_reference = whole;
            half_reference = first_half;
            std::printf("%s: %zu bytes, %zu pairs; first half %s\n", input.language.c_str(),
                        input.text.size(), whole.pairs, first_half.ok ? "accepted" : "rejected");
        } else if (!same(whole, whole_reference) || !same(first_half, half_reference)) {
            return name + " and " + input.language + "/" + std::string(reference->forms) +
                   " disagree on " + input.path;
        }
    }
    if (reference == nullptr) {
        return "no parser for " + input.language;
    }
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::vector<Input> inputs = {
        {"template", VORN_TEMPLATE_FILE, {}, {}},
        {"grammar", VORN_GRAMMAR_FILE, {}, {}},
    };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--template" || arg == "--grammar") && i + 1 < argc) {
            inputs[arg == "--template" ? 0 : 1].path = argv[++i];
        } else {
            std::cerr << "vorn_languages_bench: unknown argument '" << arg << "'\n"
                      << "usage: vorn_languages_bench [--template FILE] [--grammar FILE] "
                         "[Google Benchmark options]\n";
            return 2;
        }
    }

    bool all_passed = true;
    for (Input& input : inputs) {
        if (!read_file(input.path, input.text)) {
            std::cerr << "vorn_languages_bench: cannot read " << input.path
                      << " (build the vorn_languages_corpus_files target)\n";
            return 2;
        }
        input.error = check(input);
        if (!input.error.empty()) {
            std::cerr << "vorn_languages_bench: " << input.error << "\n";
            all_passed = false;
        }
    }
    std::fflush(stdout);

    for (const Input& input : inputs) {
        for (const LanguageParser& parser : vorn_bench::languages::language_parsers()) {
            if (parser.language != input.language) {
                continue;
            }
            const std::string name = input.language + "/" + std::string(parser.forms);
            benchmark::RegisterBenchmark(
                name.c_str(),
                [&input, &parser](benchmark::State& state) {
                    if (!input.error.empty()) {
                        state.SkipWithError(input.error.c_str());
                        return;
                    }
                    for (auto _ : state) {
                        if (!parser.parse(input.text)) {
                            state.SkipWithError("a parse failed during the run");
                            break;
                        }
                    }
                    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                                            static_cast<std::int64_t>(input.text.size()));
                })
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
    }

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return all_passed ? 0 : 1;
}
