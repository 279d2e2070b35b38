// Generated parsers beyond JSON, fast forms against plain forms: the template parser on the
// template document and the meta parser on the large grammar; and a failing parse against a
// successful one: the template document and a JSON file of the same size, each also with one
// byte changed near its end so that the parse fails there.
//
// Before anything is timed, both forms of each grammar parse the whole file and its first half
// and must agree: the same outcome, the same pairs (rule, start, end of each, in order), or the
// same error rendering; both must reject the changed copy with the same error. A language
// whose forms disagree, or whose file does not parse, has its benchmarks fail with the reason,
// and the program exits with 1 after the run.
//
// Benchmarks are named `<language>/<forms>`, and `<language>/fast_error` for the fast parser on
// the changed copy; each iteration is one full parse from the grammar's top rule, the pair tree
// built and destroyed (or the error made, with the default settings: no error detail). Rates
// are file bytes per second of real time.
//
// Usage: vorn_languages_bench [--template FILE] [--grammar FILE] [--json FILE]
//                             [Google Benchmark options]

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
    // Where the failing copy gets its error: the byte `offset` bytes after the last `marker`
    // becomes `bad`. An empty marker: no failing copy.
    std::string marker;
    std::size_t offset = 0;
    char bad = 0;
    std::string text;
    std::string failing;  // the copy with the error, or empty
    std::string error;    // empty when the checks passed
};

// The failing copy of the input's text, see Input; empty when the marker does not occur.
std::string failing_copy(const Input& input) {
    const std::size_t at =
        input.marker.empty() ? std::string::npos : input.text.rfind(input.marker);
    if (at == std::string::npos || at + input.offset >= input.text.size()) {
        return {};
    }
    std::string copy = input.text;
    copy[at + input.offset] = input.bad;
    std::printf("%s: failing copy changed at byte %zu of %zu (%.3f%%)\n", input.language.c_str(),
                at + input.offset, copy.size(),
                100.0 * static_cast<double>(at + input.offset) / static_cast<double>(copy.size()));
    return copy;
}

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
    Outcome failing_reference;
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
        const Outcome failing = input.failing.empty() ? Outcome{} : parser.describe(input.failing);
        if (failing.ok) {
            return name + " accepted the failing copy of " + input.path;
        }
        if (reference == nullptr) {
            reference = &parser;
            whole_reference = whole;
            half_reference = first_half;
            failing_reference = failing;
            std::printf("%s: %zu bytes, %zu pairs; first half %s\n", input.language.c_str(),
                        input.text.size(), whole.pairs, first_half.ok ? "accepted" : "rejected");
        } else if (!same(whole, whole_reference) || !same(first_half, half_reference) ||
                   !same(failing, failing_reference)) {
            return name + " and " + input.language + "/" + std::string(reference->forms) +
                   " disagree on " + input.path;
        }
    }
    if (reference == nullptr) {
        return "no parser for " + input.language;
    }
    return {};
}

// One benchmark: full parses of `text` that must end in `expected` (success or failure).
void register_parse(const std::string& name, const Input& input, const LanguageParser& parser,
                    const std::string& text, bool expected) {
    benchmark::RegisterBenchmark(
        name.c_str(),
        [&input, &parser, &text, expected](benchmark::State& state) {
            if (!input.error.empty()) {
                state.SkipWithError(input.error.c_str());
                return;
            }
            for (auto _ : state) {
                if (parser.parse(text) != expected) {
                    state.SkipWithError("a parse had another outcome during the run");
                    break;
                }
            }
            state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                                    static_cast<std::int64_t>(text.size()));
        })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // The failing copies: the template's last `{% endif` made `{% )ndif`, and the last
    // member of the JSON text with `=` for its colon.
    std::vector<Input> inputs = {
        {"template", VORN_TEMPLATE_FILE, "{% endif", 3, ')', {}, {}, {}},
        {"grammar", VORN_GRAMMAR_FILE, {}, 0, 0, {}, {}, {}},
        {"json", VORN_FAILING_JSON_FILE, "\":", 1, '=', {}, {}, {}},
    };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto named = [&inputs](const std::string& option) -> Input* {
            for (Input& input : inputs) {
                if (option == "--" + input.language) {
                    return &input;
                }
            }
            return nullptr;
        };
        if (Input* input = named(arg); input != nullptr && i + 1 < argc) {
            input->path = argv[++i];
        } else {
            std::cerr << "vorn_languages_bench: unknown argument '" << arg << "'\n"
                      << "usage: vorn_languages_bench [--template FILE] [--grammar FILE] "
                         "[--json FILE] [Google Benchmark options]\n";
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
        input.failing = failing_copy(input);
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
            register_parse(name, input, parser, input.text, true);
            if (!input.failing.empty() && parser.forms == "fast") {
                register_parse(name + "_error", input, parser, input.failing, false);
            }
        }
    }

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return all_passed ? 0 : 1;
}
