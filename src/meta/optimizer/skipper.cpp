#include "meta/optimizer/skipper.hpp"

#include <string_view>
#include <unordered_set>
#include <utility>

#include "meta/optimizer/tree_ops.hpp"

namespace vorn_meta::optimizer {

// Note [choices through rules]
// Collecting the strings follows rule names: a name met where a literal could stand continues
// in the rule's body, and a name on the left of a choice is collected from the rule's body on
// its own before the right operand. Both are done with one stack of expressions still to
// collect, so a long chain of rules needs no machine stack; a marker below each body on the
// stack ends that rule's turn. A rule reached again while its own body is still being
// collected (`q = { "a" | q }`) would make the collection go round forever, so it fails
// instead and the repetition stays as it is. Only left-recursive grammars, which the validator
// rejects, contain such a rule.
std::optional<std::vector<std::string>> populate_choices(const ast::Expr& expr,
                                                         const RuleMap& rules,
                                                         std::vector<std::string> choices) {
    struct Item {
        const ast::Expr* expr;   // what to collect next, or nullptr for the end of a body
        std::string_view ended;  // the rule whose body ends, for the marker
    };
    std::vector<Item> pending{{&expr, {}}};
    std::unordered_set<std::string_view> collecting;
    const auto enter = [&](std::string_view name) {
        const auto found = rules.find(std::string(name));
        if (found == rules.end() || !collecting.insert(name).second) {
            return false;
        }
        pending.push_back(Item{nullptr, name});
        pending.push_back(Item{&found->second, {}});
        return true;
    };
    while (!pending.empty()) {
        const Item item = pending.back();
        pending.pop_back();
        if (item.expr == nullptr) {
            collecting.erase(item.ended);
            continue;
        }
        const ast::Expr* first = item.expr;
        if (const auto* choice = first->get_if<ast::Choice>()) {
            pending.push_back(Item{&*choice->right, {}});
            first = &*choice->left;
        }
        if (const auto* literal = first->get_if<ast::Literal>()) {
            choices.push_back(literal->value);
        } else if (const auto* name = first->get_if<ast::Identifier>()) {
            if (!enter(name->name)) {
                return std::nullopt;
            }
        } else {
            return std::nullopt;
        }
    }
    return choices;
}

ast::Rule skip(ast::Rule rule, const RuleMap& rules) {
    if (rule.ty != ast::RuleType::Atomic) {
        return rule;
    }
    tree::rewrite_top_down(rule.expr, [&rules](ast::Expr& node) {
        const auto* repeat = node.get_if<ast::Repeat>();
        const auto* sequence = repeat ? repeat->expr->get_if<ast::Sequence>() : nullptr;
        const auto* negative =
            sequence ? sequence->left->get_if<ast::NegativePredicate>() : nullptr;
        const auto* any = sequence ? sequence->right->get_if<ast::Identifier>() : nullptr;
        if (negative == nullptr || any == nullptr || any->name != "ANY") {
            return;
        }
        if (auto strings = populate_choices(*negative->expr, rules, {})) {
            const SourcePlace repetition = node.place();
            node = ast::SkipUntil{std::move(*strings)};
            node.set_place(repetition);  // see Note [source places]
        }
    });
    return rule;
}

}  // namespace vorn_meta::optimizer
