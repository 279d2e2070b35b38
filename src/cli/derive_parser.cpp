#include "cli/derive_parser.hpp"

#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "cli/grammar_sources.hpp"
#include "generator/docs.hpp"
#include "meta/front_end.hpp"
#include "meta/warnings.hpp"

namespace vorn_cli {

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

}  // namespace

DerivedParser derive_parser(const GenerateCommand& command) {
    // The grammar text must outlive every stage: pairs, spans and names refer into it.
    LoadedGrammar grammar =
        load_grammar(command.grammar.sources, manifest_root(command.grammar.manifest_dir));

    DerivedParser result;
    vorn_generator::docs::DocComment doc_comment;
    vorn_meta::FrontEndStages stages;
    stages.inspect_pairs = [&doc_comment](const vorn_meta::parser::Pairs& pairs) {
        doc_comment = vorn_generator::docs::consume(pairs);
    };
    // Generation runs beside the expression checks of a large grammar (see Note [checks
    // beside the later stages]).
    stages.after_optimizing = [&](vorn_meta::CheckedGrammar& checked) {
        vorn_generator::GenerateInput input;
        input.name = command.derive.name;
        input.namespace_path = command.derive.namespace_path;
        input.header_only = command.derive.header_only;
        input.grammar_names = grammar.names;
        input.grammar_texts = std::move(grammar.file_texts);
        input.rules = std::move(checked.rules);
        input.used_builtins = checked.used_builtins;
        input.docs = std::move(doc_comment);
        input.include_grammar = command.include_grammar;
        input.header_include = header_include(command);

        result.code = vorn_generator::generate(input);
        result.rules = std::move(input.rules);
    };
    vorn_meta::CheckedGrammar checked =
        vorn_meta::check_grammar(grammar.text, stages, grammar.sources);
    const vorn_meta::parser::Errors warnings =
        vorn_meta::grammar_warnings(grammar.text, checked.positioned_rules);
    if (!warnings.empty()) {
        result.warnings = vorn_meta::report_warnings(warnings, grammar.text, grammar.sources);
    }
    result.grammar_paths = std::move(grammar.paths);
    result.positioned_rules = std::move(checked.positioned_rules);
    return result;
}

}  // namespace vorn_cli
