// A stand-in for the pair-shape analysis until it lands: every rule that makes pairs, with no
// children. Removed when the analysis is merged.

#include "lower/pair_shape.hpp"

namespace vorn_lower {

GrammarShape pair_shapes(const std::vector<vorn_meta::parser::ParserRule>& rules) {
    GrammarShape shape;
    for (const vorn_meta::parser::ParserRule& rule : rules) {
        if (rule.ty != vorn_meta::ast::RuleType::Silent) {
            shape.rules.push_back(PairShape{rule.name, {}, {}});
        }
    }
    return shape;
}

}  // namespace vorn_lower
