/*
 * Turns the rules of a grammar into the flat list of parts that coverage counts. `coverage_items`
 * records each rule, then walks its body with an explicit stack of node pointers, so deep nesting
 * costs heap and not call stack. Choices are split into alternatives there, and other nodes go
 * through `branch_item`, which also picks the evidence that counts as a match. The walk collects
 * parts out of text order, so each rule's parts are sorted before the next rule starts.
 */
#include "meta/coverage_items.hpp"

#include <algorithm>
#include <type_traits>
#include <variant>

namespace vorn_meta {

namespace {

SourcePlace place_of(const parser::ParserNode& node) {
    return SourcePlace::of(node.span.start(), node.span.end());
}

// The optional or repetition `node` is, as an item of `rule`, or nothing.
std::optional<CoverageItem> branch_item(const parser::ParserNode& node, const std::string& rule) {
    return std::visit(
        [&](const auto& expr) -> std::optional<CoverageItem> {
            using T = std::decay_t<decltype(expr)>;
            const auto item = [&](CoverageKind kind, CoverageEvidence evidence) {
                return CoverageItem{kind, place_of(node), evidence, rule};
            };
            if constexpr (std::is_same_v<T, parser::Optional>) {
                return item(CoverageKind::Optional, CoverageEvidence::OperandMatched);
            } else if constexpr (std::is_same_v<T, parser::Repeat> ||
                                 std::is_same_v<T, parser::RepeatMax>) {
                // These succeed even with zero matches, so success of the node alone would not
                // show that `e` ever matched.
                return item(CoverageKind::Repetition, CoverageEvidence::OperandMatched);
            } else if constexpr (std::is_same_v<T, parser::RepeatMin> ||
                                 std::is_same_v<T, parser::RepeatMinMax>) {
                // The lower bound decides: `e{0,3}` can succeed on nothing and needs an operand
                // match, while `e{2,3}` succeeds only after two matches.
                return item(CoverageKind::Repetition, expr.min == 0
                                                          ? CoverageEvidence::OperandMatched
                                                          : CoverageEvidence::Succeeded);
            } else if constexpr (std::is_same_v<T, parser::RepeatOnce> ||
                                 std::is_same_v<T, parser::RepeatExact>) {
                return item(CoverageKind::Repetition, CoverageEvidence::Succeeded);
            } else {
                return std::nullopt;
            }
        },
        node.expr);
}

}  // namespace

std::vector<CoverageItem> coverage_items(const std::vector<parser::ParserRule>& rules) {
    std::vector<CoverageItem> items;
    for (const parser::ParserRule& rule : rules) {
        items.push_back(CoverageItem{CoverageKind::Rule,
                                     SourcePlace::of(rule.span.start(), rule.span.end()),
                                     CoverageEvidence::Succeeded, rule.name});
        // An index, since `push_back` may reallocate and invalidate iterators. Taken after the
        // rule's own item, it keeps that item out of the sort and ahead of its parts.
        const std::size_t first = items.size();
        std::vector<const parser::ParserNode*> pending{&rule.node};
        while (!pending.empty()) {
            const parser::ParserNode& node = *pending.back();
            pending.pop_back();
            if (const auto* choice = std::get_if<parser::Choice>(&node.expr)) {
                parser::for_each_chain_operand(*choice, [&](const parser::ParserNode& operand) {
                    items.push_back(CoverageItem{CoverageKind::Alternative, place_of(operand),
                                                 CoverageEvidence::Succeeded, rule.name});
                    pending.push_back(&operand);
                });
                // The operands are already pending; descending through the children too would
                // count the inner links of `a | b | c` a second time.
                continue;
            }
            if (std::optional<CoverageItem> item = branch_item(node, rule.name)) {
                items.push_back(std::move(*item));
            }
            nodes::for_each_child(node.expr, [&pending](const Box<parser::ParserNode>& child) {
                pending.push_back(&*child);
            });
        }
        // In the order of the text, an enclosing part before the parts it holds, and an
        // alternative before an optional or repetition at the same place (`b | a?`).
        std::stable_sort(items.begin() + static_cast<std::ptrdiff_t>(first), items.end(),
                         [](const CoverageItem& a, const CoverageItem& b) {
                             // With equal starts the longer part comes first: 4..10 before 4..6.
                             // Equal places compare false both ways, leaving the order of
                             // insertion, where an alternative precedes what its own node adds
                             // when popped later.
                             return a.place.start != b.place.start ? a.place.start < b.place.start
                                                                   : a.place.end > b.place.end;
                         });
    }
    return items;
}

}  // namespace vorn_meta
