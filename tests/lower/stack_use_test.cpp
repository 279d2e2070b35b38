// Whether a grammar pushes: only `PUSH` does, wherever it stands; the stack's other built-ins
// and the optimizer's restorer do not.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "lower/stack_use.hpp"

namespace {

using vorn_meta::ast::RuleType;
using vorn_meta::optimizer::OptimizedExpr;
using vorn_meta::optimizer::OptimizedRule;

OptimizedExpr literal(const char* text) {
    return OptimizedExpr::Literal{text};
}
OptimizedExpr id(const char* name) {
    return OptimizedExpr::Identifier{name};
}
OptimizedExpr seq(OptimizedExpr a, OptimizedExpr b) {
    return OptimizedExpr::Sequence{std::move(a), std::move(b)};
}
OptimizedExpr push(OptimizedExpr e) {
    return OptimizedExpr::Push{std::move(e)};
}

// Puts the expression under test in the second rule, behind a plain literal, so a search that
// stopped at the first rule would miss its push.
std::vector<OptimizedRule> grammar(OptimizedExpr last) {
    std::vector<OptimizedRule> rules;
    rules.push_back(OptimizedRule{"a", RuleType::Normal, literal("a")});
    rules.push_back(OptimizedRule{"b", RuleType::Silent, std::move(last)});
    return rules;
}

// The last row buries the push under a choice, a repetition, a sequence and an optional, so the
// search has to go through each of them. Looking at first operands is not enough either: the push
// is in the second operand of both the choice and the sequence. An empty list of rules is valid
// input and pushes nothing.
TEST(StackUse, OnlyAPushAnywherePushes) {
    const struct {
        const char* label;
        std::vector<OptimizedRule> rules;
        bool pushes;
    } rows[] = {
        {"no rules", {}, false},
        {"terminals", grammar(literal("x")), false},
        {"the stack's other built-ins", grammar(seq(id("POP"), seq(id("PEEK"), id("DROP")))),
         false},
        {"a slice and the restorer",
         grammar(OptimizedExpr::RestoreOnErr{OptimizedExpr(OptimizedExpr::PeekSlice{0, {}})}),
         false},
        {"a push at the top", grammar(push(literal("x"))), true},
        {"a push deep inside the last rule",
         grammar(OptimizedExpr::Choice{
             literal("y"), OptimizedExpr(OptimizedExpr::Repeat{
                               seq(literal("z"), OptimizedExpr::Optional{push(id("a"))})})}),
         true},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(vorn_lower::pushes(row.rules), row.pushes) << row.label;
    }
}

}  // namespace
