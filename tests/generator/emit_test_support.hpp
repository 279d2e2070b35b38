// Shared by the code generator's tests: short constructors of optimized expressions and rules,
// and whitespace normalisation for comparing emitted forms whose layout is not the point.

#ifndef VORN_TESTS_GENERATOR_EMIT_TEST_SUPPORT_HPP
#define VORN_TESTS_GENERATOR_EMIT_TEST_SUPPORT_HPP

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "meta/ast.hpp"
#include "meta/optimizer/optimized_expr.hpp"

namespace emit_test {

using vorn_meta::ast::RuleType;
using vorn_meta::optimizer::OptimizedExpr;
using vorn_meta::optimizer::OptimizedRule;

// Optimized expressions and rules, one short constructor per variant, named after the grammar
// notation they stand for: `lit("a")` is `"a"`, `seq(a, b)` is `a ~ b`, `rep(e)` is `e*`.

inline OptimizedExpr lit(std::string text) {
    return OptimizedExpr::Literal{std::move(text)};
}
inline OptimizedExpr insens(std::string text) {
    return OptimizedExpr::InsensitiveLiteral{std::move(text)};
}
inline OptimizedExpr range(std::string start, std::string end) {
    return OptimizedExpr::CharRange{std::move(start), std::move(end)};
}
inline OptimizedExpr id(std::string name) {
    return OptimizedExpr::Identifier{std::move(name)};
}
inline OptimizedExpr peek(std::int32_t start, std::optional<std::int32_t> end) {
    return OptimizedExpr::PeekSlice{start, end};
}
inline OptimizedExpr pos(OptimizedExpr e) {
    return OptimizedExpr::PositivePredicate{std::move(e)};
}
inline OptimizedExpr neg(OptimizedExpr e) {
    return OptimizedExpr::NegativePredicate{std::move(e)};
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
inline OptimizedExpr skip_until(std::vector<std::string> strings) {
    return OptimizedExpr::SkipUntil{std::move(strings)};
}
inline OptimizedExpr push(OptimizedExpr e) {
    return OptimizedExpr::Push{std::move(e)};
}
inline OptimizedExpr restore(OptimizedExpr e) {
    return OptimizedExpr::RestoreOnErr{std::move(e)};
}

inline OptimizedRule rule(std::string name, RuleType ty, OptimizedExpr expr) {
    return OptimizedRule{std::move(name), ty, std::move(expr)};
}

/// `text` with every line break and the indentation after it turned into one space: the
/// emitted code as it would be laid out on one endless line, for comparing forms whose layout
/// is not the point. Spaces inside literals stay as they are.
inline std::string one_line(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n') {
            out += text[i];
            continue;
        }
        out += ' ';
        while (i + 1 < text.size() && text[i + 1] == ' ') {
            ++i;
        }
    }
    return out;
}

}  // namespace emit_test

#endif
