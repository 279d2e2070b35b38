// The special members of `ParserNode`: deep copies, and destruction without recursion.

#include <utility>

#include "base/depth_guard.hpp"
#include "meta/parser/parser.hpp"
#include "meta/variant_tree.hpp"

namespace vorn_meta::parser {

ParserNode::ParserNode(const ParserNode& other)
    : expr((vorn_base::DepthGuard(), other.expr)), span(other.span), tags(other.tags) {}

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
        tags = std::move(other.tags);
    }
    return *this;
}

// Destroys the tree without recursion (see Note [iterative destruction]). The `std::visit`
// inside throws only for a valueless variant, which a node never is: its assignments copy
// first and move without throwing.
ParserNode::~ParserNode() {  // NOLINT(bugprone-exception-escape)
    nodes::dismantle<ParserNode>(expr, [](ParserNode& node) -> ParserExpr& { return node.expr; });
}

}  // namespace vorn_meta::parser
