#ifndef VORN_GENERATOR_GENERATOR_HPP
#define VORN_GENERATOR_GENERATOR_HPP

#include <string>
#include <vector>

#include "lower/forms.hpp"
#include "lower/pair_shape.hpp"
#include "meta/docs.hpp"
#include "meta/optimizer/optimized_expr.hpp"

namespace vorn_generator {

/// The text of the generated files.
struct GeneratedCode {
    std::string header;  ///< the header: include constant, `Rule`, the parser type
    std::string source;  ///< the source with the rule functions; empty in header-only mode
};

/// Everything the emitted files are made from.
struct GenerateInput {
    std::string name;                        ///< the parser type, a C++ identifier
    std::string namespace_path;              ///< e.g. `acme::json`; empty for the global one
    bool header_only = false;                ///< one header holding everything
    std::vector<std::string> grammar_names;  ///< grammar files as named by the user
    std::vector<std::string> grammar_texts;  ///< their texts, for the include constant
    std::vector<vorn_meta::optimizer::OptimizedRule> rules;  ///< in definition order
    std::vector<std::string> used_builtins;                  ///< built-ins the grammar calls
    vorn_meta::docs::DocComment docs;                        ///< doc comments
    bool include_grammar = true;                             ///< emit the grammar texts constant
    std::string header_include;  ///< how the source includes the header (`"json.hpp"`)
    vorn_lower::Forms forms = vorn_lower::Forms::Fast;  ///< the forms of the rule functions
    bool views = true;               ///< emit the typed views (see Note [generated views])
    vorn_lower::GrammarShape shape;  ///< the rules' shapes, which the views are made from
};

/// The generated header and source. Deterministic: the same input gives the same bytes. Throws
/// `vorn_base::Failure` when two rule names map to one C++ identifier.
GeneratedCode generate(const GenerateInput& input);

}  // namespace vorn_generator

#endif
