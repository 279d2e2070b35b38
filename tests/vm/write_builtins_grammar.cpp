// Writes a grammar that calls every built-in of the table (Note [the built-in table]), for the
// differential test: one rule per built-in calling it alone, and one calling it after a push, so
// that the stack built-ins see a stack. Generated from the table, so a new built-in is
// compared as soon as it is added.
//
// Usage: vorn_write_builtins_grammar FILE

#include <cstddef>
#include <fstream>
#include <iostream>
#include <string>

#include "meta/builtins.hpp"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: vorn_write_builtins_grammar FILE\n";
        return 2;
    }
    std::string text;
    for (std::size_t i = 0; i < vorn_meta::builtin_count; ++i) {
        const std::string name(vorn_meta::builtin_name(i));
        text += "alone_" + name + " = { " + name + " }\n";
        text += "pushed_" + name + " = { PUSH(ASCII_DIGIT+) ~ " + name + " }\n";
    }
    std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
    file << text;
    if (!file) {
        std::cerr << "vorn_write_builtins_grammar: cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
