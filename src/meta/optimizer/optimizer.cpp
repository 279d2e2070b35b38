#include "meta/optimizer/optimizer.hpp"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/chunks.hpp"
#include "meta/optimizer/concatenator.hpp"
#include "meta/optimizer/conversion.hpp"
#include "meta/optimizer/factorizer.hpp"
#include "meta/optimizer/lister.hpp"
#include "meta/optimizer/restorer.hpp"
#include "meta/optimizer/rotator.hpp"
#include "meta/optimizer/skipper.hpp"
#include "meta/optimizer/tree_ops.hpp"
#include "meta/optimizer/unroller.hpp"

namespace vorn_meta::optimizer {

namespace {

// Adds the name of every call in `expr` to `out`.
void add_calls(const ast::Expr& expr, std::vector<std::string_view>& out) {
    std::vector<const ast::Expr*> pending{&expr};
    while (!pending.empty()) {
        const ast::Expr& node = *pending.back();
        pending.pop_back();
        if (const auto* call = node.get_if<ast::Identifier>()) {
            out.push_back(call->name);
        }
        for (const ast::Expr* child : tree::children_of(node)) {
            pending.push_back(child);
        }
    }
}

// Note [bodies for the skipper]
// The skipper reads rule bodies as written, so they are copied before the rewrites start. It
// only ever looks up names that it meets inside the operand of a `!` in an atomic rule, or,
// transitively, in the bodies of rules so named. Only those bodies are copied: for most
// grammars that is none at all, instead of a copy of the whole grammar.
RuleMap skipper_bodies(const std::vector<ast::Rule>& rules) {
    std::unordered_map<std::string_view, const ast::Expr*> bodies;
    for (const ast::Rule& rule : rules) {
        bodies.insert_or_assign(rule.name, &rule.expr);  // a later rule of a name wins
    }
    std::vector<std::string_view> pending;
    for (const ast::Rule& rule : rules) {
        if (rule.ty != ast::RuleType::Atomic) {
            continue;
        }
        std::vector<const ast::Expr*> nodes{&rule.expr};
        while (!nodes.empty()) {
            const ast::Expr& node = *nodes.back();
            nodes.pop_back();
            if (const auto* negative = node.get_if<ast::NegativePredicate>()) {
                add_calls(*negative->expr, pending);
                continue;
            }
            for (const ast::Expr* child : tree::children_of(node)) {
                nodes.push_back(child);
            }
        }
    }
    RuleMap map;
    while (!pending.empty()) {
        const std::string_view name = pending.back();
        pending.pop_back();
        const auto body = bodies.find(name);
        if (body == bodies.end() || map.count(std::string(name)) != 0) {
            continue;
        }
        map.emplace(std::string(name), tree::clone(*body->second));
        add_calls(*body->second, pending);
    }
    return map;
}

}  // namespace

std::vector<OptimizedRule> optimize(std::vector<ast::Rule> rules) {
    const RuleMap rule_map = skipper_bodies(rules);
    // Each rule is rewritten on its own, reading only `rule_map`: the rules go through in
    // chunks, in parallel (see Note [rules in parallel chunks]).
    std::vector<std::vector<OptimizedRule>> chunks = vorn_base::map_chunks(
        rules.size(), vorn_base::min_rules_per_thread,
        [&rules, &rule_map](std::size_t begin, std::size_t end) {
            std::vector<OptimizedRule> chunk;
            chunk.reserve(end - begin);
            for (std::size_t i = begin; i < end; ++i) {
                ast::Rule rewritten =
                    list(factor(concatenate(unroll(skip(rotate(std::move(rules[i])), rule_map)))));
                chunk.push_back(rule_to_optimized_rule(std::move(rewritten)));
            }
            return chunk;
        });
    std::vector<OptimizedRule> optimized;
    optimized.reserve(rules.size());
    for (std::vector<OptimizedRule>& chunk : chunks) {
        std::move(chunk.begin(), chunk.end(), std::back_inserter(optimized));
    }
    // The restorer reads the bodies of all rules (as `to_optimized_hash_map` would map them)
    // before any is changed, and keeps nothing of them, so no copy is needed; restoring reads
    // only what it gathered, so the rules go through in parallel again.
    const Restorer restorer(optimized);
    static_cast<void>(
        vorn_base::map_chunks(optimized.size(), vorn_base::min_rules_per_thread,
                              [&restorer, &optimized](std::size_t begin, std::size_t end) {
                                  for (std::size_t i = begin; i < end; ++i) {
                                      optimized[i] = restorer.restore(std::move(optimized[i]));
                                  }
                                  return true;
                              }));
    return optimized;
}

}  // namespace vorn_meta::optimizer
