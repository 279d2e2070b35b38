// Writes the JSON benchmark corpus: twitter-like.json, canada-like.json and citm-like.json,
// about SIZE bytes each (default 20,000,000), from SEED (default 2024). The same seed and size
// give byte-identical files.
//
// Usage: vorn_json_corpus OUT_DIR [--size SIZE] [--seed SEED]

#include <cstdint>
#include <string>

#include "../common/corpus_command.hpp"
#include "corpus.hpp"

int main(int argc, char** argv) {
    constexpr const char* program = "vorn_json_corpus";
    const auto command = vorn_bench::read_corpus_command(argc, argv, program, "OUT_DIR", 20000000);
    if (!command) {
        return 2;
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
        const std::string text = document.make(command->size, command->seed * 3 + salt++);
        if (!vorn_bench::write_corpus_file(program, command->target + "/" + document.file, text)) {
            return 1;
        }
    }
    return 0;
}
