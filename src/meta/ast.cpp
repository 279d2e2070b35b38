/*
 * Copies and compares expression trees recursively, with a DepthGuard at each level.
 */
#include "meta/ast.hpp"

#include "meta/variant_tree.hpp"

namespace vorn_meta::ast {

Expr::Variant Expr::copy_value(const Expr& other) {
    // The temporary guard lives until the full expression ends, so it covers the copy.
    return (vorn_base::DepthGuard(), other.value());
}

bool operator==(const Expr& a, const Expr& b) {
    const vorn_base::DepthGuard guard;
    return a.value() == b.value();
}

}  // namespace vorn_meta::ast
