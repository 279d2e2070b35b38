#ifndef VORN_BENCH_COMMON_CORPUS_COMMAND_HPP
#define VORN_BENCH_COMMON_CORPUS_COMMAND_HPP

// The command line of the benchmarks' corpus writers: `PROGRAM TARGET [--size SIZE] [--seed
// SEED]`, and the writing of one generated file. Header-only, for the small writer programs.

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

namespace vorn_bench {

/// What a corpus writer was asked for.
struct CorpusCommand {
    std::string target;  ///< the file or folder to write
    std::uint64_t size;  ///< about how many bytes a document has
    std::uint64_t seed;  ///< what the documents are drawn from
};

/// Reads `PROGRAM TARGET [--size SIZE] [--seed SEED]`, with `default_size` and seed 2024 where
/// the options are left out; or reports the usage or the bad argument on standard error, with
/// `target_name` naming the target in the usage, and gives nothing.
inline std::optional<CorpusCommand> read_corpus_command(int argc, char** argv, const char* program,
                                                        const char* target_name,
                                                        std::uint64_t default_size) {
    if (argc < 2) {
        std::cerr << "usage: " << program << ' ' << target_name << " [--size SIZE] [--seed SEED]\n";
        return std::nullopt;
    }
    CorpusCommand command{argv[1], default_size, 2024};
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        std::uint64_t* value = arg == "--size"   ? &command.size
                               : arg == "--seed" ? &command.seed
                                                 : nullptr;
        char* end = nullptr;
        if (value != nullptr && i + 1 < argc) {
            *value = std::strtoull(argv[i + 1], &end, 10);
        }
        if (end == nullptr || end == argv[i + 1] || *end != '\0') {
            std::cerr << program << ": bad argument '" << arg << "'\n";
            return std::nullopt;
        }
        ++i;
    }
    return command;
}

/// Writes `text` to `path`, reporting it on standard output, or the failure on standard error
/// with `program`'s name. Gives whether it was written.
inline bool write_corpus_file(const char* program, const std::string& path,
                              const std::string& text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!file) {
        std::cerr << program << ": cannot write " << path << "\n";
        return false;
    }
    std::cout << path << ": " << text.size() << " bytes\n";
    return true;
}

}  // namespace vorn_bench

#endif
