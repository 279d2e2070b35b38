// Writes the JSON benchmark corpus: twitter-like.json, canada-like.json and citm-like.json,
// about SIZE bytes each (default 20,000,000), from SEED (default 2024). The same seed and size
// give byte-identical files.
//
// Usage: vorn_json_corpus OUT_DIR [--size SIZE] [--seed SEED]

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "corpus.hpp"

namespace {

bool write_file(const std::string& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    return static_cast<bool>(file);
}

bool parse_number(const char* text, std::uint64_t& value) {
    char* end = nullptr;
    value = std::strtoull(text, &end, 10);
    return end != text && *end == '\0';
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: vorn_json_corpus OUT_DIR [--size SIZE] [--seed SEED]\n";
        return 2;
    }
    const std::string dir = argv[1];
    std::uint64_t size = 20000000;
    std::uint64_t seed = 2024;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--size" || arg == "--seed") && i + 1 < argc &&
            parse_number(argv[i + 1], arg == "--size" ? size : seed)) {
            ++i;
        } else {
            std::cerr << "vorn_json_corpus: bad argument '" << arg << "'\n";
            return 2;
        }
    }

    struct Document {
        const char* file;
        std::string (*make)(std::size_t, std::uint64_t);
    };
    // Each document gets its own seed, so they do not share a random sequence.
    const Document documents[] = {
        {"twitter-like.json", vorn_bench::json::twitter_like},
        {"canada-like.json", vorn_bench::json::canada_like},
        {"citm-like.json", vorn_bench::json::citm_like},
    };
    std::uint64_t salt = 0;
    for (const Document& document : documents) {
        const std::string text = document.make(size, seed * 3 + salt++);
        const std::string path = dir + "/" + document.file;
        if (!write_file(path, text)) {
            std::cerr << "vorn_json_corpus: cannot write " << path << "\n";
            return 1;
        }
        std::cout << path << ": " << text.size() << " bytes\n";
    }
    return 0;
}
