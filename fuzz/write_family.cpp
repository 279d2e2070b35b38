// Writes the grammar family of family_fuzzer.cpp: `write_family DIR` writes DIR/Family0.vorn ...
// DIR/Family7.vorn, the first eight grammars that the random grammar writer makes from the
// seeds 0, 1, 2, ... and that the front end accepts. The same build of the writer always
// writes the same files. Exits 1 if it cannot write them.

#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/failure.hpp"
#include "byte_source.hpp"
#include "meta/front_end.hpp"
#include "random_grammar.hpp"

namespace {

constexpr int family_size = 8;
// Far more seeds than eight grammars ever take, so that a broken writer fails the build
// instead of looping.
constexpr std::uint64_t max_seed = 10000;

bool accepted(const std::string& text) {
    try {
        static_cast<void>(vorn_meta::check_grammar(text));
        return true;
    } catch (const vorn_base::Failure&) {
        return false;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path dir(argv[1]);
    try {
        fs::create_directories(dir);
        int written = 0;
        for (std::uint64_t seed = 0; written < family_size && seed < max_seed; ++seed) {
            vorn_fuzz::SeededBytes bytes(seed);
            const std::string text = vorn_fuzz::random_grammar(bytes);
            if (!accepted(text)) {
                continue;
            }
            const fs::path path = dir / ("Family" + std::to_string(written) + ".vorn");
            std::ofstream out(path, std::ios::binary);
            out << "// Written by write_family from seed " << seed << "; do not edit.\n" << text;
            if (!out.flush()) {
                std::fprintf(stderr, "cannot write %s\n", path.string().c_str());
                return 1;
            }
            ++written;
        }
        if (written < family_size) {
            std::fprintf(stderr, "only %d of the first %llu seeds give accepted grammars\n",
                         written, static_cast<unsigned long long>(max_seed));
            return 1;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
