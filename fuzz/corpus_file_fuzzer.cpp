// Corpus file text through the corpus reader: a text either reads or is refused with a
// `CorpusSyntaxError`. A text that reads comes back byte for byte from a rewrite that replaces
// nothing, and a rewrite that replaces every expectation by its printed form reads back as the
// same cases (names, rules, inputs) expecting the same (see Note [corpus files]).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/corpus_file.hpp"
#include "pair_checks.hpp"

namespace {

bool same_tree(const vorn_cli::CorpusTree& a, const vorn_cli::CorpusTree& b) {
    if (a.pairs.size() != b.pairs.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.pairs.size(); ++i) {
        if (a.pairs[i].depth != b.pairs[i].depth || a.pairs[i].rule != b.pairs[i].rule ||
            a.pairs[i].text != b.pairs[i].text) {
            return false;
        }
    }
    return true;
}

bool same_expectation(const vorn_cli::Expectation& a, const vorn_cli::Expectation& b) {
    return a.kind == b.kind && same_tree(a.tree, b.tree) && a.error.line == b.error.line &&
           a.error.column == b.error.column && a.error.message == b.error.message;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    vorn_cli::CorpusFile file;
    try {
        file = vorn_cli::read_corpus(text);
    } catch (const vorn_cli::CorpusSyntaxError& e) {
        if (e.line() == 0 || e.column() == 0) {
            vorn_fuzz::finding("a corpus mistake without its place");
        }
        return 0;
    }
    if (vorn_cli::rewrite_corpus(text, file, {}) != text) {
        vorn_fuzz::finding("a rewrite replacing nothing changed the file");
    }
    std::vector<std::pair<std::size_t, std::vector<std::string>>> replacements;
    for (std::size_t i = 0; i < file.cases.size(); ++i) {
        if (file.cases[i].expected.kind != vorn_cli::Expectation::Kind::Missing) {
            replacements.emplace_back(i, vorn_cli::expectation_lines(file.cases[i].expected, {}));
        }
    }
    const std::string rewritten = vorn_cli::rewrite_corpus(text, file, replacements);
    vorn_cli::CorpusFile again;
    try {
        again = vorn_cli::read_corpus(rewritten);
    } catch (const vorn_cli::CorpusSyntaxError&) {
        vorn_fuzz::finding("a rewritten corpus file no longer reads");
    }
    if (again.grammar != file.grammar || again.rule != file.rule ||
        again.cases.size() != file.cases.size()) {
        vorn_fuzz::finding("a rewrite changed the header or the cases");
    }
    for (std::size_t i = 0; i < file.cases.size(); ++i) {
        const vorn_cli::CorpusCase& before = file.cases[i];
        const vorn_cli::CorpusCase& after = again.cases[i];
        if (before.name != after.name || before.rule != after.rule || before.input != after.input) {
            vorn_fuzz::finding("a rewrite changed a case's name, rule or input");
        }
        if (!same_expectation(before.expected, after.expected)) {
            vorn_fuzz::finding("a rewritten expectation reads back otherwise");
        }
    }
    return 0;
}
