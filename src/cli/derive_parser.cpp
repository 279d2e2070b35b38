#include "cli/derive_parser.hpp"

#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "base/failure.hpp"
#include "cli/grammar_sources.hpp"
#include "lower/pair_shape.hpp"
#include "lower/tag_warnings.hpp"
#include "meta/docs.hpp"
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
    vorn_generator::GenerateInput input;
    input.name = command.derive.name;
    input.namespace_path = command.derive.namespace_path;
    input.header_only = command.derive.header_only;
    input.grammar_names = grammar.names;
    input.grammar_texts = std::move(grammar.file_texts);
    input.include_grammar = command.include_grammar;
    input.header_include = header_include(command);
    input.forms = command.forms;
    input.views = command.views;

    vorn_meta::FrontEndOptions options;
    options.sources = grammar.sources;
    // Generation runs beside the expression checks of a large grammar (see Note [checks beside
    // the later stages]); the front end reports nothing of it before they have passed.
    options.beside_checks = [&input, &result](vorn_meta::FrontEndResult& front_end) {
        input.used_builtins = std::move(front_end.used_builtins);
        input.docs = vorn_meta::docs::consume(*front_end.pairs);
        input.rules = std::move(front_end.rules);
        if (input.views) {
            input.shape = vorn_lower::pair_shapes(front_end.positioned_rules);
        }
        result.code = vorn_generator::generate(input);
    };
    result.front_end = vorn_meta::run_front_end(grammar.text, options);
    if (result.front_end.rejection) {
        throw vorn_base::Failure(result.front_end.rejection->message);
    }
    result.rules = std::move(input.rules);
    // With views, a tag that names no position gets no accessor: say so, as vorn check does.
    const vorn_meta::parser::Errors warnings =
        input.views
            ? vorn_lower::with_tag_warnings(result.front_end.warnings, input.shape, grammar.text)
            : result.front_end.warnings;
    if (!warnings.empty()) {
        result.warnings = vorn_meta::report_warnings(warnings, grammar.text, grammar.sources);
    }
    result.grammar_paths = std::move(grammar.paths);
    return result;
}

}  // namespace vorn_cli
