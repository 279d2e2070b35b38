#include "meta/ast.hpp"

#include <memory>
#include <utility>
#include <vector>

namespace vorn_meta::ast {

namespace {

// Moves every child of `variant` into `pending`, leaving its boxes empty.
void detach_children(Expr::Variant& variant, std::vector<std::unique_ptr<Expr>>& pending) {
    nodes::for_each_child(variant, [&pending](Box<Expr>& child) {
        if (child.has_value()) {
            pending.push_back(child.release());
        }
    });
}

bool has_children(const Expr::Variant& variant) {
    bool any = false;
    nodes::for_each_child(variant,
                          [&any](const Box<Expr>& child) { any = any || child.has_value(); });
    return any;
}

}  // namespace

Expr::Expr(const Expr& other) : value_((DepthGuard(), other.value_)) {}

Expr& Expr::operator=(const Expr& other) {
    if (this != &other) {
        *this = Expr(other);
    }
    return *this;
}

Expr& Expr::operator=(Expr&& other) noexcept {
    if (this != &other) {
        Expr old(std::move(*this));  // destroyed iteratively at the end of this scope
        value_ = std::move(other.value_);
    }
    return *this;
}

// Destroys the tree without recursion: children are detached into a worklist, and each node
// taken from it is destroyed only after its own children have been detached.
Expr::~Expr() {
    if (!has_children(value_)) {
        return;
    }
    std::vector<std::unique_ptr<Expr>> pending;
    detach_children(value_, pending);
    while (!pending.empty()) {
        std::unique_ptr<Expr> node = std::move(pending.back());
        pending.pop_back();
        detach_children(node->value_, pending);
    }
}

bool operator==(const Expr& a, const Expr& b) {
    const DepthGuard guard;
    return a.value_ == b.value_;
}

}  // namespace vorn_meta::ast
