#include "meta/optimizer/restorer.hpp"

#include <string>
#include <utility>
#include <vector>

#include "meta/box.hpp"
#include "meta/optimizer/tree_ops.hpp"

namespace vorn_meta::optimizer {

namespace {

bool is_stack_call(const std::string& name) {
    return name == "DROP" || name == "POP";
}

// True if a node of `expr.iter_top_down()` is a `Push` or a call of `DROP` or `POP`.
bool holds_stack_operation(const OptimizedExpr& expr) {
    for (const OptimizedExpr& node : expr.iter_top_down()) {
        if (node.is<OptimizedExpr::Push>()) {
            return true;
        }
        if (const auto* call = node.get_if<OptimizedExpr::Identifier>()) {
            if (is_stack_call(call->name)) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

// One frame per rule body being examined, each holding its own position in its body's walk;
// the bottom frame walks `expr` itself and has no name.
bool child_modifies_state(const OptimizedExpr& expr, const OptimizedRuleMap& rules,
                          StateCache& cache) {
    struct Frame {
        TopDownIterator at;
        const std::string* rule;
    };
    std::vector<Frame> frames{{TopDownIterator(expr), nullptr}};
    while (!frames.empty()) {
        Frame& frame = frames.back();
        if (frame.at == TopDownIterator()) {
            if (frame.rule != nullptr) {
                cache[*frame.rule] = StateEntry::Keeps;
            }
            frames.pop_back();
            continue;
        }
        const OptimizedExpr& node = *frame.at;
        ++frame.at;
        bool modifies = node.is<OptimizedExpr::Push>();
        if (const auto* call = node.get_if<OptimizedExpr::Identifier>()) {
            if (is_stack_call(call->name)) {
                modifies = true;
            } else if (auto [entry, fresh] = cache.try_emplace(call->name, StateEntry::InProgress);
                       !fresh) {
                if (entry->second == StateEntry::InProgress) {
                    entry->second = StateEntry::Keeps;
                }
                modifies = entry->second == StateEntry::Modifies;
            } else if (const auto body = rules.find(call->name); body == rules.end()) {
                entry->second = StateEntry::Keeps;
            } else {
                frames.push_back(Frame{TopDownIterator(body->second), &entry->first});
                continue;
            }
        }
        if (modifies) {
            // Every body being examined reached this node, so each of them modifies the state.
            for (const Frame& examined : frames) {
                if (examined.rule != nullptr) {
                    cache[*examined.rule] = StateEntry::Modifies;
                }
            }
            return true;
        }
    }
    return false;
}

// Note [restoring in linear time]
// Done the plain way, the restorer walks each operand of every choice, optional and repetition
// with a fresh cache: it re-walks every subtree once per enclosing branch (quadratic on a long
// chain of alternatives) and, at every call, every rule body reachable from it (quadratic in
// the grammar's size for a grammar whose rules all reach each other). It computes the same
// answers in linear time:
//   - A walk from a fresh cache answers whether one of its visited nodes is a `Push`, `DROP`,
//     `POP`, or a call of a rule from which such a node can be reached through calls; the
//     in-progress marks do not change that. Every rule reachable from the walk is examined
//     (one set to "no" while in progress is still being examined further up), a "yes" spreads
//     to every body being examined and ends the walk, and a wrong "no" is recorded only for a
//     rule that reaches a modifying node through a body still being examined, which then
//     answers "yes" and ends the walk before anyone reads it.
//   - So whether calling a rule modifies the state depends on the rule alone. The restorer
//     finds it for all rules at once: the rules whose bodies hold a modifying node directly
//     do, and so does every rule that calls one that does, found by following calls backwards.
//   - Operands are rebuilt before their parent is looked at, so every choice, optional and
//     repetition inside an operand already has its modifying operands wrapped, and what it
//     left unwrapped was found not to modify the state. The walk over an operand therefore
//     stops at those nodes (and at `RestoreOnErr`) without looking inside: each node is
//     walked once, for the nearest branch above it.
//   - Without any `Push`, `DROP` or `POP`, nothing modifies the state: the restorer then
//     builds no call graph, and leaves each rule without such a node of its own as it is.
// The restorer's test compares it with the plain way, built from `child_modifies_state`.

Restorer::Restorer(const OptimizedRuleMap& rules)
    : Restorer([&rules] {
          Bodies bodies;
          for (const auto& [name, body] : rules) {
              bodies.emplace(name, &body);
          }
          return bodies;
      }()) {}

Restorer::Restorer(const std::vector<OptimizedRule>& rules)
    : Restorer([&rules] {
          Bodies bodies;
          for (const OptimizedRule& rule : rules) {
              bodies.insert_or_assign(rule.name, &rule.expr);
          }
          return bodies;
      }()) {}

Restorer::Restorer(const Bodies& bodies) {
    // Most grammars never touch the stack: then no rule modifies it, and no call graph is
    // needed to find out.
    std::vector<std::string_view> found;  // modifying rules whose callers are still to mark
    for (const auto& [name, body] : bodies) {
        if (holds_stack_operation(*body)) {
            modifying_.emplace(name);
            found.push_back(name);
        }
    }
    if (found.empty()) {
        return;
    }
    std::unordered_map<std::string_view, std::vector<std::string_view>> callers;
    for (const auto& [name, body] : bodies) {
        for (const OptimizedExpr& node : body->iter_top_down()) {
            if (const auto* call = node.get_if<OptimizedExpr::Identifier>()) {
                if (!is_stack_call(call->name)) {
                    callers[call->name].push_back(name);
                }
            }
        }
    }
    while (!found.empty()) {
        const auto calling = callers.find(found.back());
        found.pop_back();
        if (calling == callers.end()) {
            continue;
        }
        for (const std::string_view caller : calling->second) {
            if (modifying_.emplace(caller).second) {
                found.push_back(caller);
            }
        }
    }
}

// `OptimizedExpr::map_bottom_up`, done in place.
OptimizedRule Restorer::restore(OptimizedRule rule) const {
    // Without a modifying rule to call, only a stack operation of the rule's own can make it
    // wrap anything.
    if (modifying_.empty() && !holds_stack_operation(rule.expr)) {
        return rule;
    }
    tree::rewrite_bottom_up(
        rule.expr, [this](OptimizedExpr& node) { wrap_branching_exprs(node); },
        [](const OptimizedExpr& node) { return !node.is<OptimizedExpr::RestoreOnErr>(); });
    return rule;
}

void Restorer::wrap_branching_exprs(OptimizedExpr& node) const {
    if (auto* choice = node.get_if<OptimizedExpr::Choice>()) {
        wrap_if_modifying(choice->left);
        wrap_if_modifying(choice->right);
    } else if (auto* optional = node.get_if<OptimizedExpr::Optional>()) {
        wrap_if_modifying(optional->expr);
    } else if (auto* repeat = node.get_if<OptimizedExpr::Repeat>()) {
        wrap_if_modifying(repeat->expr);
    }
}

void Restorer::wrap_if_modifying(Box<OptimizedExpr>& operand) const {
    if (modifies_state(*operand)) {
        operand = Box<OptimizedExpr>(OptimizedExpr::RestoreOnErr{std::move(operand)});
    }
}

// `child_modifies_state` of an operand whose own branches are already wrapped. See Note
// [restoring in linear time].
bool Restorer::modifies_state(const OptimizedExpr& expr) const {
    std::vector<const OptimizedExpr*> pending{&expr};
    while (!pending.empty()) {
        const OptimizedExpr& node = *pending.back();
        pending.pop_back();
        if (node.is<OptimizedExpr::Push>()) {
            return true;
        }
        if (const auto* call = node.get_if<OptimizedExpr::Identifier>()) {
            if (calls_modify(call->name)) {
                return true;
            }
            continue;
        }
        if (node.is<OptimizedExpr::Choice>() || node.is<OptimizedExpr::Optional>() ||
            node.is<OptimizedExpr::Repeat>() || node.is<OptimizedExpr::RestoreOnErr>()) {
            continue;
        }
        for (const OptimizedExpr* child : tree::children_of(node)) {
            pending.push_back(child);
        }
    }
    return false;
}

bool Restorer::calls_modify(const std::string& name) const {
    return is_stack_call(name) || modifying_.count(name) != 0;
}

OptimizedRule restore_on_err(OptimizedRule rule, const OptimizedRuleMap& rules) {
    return Restorer(rules).restore(std::move(rule));
}

}  // namespace vorn_meta::optimizer
