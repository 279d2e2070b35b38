// The restorer: which branches get `RestoreOnErr`, and `child_modifies_state` with its cache.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "meta/optimizer/conversion.hpp"
#include "meta/optimizer/render.hpp"
#include "meta/optimizer/restorer.hpp"
#include "meta/optimizer/rotator.hpp"
#include "optimizer_test_support.hpp"

namespace {

using namespace optimizer_test;
namespace optimizer = vorn_meta::optimizer;
using optimizer::OptimizedRule;
using optimizer::OptimizedRuleMap;
using optimizer::StateCache;
using optimizer::StateEntry;

// The rules of `grammar`, rotated and converted (none may use a counted repetition).
std::vector<OptimizedRule> converted(const std::string& grammar) {
    std::vector<OptimizedRule> rules;
    // The vector returned by `rules_of` lives until the loop ends, so its rules can be moved out
    // one at a time. Their order is kept, and the tests rely on `front()` being the first rule of
    // the text.
    for (ast::Rule& rule : rules_of(grammar)) {
        rules.push_back(optimizer::rule_to_optimized_rule(optimizer::rotate(std::move(rule))));
    }
    return rules;
}

// The restorer done the plain way, without the shortcuts of Note [restoring in linear time]:
// every operand walked with a fresh cache.
OptimizedRule restored_plainly(OptimizedRule rule, const OptimizedRuleMap& map) {
    // The operand is taken by reference to its box, so wrapping it changes the node that holds it.
    const auto wrap = [&map](vorn_meta::Box<OptimizedExpr>& operand) {
        // Starting empty for each operand means that an answer stored while some other rule was
        // still in progress cannot influence this one.
        StateCache cache;
        if (optimizer::child_modifies_state(*operand, map, cache)) {
            operand = restore(std::move(*operand));
        }
    };
    // Operands are finished before the node that holds them, and the order matters. In `(PUSH("a")
    // | "b")?` the choice wraps its push first. The check on the optional then meets a
    // `RestoreOnErr`, which counts as keeping the state, so nothing is wrapped a second time.
    rule.expr = std::move(rule.expr).map_bottom_up([&wrap](OptimizedExpr node) {
        // These three forms are the branches. Any other node goes back as it came, so `PUSH("a") ~
        // "b"` on its own gets no wrapper.
        if (auto* c = node.get_if<OptimizedExpr::Choice>()) {
            wrap(c->left);
            wrap(c->right);
        } else if (auto* o = node.get_if<OptimizedExpr::Optional>()) {
            wrap(o->expr);
        } else if (auto* r = node.get_if<OptimizedExpr::Repeat>()) {
            wrap(r->expr);
        }
        return node;
    });
    return rule;
}

// In the recursive rule that pushes, the optional `a?` is wrapped first, so the left alternative
// `"(" ~ RESTORE_ON_ERR(a)? ~ ")"` no longer exposes a change of the stack and stays bare. The
// right alternative, a plain push, is wrapped.
TEST(RestoreOnErr, WrapsBranchesThatModifyTheStack) {
    const struct {
        const char* name;
        const char* grammar;  // the first rule is checked
        const char* expected;
    } rows[] = {
        {"push in a choice", R"(a = { PUSH("a") | b })", R"(RESTORE_ON_ERR(PUSH("a")) | b)"},
        {"pop through a rule", "a = { r? } r = { POP }", "RESTORE_ON_ERR(r)?"},
        {"drop in a repetition", R"(a = { (DROP ~ "b")* })", R"(RESTORE_ON_ERR(DROP ~ "b")*)"},
        {"push under a predicate", R"(a = { &PUSH("a") | "b" })",
         R"(RESTORE_ON_ERR(&PUSH("a")) | "b")"},
        {"sequences are not branches", R"(a = { PUSH("a") ~ "b" })", R"(PUSH("a") ~ "b")"},
        {"wrapped inside means kept outside", R"(a = { (PUSH("a") | "b")? })",
         R"((RESTORE_ON_ERR(PUSH("a")) | "b")?)"},
        {"peeks and the other stack built-ins do not count",
         "a = { (PEEK_ALL ~ PEEK[0..] ~ POP_ALL)? }", "(PEEK_ALL ~ PEEK[0..] ~ POP_ALL)?"},
        {"recursive rule that never pushes", R"~(a = { r? } r = { "(" ~ r? ~ ")" })~", "r?"},
        {"recursive rule that pushes", R"~(a = { "(" ~ a? ~ ")" | PUSH("x") })~",
         R"~("(" ~ RESTORE_ON_ERR(a)? ~ ")" | RESTORE_ON_ERR(PUSH("x")))~"},
        {"push reached only through a cycle",
         R"(a = { b? } b = { "x" ~ c } c = { b? ~ PUSH("y") })", "RESTORE_ON_ERR(b)?"},
        {"mutual recursion without push", R"(a = { b? } b = { "x" ~ c? } c = { "y" ~ b })", "b?"},
    };
    for (const auto& row : rows) {
        const std::vector<OptimizedRule> rules = converted(row.grammar);
        // The map is built from the bodies before any restoring and is not changed afterwards, so
        // the result for one rule does not depend on which rules were restored before it.
        const OptimizedRuleMap map = optimizer::to_optimized_hash_map(rules);
        const OptimizedRule result = optimizer::restore_on_err(rules.front(), map);
        EXPECT_EQ(optimizer::to_string(result.expr), row.expected) << row.name;
        EXPECT_EQ(result.name, rules.front().name) << row.name;
        // The expected text covers the first rule only. Here every rule of the grammar must also
        // come out equal to the plain version, which catches a shortcut that gives a different
        // answer.
        for (const OptimizedRule& rule : rules) {
            EXPECT_EQ(optimizer::restore_on_err(rule, map), restored_plainly(rule, map))
                << row.name << ", rule " << rule.name;
        }
    }
}

// Each row checks the answer and also what is left in the cache. `POP` answers true without being
// stored, while `ANY` is stored as keeping. A finished entry wins over the rule's body: with
// `calls` stored as `Keeps` the answer is false, though its body leads to a push, and `pushes` is
// not even added. An entry in progress also answers false and is closed as `Keeps`, which is how
// `loops` comes to an end.
TEST(ChildModifiesState, FollowsTheCache) {
    OptimizedRuleMap map;
    map.emplace("pushes", push(lit("x")));
    map.emplace("calls", seq(lit("a"), id("pushes")));
    map.emplace("loops", seq(lit("("), opt(id("loops"))));
    const struct {
        const char* name;
        OptimizedExpr expr;
        StateCache before;
        bool modifies;
        StateCache after;
    } rows[] = {
        {"push", push(lit("a")), {}, true, {}},
        {"inside restore on error", restore(push(lit("a"))), {}, false, {}},
        {"built-ins are stored as keeping",
         seq(id("ANY"), id("POP")),
         {},
         true,
         {{"ANY", StateEntry::Keeps}}},
        {"every rule on the way is stored",
         id("calls"),
         {},
         true,
         {{"calls", StateEntry::Modifies}, {"pushes", StateEntry::Modifies}}},
        {"a recursive rule", id("loops"), {}, false, {{"loops", StateEntry::Keeps}}},
        {"finished answers are taken",
         id("calls"),
         {{"calls", StateEntry::Keeps}},
         false,
         {{"calls", StateEntry::Keeps}}},
        {"in progress counts as keeping",
         id("pushes"),
         {{"pushes", StateEntry::InProgress}},
         false,
         {{"pushes", StateEntry::Keeps}}},
    };
    for (const auto& row : rows) {
        // The call updates the cache it is given and the rows are const, so it works on a copy,
        // which is compared with `after` once the call is done.
        StateCache cache = row.before;
        EXPECT_EQ(optimizer::child_modifies_state(row.expr, map, cache), row.modifies) << row.name;
        EXPECT_EQ(cache, row.after) << row.name;
    }
}

TEST(ChildModifiesState, FollowsALongChainOfRules) {
    constexpr std::size_t length = 100000;
    OptimizedRuleMap map;
    for (std::size_t i = 0; i < length; ++i) {
        // Each rule refers to the next, so the only push lies 100,000 references away from `r0`. A
        // walk that made a nested call per rule would need a machine stack just as deep.
        map.emplace("r" + std::to_string(i), seq(lit("x"), id("r" + std::to_string(i + 1))));
    }
    map.emplace("r" + std::to_string(length), push(lit("x")));
    StateCache cache;
    EXPECT_TRUE(optimizer::child_modifies_state(id("r0"), map, cache));
    // The `length` linking rules and the final one that pushes: 100,001 entries.
    EXPECT_EQ(cache.size(), length + 1);
    // The answer found at the far end has to be carried back to the first rule, not just stored
    // for the last.
    EXPECT_EQ(cache.at("r0"), StateEntry::Modifies);
}

}  // namespace
