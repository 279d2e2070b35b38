#include "cli/derive_parser.hpp"

#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "cli/grammar_sources.hpp"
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
    vorn_meta::ParsedGrammar parsed = vorn_meta::parse_grammar(grammar.text, grammar.sources);

    vorn_generator::GenerateInput input;
    input.name = command.derive.name;
    input.namespace_path = command.derive.namespace_path;
    input.header_only = command.derive.header_only;
    input.grammar_names = grammar.names;
    input.grammar_texts = std::move(grammar.file_texts);
    input.used_builtins = std::move(parsed.used_builtins);
    input.docs = vorn_meta::docs::consume(parsed.pairs);
    input.include_grammar = command.include_grammar;
    input.header_include = header_include(command);
    input.forms = command.forms;

    DerivedParser result;
    result.positioned_rules = vorn_meta::position_rules(parsed, grammar.text, grammar.sources);
    // Generation runs beside the expression checks of a large grammar, and reports nothing
    // before they have passed (see Note [checks beside the later stages]).
    vorn_meta::PendingChecks checks =
        vorn_meta::start_checks(result.positioned_rules, grammar.text, grammar.sources);
    try {
        input.rules = vorn_meta::optimize_rules(result.positioned_rules);
        result.code = vorn_generator::generate(input);
    } catch (...) {
        checks.wait_and_rethrow();
    }
    checks.wait();
    result.rules = std::move(input.rules);

    const vorn_meta::parser::Errors warnings =
        vorn_meta::grammar_warnings(grammar.text, result.positioned_rules);
    if (!warnings.empty()) {
        result.warnings = vorn_meta::report_warnings(warnings, grammar.text, grammar.sources);
    }
    result.grammar_paths = std::move(grammar.paths);
    return result;
}

}  // namespace vorn_cli
