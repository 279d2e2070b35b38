// Writes the template benchmark's document: about SIZE bytes (default 10,000,000) from SEED
// (default 2024). The same seed and size give byte-identical files.
//
// Usage: vorn_template_corpus FILE [--size SIZE] [--seed SEED]

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "template_writer.hpp"

namespace {

bool parse_number(const char* text, std::uint64_t& value) {
    char* end = nullptr;
    value = std::strtoull(text, &end, 10);
    return end != text && *end == '\0';
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: vorn_template_corpus FILE [--size SIZE] [--seed SEED]\n";
        return 2;
    }
    const std::string path = argv[1];
    std::uint64_t size = 10000000;
    std::uint64_t seed = 2024;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--size" || arg == "--seed") && i + 1 < argc &&
            parse_number(argv[i + 1], arg == "--size" ? size : seed)) {
            ++i;
        } else {
            std::cerr << "vorn_template_corpus: bad argument '" << arg << "'\n";
            return 2;
        }
    }
    const std::string text = vorn_bench::languages::template_document(size, seed);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!file) {
        std::cerr << "vorn_template_corpus: cannot write " << path << "\n";
        return 1;
    }
    std::cout << path << ": " << text.size() << " bytes\n";
    return 0;
}
