// Writes the benchmark grammar of generated_grammar.hpp to a file, for timing `vorn generate`
// on it.
//
// Usage: vorn_write_grammar RULES FILE

#include <iostream>

#include "generated_grammar.hpp"
#include "writer_args.hpp"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: vorn_write_grammar RULES FILE\n";
        return 2;
    }
    const std::size_t rules = vorn_bench::rule_count("vorn_write_grammar", argv[1]);
    if (rules == 0) {
        return 2;
    }
    return vorn_bench::write_file("vorn_write_grammar", argv[2], vorn_bench::make_grammar(rules))
               ? 0
               : 1;
}
