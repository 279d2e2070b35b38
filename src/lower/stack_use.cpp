/*
 * Walks each rule's expression tree from the top until a `Push` turns up at any depth; an empty
 * list gives false.
 */
#include "lower/stack_use.hpp"

namespace vorn_lower {

bool pushes(const std::vector<vorn_meta::optimizer::OptimizedRule>& rules) {
    for (const vorn_meta::optimizer::OptimizedRule& rule : rules) {
        for (const vorn_meta::optimizer::OptimizedExpr& node : rule.expr.iter_top_down()) {
            if (node.is<vorn_meta::optimizer::OptimizedExpr::Push>()) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace vorn_lower
