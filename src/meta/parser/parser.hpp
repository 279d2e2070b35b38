#ifndef VORN_META_PARSER_PARSER_HPP
#define VORN_META_PARSER_PARSER_HPP

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "base/depth_guard.hpp"
#include "meta/ast.hpp"
#include "meta/box.hpp"
#include "meta/expr_nodes.hpp"
#include "meta/parser/grammar.hpp"
#include "vorn/error.hpp"
#include "vorn/iterators/pairs.hpp"
#include "vorn/result.hpp"
#include "vorn/span.hpp"

/// From grammar text to rules: the meta parser's entry, and the conversion of its pair tree
/// into rules with positions (`ParserRule`) and then into the plain grammar AST.
namespace vorn_meta::parser {

/// The grammar errors of one stage: positioned, custom-message runtime errors.
using Errors = std::vector<vorn::error::Error<grammar::Rule>>;

/// The meta parser's pairs.
using Pairs = vorn::iterators::Pairs<grammar::Rule>;
/// One pair of the meta parser.
using Pair = vorn::iterators::Pair<grammar::Rule>;

/// Parses `text` with the meta parser from `rule` (the pipeline uses `grammar_rules`).
vorn::Result<Pairs, vorn::error::Error<grammar::Rule>> parse(grammar::Rule rule,
                                                             std::string_view text);

/// The text that syntax errors show for a meta-grammar rule: a backquoted token such as
/// "`{`", "rule", "PUSH", or the rule's own name.
std::string_view rename_meta_rule(grammar::Rule rule) noexcept;

class ParserNode;

// The seventeen variants of an expression with positions: those of `ast::Expr` without
// `SkipUntil`, with `ParserNode` children.
using nodes::CharRange;
using nodes::Identifier;
using nodes::InsensitiveLiteral;
using nodes::Literal;
using nodes::PeekSlice;
using PositivePredicate = nodes::PositivePredicate<ParserNode>;
using NegativePredicate = nodes::NegativePredicate<ParserNode>;
using Sequence = nodes::Sequence<ParserNode>;
using Choice = nodes::Choice<ParserNode>;
using Optional = nodes::Optional<ParserNode>;
using Repeat = nodes::Repeat<ParserNode>;
using RepeatOnce = nodes::RepeatOnce<ParserNode>;
using RepeatExact = nodes::RepeatExact<ParserNode>;
using RepeatMin = nodes::RepeatMin<ParserNode>;
using RepeatMax = nodes::RepeatMax<ParserNode>;
using RepeatMinMax = nodes::RepeatMinMax<ParserNode>;
using Push = nodes::Push<ParserNode>;

/// An expression with positions: a tagged union of the seventeen variants, in this order.
using ParserExpr =
    std::variant<Literal, InsensitiveLiteral, CharRange, Identifier, PeekSlice, PositivePredicate,
                 NegativePredicate, Sequence, Choice, Optional, Repeat, RepeatOnce, RepeatExact,
                 RepeatMin, RepeatMax, RepeatMinMax, Push>;

/// One expression and the grammar text it covers. Deep-copied on copy; destroyed iteratively,
/// so any depth is fine (see Note [deep grammars]). The span borrows the grammar text.
class ParserNode {
  public:
    /// A node of `expr` covering `span`.
    ParserNode(ParserExpr expr, vorn::Span span) : expr(std::move(expr)), span(span) {}
    ParserNode(const ParserNode& other);
    ParserNode(ParserNode&& other) noexcept = default;
    ParserNode& operator=(const ParserNode& other);
    ParserNode& operator=(ParserNode&& other) noexcept;
    ~ParserNode();

    /// Visits the tree in pre-order (a node, then its children, left before right), calling
    /// `f(const ParserNode&) -> std::optional<T>` on every node and collecting the values.
    template <class F>
    [[nodiscard]] auto filter_map_top_down(F&& f) const {
        using T = typename std::invoke_result_t<F&, const ParserNode&>::value_type;
        std::vector<T> out;
        visit_top_down(f, out);
        return out;
    }

    ParserExpr expr;  ///< the expression
    vorn::Span span;  ///< the grammar text it covers
    /// The `#name` of each node tag `#name = ...` written on this node, innermost first
    /// (`#a = (#b = x)` tags `x` twice); usually none. Tags name children for the pair-shape
    /// analysis and mean nothing to the parse: the conversion to the plain AST drops them.
    std::vector<vorn::Span> tags;

  private:
    // Without recursion: the nodes still to visit wait on a heap stack, the right child below
    // the left (see Note [flat chains]).
    template <class F, class T>
    void visit_top_down(F& f, std::vector<T>& out) const {
        std::vector<const ParserNode*> pending{this};
        while (!pending.empty()) {
            const ParserNode& node = *pending.back();
            pending.pop_back();
            if (auto value = f(node)) {
                out.push_back(std::move(*value));
            }
            std::array<const ParserNode*, 2> children{};
            std::size_t count = 0;
            nodes::for_each_child(node.expr, [&children, &count](const Box<ParserNode>& child) {
                children[count++] = &*child;
            });
            while (count > 0) {
                pending.push_back(children[--count]);
            }
        }
    }
};

/// Calls `f(const ParserNode&) -> bool` on the operands of the chain of sequences or choices
/// that `chain` heads, left to right, until it returns false; whether it never did (see
/// `nodes::all_chain_operands`).
template <class Binary, class F>
bool all_chain_operands(const Binary& chain, F&& f) {
    return nodes::all_chain_operands(
        chain, [](const ParserNode& node) -> const ParserExpr& { return node.expr; },
        std::forward<F>(f));
}

/// Calls `f(const ParserNode&)` on the operands of the chain of sequences or choices that
/// `chain` heads, left to right (see `nodes::all_chain_operands`).
template <class Binary, class F>
void for_each_chain_operand(const Binary& chain, F&& f) {
    static_cast<void>(all_chain_operands(chain, [&f](const ParserNode& operand) {
        f(operand);
        return true;
    }));
}

/// A rule with positions: its name, the span of the name, its kind and its body.
struct ParserRule {
    std::string name;
    vorn::Span span;
    ast::RuleType ty;
    ParserNode node;
};

/// The grammar's rules with positions, converted from the meta parser's top-level pairs; or the
/// error of the first rule that failed to convert (a list of one).
vorn::Result<std::vector<ParserRule>, Errors> consume_rules_with_spans(const Pairs& pairs);

/// One expression from the inner pairs of an `expression` pair: `~` binds tighter than `|`,
/// both associate to the left. Of several faulty terms, the leftmost one's error.
vorn::Result<ParserNode, Errors> consume_expr(const Pairs& pairs);

/// The rules without positions, in order. A large grammar's rules convert on several threads
/// (see Note [rules in parallel chunks]).
std::vector<ast::Rule> convert_rules(const std::vector<ParserRule>& rules);

/// The rule without positions.
ast::Rule convert_rule(const ParserRule& rule);

/// The expression without positions.
ast::Expr convert_node(const ParserNode& node);

}  // namespace vorn_meta::parser

#endif
