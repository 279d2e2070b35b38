#ifndef VORN_BENCH_META_WRITER_ARGS_HPP
#define VORN_BENCH_META_WRITER_ARGS_HPP

// What the grammar writers (write_grammar.cpp, write_pegtl_grammar.cpp) share: reading the rule
// count and writing the file.

#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

namespace vorn_bench {

/// The rule count in `arg`, or 0 after telling why it is not one.
inline std::size_t rule_count(const char* program, const char* arg) {
    char* end = nullptr;
    const unsigned long long rules = std::strtoull(arg, &end, 10);
    if (end == arg || *end != '\0' || rules == 0) {
        std::cerr << program << ": bad rule count '" << arg << "'\n";
        return 0;
    }
    return static_cast<std::size_t>(rules);
}

/// Writes `text` to `path`: false after telling why it could not.
inline bool write_file(const char* program, const char* path, const std::string& text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!file) {
        std::cerr << program << ": cannot write " << path << "\n";
        return false;
    }
    return true;
}

}  // namespace vorn_bench

#endif
