#include "meta/optimizer/concatenator.hpp"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "meta/optimizer/tree_ops.hpp"

namespace vorn_meta::optimizer {

// Note [joining chains once]
// Joining one pair at a time from the bottom copies the growing text at every step up a
// chain: `"a"{100000}` would copy five billion bytes. The pass instead treats a
// right-nested chain of sequences (a spine: a sequence, its right operand if that is a
// sequence, and so on) as a unit. Once everything hanging off a spine is done, it finds the
// longest run of literal operands of one kind that ends the spine, and joins that run into a
// single text with one allocation. That is exactly the bottom-up result: a spine's sequence
// becomes a literal if and only if its left operand and its (already merged) right operand are
// literals of one kind, which holds precisely for the sequences of that final run.

namespace {

// The text of `expr` if it is a literal of kind `Literal`, else nullptr.
template <class Literal>
const std::string* text_of(const ast::Expr& expr) {
    const auto* literal = expr.get_if<Literal>();
    return literal ? &literal->value : nullptr;
}

template <class Literal>
void join_run(std::vector<ast::Expr*>& spine) {
    const auto& last = std::get<ast::Sequence>(spine.back()->value());
    const std::string* end = text_of<Literal>(*last.right);
    if (end == nullptr) {
        return;
    }
    std::size_t first = spine.size();
    std::size_t size = end->size();
    while (first > 0) {
        const auto& sequence = std::get<ast::Sequence>(spine[first - 1]->value());
        const std::string* text = text_of<Literal>(*sequence.left);
        if (text == nullptr) {
            break;
        }
        size += text->size();
        --first;
    }
    if (first == spine.size()) {
        return;
    }
    std::string joined;
    joined.reserve(size);
    for (std::size_t i = first; i < spine.size(); ++i) {
        joined += *text_of<Literal>(*std::get<ast::Sequence>(spine[i]->value()).left);
    }
    joined += *end;
    // The literal stands for the run of the chain it replaces (see Note [source places]).
    const SourcePlace run = spine[first]->place();
    *spine[first] = Literal{std::move(joined)};
    spine[first]->set_place(run);
}

// Joins the final run of literals of the spine that starts at `top`. See Note [joining chains
// once].
void join_spine(ast::Expr& top, std::vector<ast::Expr*>& spine) {
    spine.clear();
    for (ast::Expr* node = &top; node->is<ast::Sequence>();
         node = &*std::get<ast::Sequence>(node->value()).right) {
        spine.push_back(node);
    }
    const auto& last = std::get<ast::Sequence>(spine.back()->value());
    if (last.right->is<ast::Literal>()) {
        join_run<ast::Literal>(spine);
    } else if (last.right->is<ast::InsensitiveLiteral>()) {
        join_run<ast::InsensitiveLiteral>(spine);
    }
}

}  // namespace

// A post-order walk that joins at the top of each spine only: a sequence is a spine's top
// unless it is the right operand of a sequence.
ast::Rule concatenate(ast::Rule rule) {
    if (rule.ty != ast::RuleType::Atomic) {
        return rule;
    }
    struct Frame {
        ast::Expr* node;
        bool top;
        bool children_done;
    };
    std::vector<Frame> pending{{&rule.expr, true, false}};
    std::vector<ast::Expr*> spine;
    while (!pending.empty()) {
        Frame& frame = pending.back();
        ast::Expr* node = frame.node;
        if (!frame.children_done) {
            frame.children_done = true;  // `frame` dangles once children are pushed
            const bool sequence = node->is<ast::Sequence>();
            const tree::Children<ast::Expr> children = tree::children_of(*node);
            for (std::size_t i = children.size; i-- > 0;) {
                pending.push_back(Frame{children.items[i], !(sequence && i == 1), false});
            }
            continue;
        }
        const bool top = frame.top;
        pending.pop_back();
        if (top && node->is<ast::Sequence>()) {
            join_spine(*node, spine);
        }
    }
    return rule;
}

}  // namespace vorn_meta::optimizer
