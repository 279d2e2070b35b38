// Shared by the optimizer's tests: rules from grammar text, and short constructors of
// optimized expressions.

#ifndef VORN_TESTS_META_OPTIMIZER_OPTIMIZER_TEST_SUPPORT_HPP
#define VORN_TESTS_META_OPTIMIZER_OPTIMIZER_TEST_SUPPORT_HPP

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "meta/ast.hpp"
#include "meta/front_end.hpp"
#include "meta/optimizer/optimized_expr.hpp"
#include "meta/parser/parser.hpp"

namespace optimizer_test {

namespace ast = vorn_meta::ast;
using vorn_meta::optimizer::OptimizedExpr;

/// The rules of `text`, which must be a grammar the front end accepts but for its rule names
/// (the passes' cases call rules they leave undefined).
inline std::vector<ast::Rule> rules_of(const std::string& text) {
    vorn_meta::FrontEndOptions options;
    options.check_names = false;
    options.last = vorn_meta::LastStage::check;
    const vorn_meta::FrontEndResult grammar = vorn_meta::run_front_end(text, options);
    if (grammar.rejection) {
        throw std::runtime_error(grammar.rejection->message);
    }
    return vorn_meta::parser::convert_rules(grammar.positioned_rules);
}

/// The first rule of `text`.
inline ast::Rule rule_of(const std::string& text) {
    return rules_of(text).front();
}

// Optimized expressions, by the grammar notation they print as.

inline OptimizedExpr lit(std::string text) {
    return OptimizedExpr::Literal{std::move(text)};
}
inline OptimizedExpr id(std::string name) {
    return OptimizedExpr::Identifier{std::move(name)};
}
inline OptimizedExpr seq(OptimizedExpr a, OptimizedExpr b) {
    return OptimizedExpr::Sequence{std::move(a), std::move(b)};
}
inline OptimizedExpr choice(OptimizedExpr a, OptimizedExpr b) {
    return OptimizedExpr::Choice{std::move(a), std::move(b)};
}
inline OptimizedExpr opt(OptimizedExpr e) {
    return OptimizedExpr::Optional{std::move(e)};
}
inline OptimizedExpr rep(OptimizedExpr e) {
    return OptimizedExpr::Repeat{std::move(e)};
}
inline OptimizedExpr push(OptimizedExpr e) {
    return OptimizedExpr::Push{std::move(e)};
}
inline OptimizedExpr restore(OptimizedExpr e) {
    return OptimizedExpr::RestoreOnErr{std::move(e)};
}
inline OptimizedExpr pos(OptimizedExpr e) {
    return OptimizedExpr::PositivePredicate{std::move(e)};
}
inline OptimizedExpr neg(OptimizedExpr e) {
    return OptimizedExpr::NegativePredicate{std::move(e)};
}

}  // namespace optimizer_test

#endif
