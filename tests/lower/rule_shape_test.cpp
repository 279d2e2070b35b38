// Rule shapes: every rule type, named plainly and named as one of the skip rules, gets its
// wrappers in their order and the context of its body.

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "lower/rule_shape.hpp"

namespace {

using vorn::Atomicity;
using vorn_lower::Context;
using vorn_lower::rule_shape;
using vorn_lower::Wrapper;
using vorn_meta::ast::RuleType;

TEST(RuleShape, WrappersAndBodyContextByTypeAndName) {
    const Wrapper rule = Wrapper::rule();
    const Wrapper atomic = Wrapper::atomic(Atomicity::Atomic);
    const Wrapper compound = Wrapper::atomic(Atomicity::CompoundAtomic);
    const Wrapper non_atomic = Wrapper::atomic(Atomicity::NonAtomic);
    const struct {
        RuleType ty;
        std::string_view name;
        std::vector<Wrapper> wrappers;
        Context body;
    } rows[] = {
        {RuleType::Normal, "r", {rule}, Context::NonAtomic},
        {RuleType::Silent, "r", {}, Context::NonAtomic},
        {RuleType::Atomic, "r", {rule, atomic}, Context::Atomic},
        {RuleType::CompoundAtomic, "r", {compound, rule}, Context::Atomic},
        {RuleType::NonAtomic, "r", {non_atomic, rule}, Context::NonAtomic},
        // The skip rules run atomically whatever their type, with one atomic region at most
        // from their type and none added to a compound-atomic one.
        {RuleType::Normal, "WHITESPACE", {rule, atomic}, Context::Atomic},
        {RuleType::Silent, "COMMENT", {atomic}, Context::Atomic},
        {RuleType::Atomic, "WHITESPACE", {rule, atomic}, Context::Atomic},
        {RuleType::CompoundAtomic, "COMMENT", {compound, rule}, Context::Atomic},
        {RuleType::NonAtomic, "WHITESPACE", {non_atomic, rule, atomic}, Context::Atomic},
        // Only the exact names.
        {RuleType::Normal, "whitespace", {rule}, Context::NonAtomic},
        {RuleType::Normal, "Comment", {rule}, Context::NonAtomic},
        {RuleType::Silent, "WHITESPACE_", {}, Context::NonAtomic},
        {RuleType::Silent, "COMMENTS", {}, Context::NonAtomic},
    };
    for (const auto& row : rows) {
        const vorn_lower::RuleShape shape = rule_shape(row.ty, row.name);
        EXPECT_EQ(shape.wrappers, row.wrappers) << static_cast<int>(row.ty) << " " << row.name;
        EXPECT_EQ(shape.body, row.body) << static_cast<int>(row.ty) << " " << row.name;
    }
}

}  // namespace
