#include "cli/corpus_run.hpp"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>
#include <utility>

#include "base/failure.hpp"
#include "cli/file_error.hpp"
#include "cli/input_file.hpp"
#include "vorn/settings.hpp"

namespace vorn_cli {

namespace fs = std::filesystem;

namespace {

bool is_corpus_file(const fs::directory_entry& entry) {
    std::error_code ignored;
    return entry.path().extension() == corpus_extension && entry.is_regular_file(ignored);
}

// The corpus files under the directory `dir`, sorted; see Note [finding corpus files].
void walk(const std::string& dir, std::vector<CorpusPath>& found) {
    std::vector<std::string> files;
    std::error_code error;
    fs::recursive_directory_iterator it(dir, error);
    for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (is_corpus_file(*it)) {
            files.push_back(it->path().generic_string());
        }
    }
    if (error) {
        found.push_back({dir, file_error(dir, dir, error.message())});
        return;
    }
    if (files.empty()) {
        found.push_back(
            {dir, "no corpus files (*" + std::string(corpus_extension) + ") under " + dir});
        return;
    }
    std::sort(files.begin(), files.end());
    for (std::string& file : files) {
        found.push_back({std::move(file), std::nullopt});
    }
}

// The rule a case starts from when nothing names one: the first the grammar defines, but for
// `WHITESPACE` and `COMMENT`, which the skips between tokens call and no input starts from.
// `EOI` comes first among the interpreter's rules when the grammar calls it, and no grammar
// defines it.
std::optional<vorn_vm::Rule> first_rule(const vorn_vm::Interpreter& interpreter) {
    for (const vorn_vm::Rule rule : interpreter.rules()) {
        const std::string_view name = vorn_vm::rule_name(rule);
        if (name != "EOI" && name != "WHITESPACE" && name != "COMMENT") {
            return rule;
        }
    }
    return std::nullopt;
}

// What a parse gave, as a corpus writes it.
Expectation outcome_of(const vorn_vm::ParseResult& result) {
    Expectation actual;
    if (result) {
        actual.kind = Expectation::Kind::Tree;
        actual.tree = tree_of(*result);
        return actual;
    }
    actual.kind = Expectation::Kind::Error;
    const vorn::error::LineCol start = result.error().line_col().start;
    actual.error.line = start.first;
    actual.error.column = start.second;
    actual.error.message = result.error().message();
    return actual;
}

// The key of a grammar's sources resolved against `root`.
std::string grammar_key(const std::vector<GrammarSource>& sources, const fs::path& root) {
    std::string key = root.generic_string();
    for (const GrammarSource& source : sources) {
        key += '\0';
        key += static_cast<char>('0' + static_cast<int>(source.kind));
        key += source.value;
    }
    return key;
}

}  // namespace

std::vector<CorpusPath> find_corpus_files(const std::vector<std::string>& paths) {
    std::vector<CorpusPath> found;
    for (const std::string& path : paths) {
        std::error_code error;
        const fs::file_status status = fs::status(path, error);
        if (error) {
            found.push_back({path, file_error(path, path, error.message())});
        } else if (fs::is_directory(status)) {
            walk(path, found);
        } else {
            found.push_back({path, std::nullopt});
        }
    }
    // A file named twice (given, and under a directory given) runs once, where it came first.
    std::set<std::string> seen;
    std::vector<CorpusPath> once;
    for (CorpusPath& path : found) {
        if (path.error || seen.insert(fs::path(path.path).lexically_normal().string()).second) {
            once.push_back(std::move(path));
        }
    }
    return once;
}

bool satisfies(const Expectation& expected, const Expectation& actual) {
    if (expected.kind != actual.kind) {
        return false;
    }
    switch (expected.kind) {
        case Expectation::Kind::Missing:
            return false;
        case Expectation::Kind::Tree:
            return tree_matches(expected.tree, actual.tree);
        case Expectation::Kind::Error:
            return expected.error.line == actual.error.line &&
                   expected.error.column == actual.error.column &&
                   (!expected.error.message || expected.error.message == actual.error.message);
    }
    return false;
}

CorpusRunner::CorpusRunner(CorpusRunOptions options, CaseParser parse)
    : options_(std::move(options)), parse_(std::move(parse)) {
    if (!parse_) {
        parse_ = [](const CorpusGrammar& grammar, vorn_vm::Rule rule, std::string_view input) {
            return grammar.interpreter->parse(rule, input);
        };
    }
}

const CorpusGrammar& CorpusRunner::grammar_of(const std::vector<GrammarSource>& sources,
                                              const fs::path& root) {
    const auto [it, added] = grammars_.try_emplace(grammar_key(sources, root));
    CorpusGrammar& grammar = it->second;
    if (!added) {
        return grammar;
    }
    try {
        grammar.loaded = load_grammar(sources, root);
    } catch (const vorn_base::Failure& failure) {
        grammar.unreadable = failure.message();
        return grammar;
    }
    // The checked grammar refers into the loaded text, which stays where it is from here on.
    try {
        grammar.checked = vorn_meta::check_grammar(grammar.loaded.text, grammar.loaded.sources);
    } catch (const vorn_base::Failure& failure) {
        grammar.failure = failure.message();
        return grammar;
    }
    try {
        grammar.interpreter.emplace(grammar.checked.rules, grammar.checked.used_builtins);
    } catch (const vorn_base::Failure& failure) {
        // A grammar too deep to lower names its deepest rule, as the front end's stages do.
        grammar.failure = vorn_meta::failure_rejection(failure, grammar.loaded.text,
                                                       grammar.checked, grammar.loaded.sources)
                              .message;
    }
    return grammar;
}

FileResult CorpusRunner::run_file(const std::string& path) {
    FileResult file;
    file.path = path;
    try {
        file.text = read_input_file(path);
    } catch (const vorn_base::Failure& failure) {
        file.error = failure.message();
        return file;
    }
    try {
        file.corpus = read_corpus(file.text);
    } catch (const CorpusSyntaxError& e) {
        file.error = path + ':' + std::to_string(e.line()) + ':' + std::to_string(e.column()) +
                     ": " + e.what();
        return file;
    }
    const CorpusGrammar* grammar = nullptr;
    if (!file.corpus.grammar.empty()) {
        // See Note [corpus files]: the header's paths are relative to the corpus file.
        const fs::path dir = fs::path(path).parent_path();
        std::vector<GrammarSource> sources;
        for (const std::string& grammar_path : file.corpus.grammar) {
            sources.push_back(
                {GrammarSource::Kind::File, (dir / grammar_path).lexically_normal().string()});
        }
        grammar = &grammar_of(sources, ".");
    } else if (!options_.grammar.sources.empty()) {
        grammar =
            &grammar_of(options_.grammar.sources, manifest_root(options_.grammar.manifest_dir));
    } else {
        file.error =
            path + ": names no grammar (give it a grammar: line, or run it with --grammar)";
        return file;
    }
    if (grammar->unreadable) {
        file.error = *grammar->unreadable;
        return file;
    }
    file.grammar = grammar;
    // See the class's documentation.
    vorn::set_token_errors(true);
    vorn::set_error_detail(false);
    for (std::size_t i = 0; i < file.corpus.cases.size(); ++i) {
        if (options_.filter &&
            file.corpus.cases[i].name.find(*options_.filter) == std::string::npos) {
            continue;
        }
        file.cases.push_back(run_case(file, i));
    }
    return file;
}

CaseResult CorpusRunner::run_case(const FileResult& file, std::size_t index) const {
    const CorpusCase& test = file.corpus.cases[index];
    const CorpusGrammar& grammar = *file.grammar;
    CaseResult result;
    result.index = index;
    if (grammar.failure) {
        result.problem = "the grammar does not check";
        return result;
    }
    const std::optional<std::string>& name = test.rule ? test.rule : file.corpus.rule;
    const std::optional<vorn_vm::Rule> rule =
        name ? grammar.interpreter->find_rule(*name) : first_rule(*grammar.interpreter);
    if (!rule) {
        result.problem = name ? "no rule " + *name + " in the grammar" : "the grammar has no rules";
        return result;
    }
    // The pairs name their rules through the interpreter and point into the input: they are
    // turned into values here, while both are alive.
    result.actual = outcome_of(parse_(grammar, *rule, test.input));
    result.passed = satisfies(test.expected, *result.actual);
    return result;
}

}  // namespace vorn_cli
