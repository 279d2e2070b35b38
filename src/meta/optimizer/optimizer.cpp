#include "meta/optimizer/optimizer.hpp"

#include <utility>

#include "meta/optimizer/concatenator.hpp"
#include "meta/optimizer/conversion.hpp"
#include "meta/optimizer/factorizer.hpp"
#include "meta/optimizer/lister.hpp"
#include "meta/optimizer/restorer.hpp"
#include "meta/optimizer/rotator.hpp"
#include "meta/optimizer/skipper.hpp"
#include "meta/optimizer/unroller.hpp"

namespace vorn_meta::optimizer {

std::vector<OptimizedRule> optimize(std::vector<ast::Rule> rules) {
    const RuleMap rule_map = to_hash_map(rules);
    std::vector<OptimizedRule> optimized;
    optimized.reserve(rules.size());
    for (ast::Rule& rule : rules) {
        ast::Rule rewritten =
            list(factor(concatenate(unroll(skip(rotate(std::move(rule)), rule_map)))));
        optimized.push_back(rule_to_optimized_rule(std::move(rewritten)));
    }
    // The restorer reads the bodies of all rules (as `to_optimized_hash_map` would map them)
    // before any is changed, and keeps nothing of them, so no copy is needed.
    const Restorer restorer(optimized);
    for (OptimizedRule& rule : optimized) {
        rule = restorer.restore(std::move(rule));
    }
    return optimized;
}

}  // namespace vorn_meta::optimizer
