// Writes the template benchmark's document: about SIZE bytes (default 10,000,000) from SEED
// (default 2024). The same seed and size give byte-identical files.
//
// Usage: vorn_template_corpus FILE [--size SIZE] [--seed SEED]

#include "../common/corpus_command.hpp"
#include "template_writer.hpp"

int main(int argc, char** argv) {
    constexpr const char* program = "vorn_template_corpus";
    const auto command = vorn_bench::read_corpus_command(argc, argv, program, "FILE", 10000000);
    if (!command) {
        return 2;
    }
    const std::string text = vorn_bench::languages::template_document(command->size, command->seed);
    return vorn_bench::write_corpus_file(program, command->target, text) ? 0 : 1;
}
