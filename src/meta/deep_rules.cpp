#include "meta/deep_rules.hpp"

#include <utility>
#include <variant>

#include "base/depth_guard.hpp"
#include "meta/validator/findings.hpp"

namespace vorn_meta {

// Note [naming the deep rule]
// A walk that runs out of levels ends the run with a `Failure` of no place (see Note [deep
// grammars]): the walks are many, several run over all rules at once or on other threads, and
// none should pay for knowing which rule it is in. So where the failure ends the run, the rule
// it names is the one that nests most deeply, measured as the walks spend their levels: every
// walk takes a level or a few per node of real nesting (a parenthesis, an operator) and one for
// a whole chain of `~` or `|`, so the deepest rule is the one that takes the most of every
// walk's stack. The conversion with spans, which meets the rules one at a time, names the rule
// it is converting instead.

std::size_t nesting_depth(const parser::ParserNode& node) {
    std::size_t deepest = 0;
    std::vector<std::pair<const parser::ParserNode*, std::size_t>> pending{{&node, 1}};
    while (!pending.empty()) {
        const parser::ParserNode* at = pending.back().first;
        const std::size_t depth = pending.back().second;
        pending.pop_back();
        deepest = depth > deepest ? depth : deepest;
        const std::size_t kind = at->expr.index();
        const bool chain = nodes::is_chain_link(at->expr);
        nodes::for_each_child(at->expr, [&](const Box<parser::ParserNode>& child) {
            const bool same_chain = chain && child->expr.index() == kind;
            pending.emplace_back(&*child, same_chain ? depth : depth + 1);
        });
    }
    return deepest;
}

parser::Errors too_deep_errors(const std::vector<parser::ParserRule>& rules) {
    const parser::ParserRule* deepest = nullptr;
    std::size_t deepest_depth = 0;
    for (const parser::ParserRule& rule : rules) {
        const std::size_t depth = nesting_depth(rule.node);
        if (deepest == nullptr || depth > deepest_depth) {
            deepest = &rule;
            deepest_depth = depth;
        }
    }
    parser::Errors errors;
    if (deepest != nullptr) {
        errors.push_back(
            validator::error_at(deepest->span, vorn_base::too_deep_rule_message(deepest->name)));
    }
    return errors;
}

}  // namespace vorn_meta
