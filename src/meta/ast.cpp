#include "meta/ast.hpp"

#include "meta/variant_tree.hpp"

namespace vorn_meta::ast {

Expr::Expr(const Expr& other) : VariantTree((DepthGuard(), other.value())) {}

// Destroys the tree without recursion (see Note [iterative destruction]).
Expr::~Expr() {
    nodes::dismantle<Expr>(value(), [](Expr& node) -> Variant& { return node.value(); });
}

bool operator==(const Expr& a, const Expr& b) {
    const DepthGuard guard;
    return a.value() == b.value();
}

}  // namespace vorn_meta::ast
