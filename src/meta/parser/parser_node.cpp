// The special members of `ParserNode`: deep copies, and destruction without recursion.

#include <memory>
#include <utility>
#include <vector>

#include "meta/depth_guard.hpp"
#include "meta/parser/parser.hpp"

namespace vorn_meta::parser {

namespace {

// Moves every child of `expr` into `pending`, leaving its boxes empty.
void detach_children(ParserExpr& expr, std::vector<std::unique_ptr<ParserNode>>& pending) {
    nodes::for_each_child(expr, [&pending](Box<ParserNode>& child) {
        if (child.has_value()) {
            pending.push_back(child.release());
        }
    });
}

bool has_children(const ParserExpr& expr) {
    bool any = false;
    nodes::for_each_child(expr,
                          [&any](const Box<ParserNode>& child) { any = any || child.has_value(); });
    return any;
}

}  // namespace

ParserNode::ParserNode(const ParserNode& other)
    : expr((DepthGuard(), other.expr)), span(other.span) {}

ParserNode& ParserNode::operator=(const ParserNode& other) {
    if (this != &other) {
        *this = ParserNode(other);
    }
    return *this;
}

ParserNode& ParserNode::operator=(ParserNode&& other) noexcept {
    if (this != &other) {
        // `other` may live inside this tree: keep the old tree alive until it is moved from.
        ParserNode old(std::move(*this));
        expr = std::move(other.expr);
        span = other.span;
    }
    return *this;
}

// Destroys the tree without recursion: children are detached into a worklist, and each node
// taken from it is destroyed only after its own children have been detached.
ParserNode::~ParserNode() {
    if (!has_children(expr)) {
        return;
    }
    std::vector<std::unique_ptr<ParserNode>> pending;
    detach_children(expr, pending);
    while (!pending.empty()) {
        std::unique_ptr<ParserNode> node = std::move(pending.back());
        pending.pop_back();
        detach_children(node->expr, pending);
    }
}

}  // namespace vorn_meta::parser
