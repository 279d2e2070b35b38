#include "generator/derive_parser.hpp"

#include <filesystem>
#include <future>
#include <string>
#include <system_error>
#include <utility>

#include "generator/docs.hpp"
#include "generator/grammar_sources.hpp"
#include "meta/chunks.hpp"
#include "meta/failure.hpp"
#include "meta/optimizer/optimizer.hpp"
#include "meta/parser/parser.hpp"
#include "meta/unwrap_or_report.hpp"
#include "meta/validator.hpp"

namespace vorn_generator {

namespace {

// How the source names the header in its #include: the path from the source's directory to
// the header, so that the pair compiles wherever they were written.
std::string header_include(const GenerateCommand& command) {
    if (!command.source) {
        return command.header.filename().string();
    }
    std::error_code error;
    const std::filesystem::path from =
        std::filesystem::absolute(*command.source, error).parent_path();
    const std::filesystem::path to = std::filesystem::absolute(command.header, error);
    const std::filesystem::path relative = to.lexically_relative(from);
    return error || relative.empty() ? command.header.filename().string()
                                     : relative.generic_string();
}

// Note [checks beside the later stages]
// The expression checks (`validate_ast`) only read the positioned rules, and conversion,
// optimization and generation never look at their outcome: they are tree rewrites that hold
// for any rules the meta parser accepts, left-recursive or not (see Note [choices through
// rules]). So for a large grammar the checks run on a thread of their own beside those stages,
// and the run waits for them before it returns. A failed check is still the run's error: it
// is reported in place of the generated code, or of whatever a later stage threw, just as if
// the checks had run first. Small grammars are checked first, on the calling thread.

}  // namespace

DerivedParser derive_parser(const GenerateCommand& command) {
    using vorn_meta::parser::grammar::Rule;

    // The grammar text must outlive every stage: pairs, spans and names refer into it.
    LoadedGrammar grammar = load_grammar(command.sources, manifest_root(command.manifest_dir));

    auto parsed = vorn_meta::parser::parse(Rule::grammar_rules, grammar.text);
    if (!parsed) {
        const auto renamed = parsed.error().renamed_rules(
            [](Rule rule) { return std::string(vorn_meta::parser::rename_meta_rule(rule)); });
        throw vorn_meta::Failure("error parsing \n" + renamed.format());
    }
    const vorn_meta::parser::Pairs& pairs = *parsed;

    std::vector<std::string> used =
        vorn_meta::unwrap_or_report(vorn_meta::validator::validate_pairs(pairs));
    docs::DocComment doc_comment = docs::consume(pairs);
    // `consume_rules` step by step, keeping the positioned rules for the result.
    std::vector<vorn_meta::parser::ParserRule> positioned =
        vorn_meta::unwrap_or_report(vorn_meta::parser::consume_rules_with_spans(pairs));
    const auto check = [&positioned] {
        const vorn_meta::parser::Errors errors = vorn_meta::validator::validate_ast(positioned);
        if (!errors.empty()) {
            throw vorn_meta::Failure(vorn_meta::report(errors));
        }
    };
    // See Note [checks beside the later stages].
    std::future<void> checked;
    if (vorn_meta::chunk_count(positioned.size(), vorn_meta::min_rules_per_thread) > 1) {
        checked = vorn_meta::start_task(check);
    } else {
        check();
    }

    DerivedParser result;
    try {
        std::vector<vorn_meta::optimizer::OptimizedRule> optimized =
            vorn_meta::optimizer::optimize(vorn_meta::parser::convert_rules(positioned));

        GenerateInput input;
        input.derive = command.derive;
        input.grammar_names = grammar.names;
        input.grammar_texts = std::move(grammar.file_texts);
        input.rules = std::move(optimized);
        input.used_builtins = std::move(used);
        input.docs = std::move(doc_comment);
        input.include_grammar = command.include_grammar;
        input.header_include = header_include(command);

        result.code = generate(input);
        result.rules = std::move(input.rules);
    } catch (...) {
        if (checked.valid()) {
            checked.get();  // a failed check is the run's error, whatever came after it
        }
        throw;
    }
    if (checked.valid()) {
        checked.get();
    }
    result.grammar_paths = std::move(grammar.paths);
    result.positioned_rules = std::move(positioned);
    return result;
}

}  // namespace vorn_generator
