#ifndef VORN_CLI_DERIVE_PARSER_HPP
#define VORN_CLI_DERIVE_PARSER_HPP

#include <filesystem>
#include <vector>

#include "cli/generate_options.hpp"
#include "generator/generator.hpp"
#include "meta/front_end.hpp"
#include "meta/optimizer/optimized_expr.hpp"

namespace vorn_cli {

/// The outcome of a generation run.
struct DerivedParser {
    vorn_generator::GeneratedCode code;                ///< the files' text
    std::vector<std::filesystem::path> grammar_paths;  ///< every grammar file read (dependencies)
    /// What the front end made of the grammar (its optimized rules moved into `rules`).
    vorn_meta::FrontEndResult front_end;
    /// The optimized rules the code was generated from.
    std::vector<vorn_meta::optimizer::OptimizedRule> rules;
    /// What the grammar most likely got wrong without being unsound, rendered with each
    /// warning in its source (`vorn_meta::report_warnings`); empty when there is nothing.
    std::string warnings;
};

/// Runs the whole pipeline for one `vorn generate` command: load and join the grammar sources,
/// run the front end over them (see Note [front end stages]) and, beside its checks, collect
/// the doc comments and generate the code. Every failure throws `vorn_base::Failure`
/// with the run's one message: "error parsing\n" and the rendered syntax error (meta rule
/// names shown in their display forms), "grammar error\n\n" and every error of a failing check,
/// or a source or generation failure.
///
/// The result keeps the rule trees rather than freeing them along the way: freeing a large
/// grammar's trees takes a while, which a caller about to end its process can leave out (see
/// Note [leaving the trees to the system]).
DerivedParser derive_parser(const GenerateCommand& command);

}  // namespace vorn_cli

#endif
