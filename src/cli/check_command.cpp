#include "cli/check_command.hpp"

#include <iostream>
#include <string>

#include "base/failure.hpp"
#include "cli/command_options.hpp"
#include "cli/finish.hpp"
#include "cli/grammar_sources.hpp"
#include "lower/pair_shape.hpp"
#include "lower/pair_shape_text.hpp"
#include "lower/tag_warnings.hpp"
#include "meta/front_end.hpp"
#include "meta/optimizer/render.hpp"
#include "meta/warnings.hpp"
#include "report/output_buffer.hpp"
#include "report/visible_message.hpp"
#include "vorn/detail/quoted_text.hpp"

namespace vorn_cli {

namespace {

// The shapes of the checked grammar's pairs; a grammar too deep for the analysis ends the run
// as one too deep for the front end would.
vorn_lower::GrammarShape shapes_of(const LoadedGrammar& grammar,
                                   const vorn_meta::FrontEndResult& checked) {
    try {
        return vorn_lower::pair_shapes(checked.positioned_rules);
    } catch (const vorn_base::Failure& failure) {
        throw vorn_base::Failure(
            vorn_meta::failure_rejection(failure, grammar.text, checked, grammar.sources).message);
    }
}

}  // namespace

void run_check(const std::vector<std::string_view>& arguments) {
    const CheckCommand command = parse_check_command(arguments);
    // The grammar text must outlive the checked grammar, which refers into it.
    const LoadedGrammar grammar =
        load_grammar(command.grammar.sources, manifest_root(command.grammar.manifest_dir));
    const vorn_meta::FrontEndResult checked =
        vorn_meta::check_grammar(grammar.text, grammar.sources);
    const vorn_lower::GrammarShape shape = shapes_of(grammar, checked);
    // Warnings go to standard error and leave the exit status alone.
    const vorn_meta::parser::Errors warnings =
        vorn_lower::with_tag_warnings(checked.warnings, shape, grammar.text);
    if (!warnings.empty()) {
        std::cerr << "warning: "
                  << vorn_report::visible_message(
                         vorn_meta::report_warnings(warnings, grammar.text, grammar.sources))
                  << '\n';
    }
    if (command.show_optimized) {
        vorn_report::OutputBuffer out(std::cout);
        for (const vorn_meta::optimizer::OptimizedRule& rule : checked.rules) {
            std::string& text = out.text();
            text += rule.name;
            text += " = ";
            text += vorn_meta::ast::rule_type_names(rule.ty).opening;
            text += ' ';
            vorn::detail::append_escaped(text, vorn_meta::optimizer::to_string(rule.expr),
                                         vorn::detail::EscapeStyle::Message);
            text += " }\n";
            out.item_done();
        }
    }
    if (command.shape) {
        std::cout << (*command.shape == ShapeFormat::Json ? vorn_lower::shape_json(shape) + "\n"
                                                          : vorn_lower::shape_text(shape))
                  << std::flush;
    }
    // See Note [leaving the trees to the system].
    finish(0);
}

}  // namespace vorn_cli
