// Shared by the code generator's tests: the code of one expression, rule or skip function laid
// out at the left margin, as the tests compare it.

#ifndef VORN_TESTS_GENERATOR_CODE_TEST_SUPPORT_HPP
#define VORN_TESTS_GENERATOR_CODE_TEST_SUPPORT_HPP

#include <string>
#include <vector>

#include "generator/expr_code.hpp"
#include "generator/layout.hpp"
#include "generator/rule_code.hpp"
#include "generator/skip_code.hpp"
#include "meta/optimizer/optimized_expr.hpp"

namespace code_test {

// The code of `expr` outside atomic context, in the plain forms outside any grammar.
inline std::string generate_expr(const vorn_meta::optimizer::OptimizedExpr& expr) {
    return vorn_generator::render(vorn_generator::expr_doc(expr, vorn_lower::Context::NonAtomic));
}

// The code of `expr` in atomic context, in the plain forms outside any grammar.
inline std::string generate_expr_atomic(const vorn_meta::optimizer::OptimizedExpr& expr) {
    return vorn_generator::render(vorn_generator::expr_doc(expr, vorn_lower::Context::Atomic));
}

// The member function of `rule`, in the plain forms outside any grammar.
inline std::string generate_rule(const vorn_meta::optimizer::OptimizedRule& rule) {
    return vorn_generator::render(vorn_generator::rule_doc(rule));
}

// The skip function of a grammar of `rules`, in the plain forms.
inline std::string generate_skip(const std::vector<vorn_meta::optimizer::OptimizedRule>& rules) {
    return vorn_generator::render(vorn_generator::skip_doc(rules));
}

}  // namespace code_test

#endif
