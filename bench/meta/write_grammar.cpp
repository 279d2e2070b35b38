// Writes the benchmark grammar of generated_grammar.hpp to a file, for timing `vorn generate`
// on it.
//
// Usage: vorn_write_grammar RULES FILE

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "generated_grammar.hpp"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: vorn_write_grammar RULES FILE\n";
        return 2;
    }
    char* end = nullptr;
    const unsigned long long rules = std::strtoull(argv[1], &end, 10);
    if (end == argv[1] || *end != '\0' || rules == 0) {
        std::cerr << "vorn_write_grammar: bad rule count '" << argv[1] << "'\n";
        return 2;
    }
    const std::string text = vorn_bench::make_grammar(static_cast<std::size_t>(rules));
    std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!file) {
        std::cerr << "vorn_write_grammar: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
