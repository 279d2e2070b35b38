// One parse of one file with one generated parser, for counting instructions under callgrind:
// the parse runs inside vorn_bench_measured_parse, so `valgrind --tool=callgrind
// --toggle-collect=vorn_bench_measured_parse` counts it alone (reading the file, choosing the
// parser and exiting stay out). bench/callgrind.sh runs it.
//
// Usage: vorn_parse_once LANGUAGE FORMS FILE
//   LANGUAGE: json (the JSON example's grammar), template or grammar; FORMS: fast or plain.
// Exits with 0 when the whole file parsed, 1 when it did not, 2 on bad arguments.

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "language_parsers.hpp"

using vorn_bench::languages::LanguageParser;

extern "C" {
/// Runs `parse` on the `size` bytes at `data`: the one call callgrind counts.
[[gnu::noinline]] bool vorn_bench_measured_parse(bool (*parse)(std::string_view), const char* data,
                                                 std::size_t size);
}

bool vorn_bench_measured_parse(bool (*parse)(std::string_view), const char* data,
                               std::size_t size) {
    return parse(std::string_view(data, size));
}

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: vorn_parse_once LANGUAGE FORMS FILE\n"
                     "  LANGUAGE: json, template or grammar; FORMS: fast or plain\n";
        return 2;
    }
    const std::string_view language = argv[1];
    const std::string_view forms = argv[2];
    const std::vector<LanguageParser>& parsers = vorn_bench::languages::language_parsers();
    bool (*parse)(std::string_view) = nullptr;
    for (const LanguageParser& parser : parsers) {
        if (parser.language == language && parser.forms == forms) {
            parse = parser.parse;
        }
    }
    if (parse == nullptr) {
        std::cerr << "vorn_parse_once: no parser for " << language << " with the " << forms
                  << " forms\n";
        return 2;
    }

    std::ifstream file(argv[3], std::ios::binary);
    std::ostringstream contents;
    contents << file.rdbuf();
    if (!file) {
        std::cerr << "vorn_parse_once: cannot read " << argv[3] << "\n";
        return 2;
    }
    const std::string text = contents.str();
    if (!vorn_bench_measured_parse(parse, text.data(), text.size())) {
        std::cerr << "vorn_parse_once: " << argv[3] << " does not parse as " << language << "\n";
        return 1;
    }
    std::cout << text.size() << " bytes parsed\n";
    return 0;
}
