// From the meta parser's pair tree to rules.
//
// The meta parser leaves an expression flat: a run of terms with `~` and `|` pairs between
// them, literals with their quotes and escapes, counts as digit strings. Here that becomes a
// tree of `ParserNode`s, each carrying the grammar text it covers (the validator underlines
// those spans); to_ast.cpp then drops the spans.
//
// `~` and `|` are folded in one pass (see Note [folding infix operators]); prefix (`&`, `!`) and
// postfix (`?`, `*`, `+`,
// `{...}`) operators belong to their term and are applied there, so they always bind tighter
// than the infix operators. A prefix operator applies to its operand with all the operand's
// postfix operators: `!a*` is `!(a*)`.
//
// Conversion errors are positioned custom errors. Of several faulty terms in one expression
// only the leftmost one's error is reported, and of several faulty rules only the first; an
// escape that names no Unicode scalar value ends the run at once (`Failure`).

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/depth_guard.hpp"
#include "base/failure.hpp"
#include "meta/parser/escapes.hpp"
#include "meta/parser/parser.hpp"
#include "vorn/internal_error.hpp"

namespace vorn_meta::parser {

using grammar::Rule;
using Error = vorn::error::Error<Rule>;
using NodeResult = vorn::Result<ParserNode, Errors>;

namespace {

// The next pair of a run whose shape the meta grammar guarantees.
Pair take(Pairs& pairs) {
    std::optional<Pair> pair = pairs.next();
    if (!pair) {
        vorn::detail::throw_unreachable();
    }
    return *std::move(pair);
}

// The first child of `pair` that is a `rule`, skipping `skip` of them first.
Pair child_of_rule(const Pair& pair, Rule rule, std::size_t skip = 0) {
    for (const Pair& child : pair.into_inner()) {
        if (child.as_rule() == rule) {
            if (skip == 0) {
                return child;
            }
            --skip;
        }
    }
    vorn::detail::throw_unreachable();
}

// The text from the start of `first` to the end of `last`.
vorn::Span join(const vorn::Span& first, const vorn::Span& last) {
    return first.start_pos().span(last.end_pos());
}

// A positioned custom error, as a list of one.
Errors error_at(const vorn::Span& span, std::string message) {
    Errors errors;
    errors.push_back(
        Error::new_from_span(vorn::error::ErrorVariant<Rule>::custom(std::move(message)), span));
    return errors;
}

NodeResult fail(const vorn::Span& span, std::string message) {
    return NodeResult::err(error_at(span, std::move(message)));
}

// A repetition count: the digits of a `number` pair as an unsigned 32-bit value. Leading
// zeros are allowed. With `nonzero`, 0 is refused as well.
vorn::Result<std::uint32_t, Errors> read_count(const Pair& number, bool nonzero) {
    using CountResult = vorn::Result<std::uint32_t, Errors>;
    constexpr std::uint64_t max = std::numeric_limits<std::uint32_t>::max();
    std::uint64_t value = 0;
    for (const char digit : number.as_str()) {
        value = value * 10 + static_cast<std::uint64_t>(digit - '0');
        if (value > max) {
            return CountResult::err(error_at(number.as_span(), "number cannot overflow u32"));
        }
    }
    if (nonzero && value == 0) {
        return CountResult::err(error_at(number.as_span(), "cannot repeat 0 times"));
    }
    return CountResult::ok(static_cast<std::uint32_t>(value));
}

// A `PEEK` bound: the text of an `integer` pair (an optional `-`, then digits) as a signed
// 32-bit value.
vorn::Result<std::int32_t, Errors> read_bound(const Pair& integer) {
    using BoundResult = vorn::Result<std::int32_t, Errors>;
    std::string_view text = integer.as_str();
    const bool negative = !text.empty() && text.front() == '-';
    if (negative) {
        text.remove_prefix(1);
    }
    // The magnitude of the most negative value is one more than that of the largest one.
    const std::uint64_t max =
        static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()) + (negative ? 1 : 0);
    std::uint64_t magnitude = 0;
    for (const char digit : text) {
        magnitude = magnitude * 10 + static_cast<std::uint64_t>(digit - '0');
        if (magnitude > max) {
            return BoundResult::err(error_at(integer.as_span(), "number cannot overflow i32"));
        }
    }
    const auto value = static_cast<std::int64_t>(magnitude);
    return BoundResult::ok(static_cast<std::int32_t>(negative ? -value : value));
}

// The unescaped text of a quoted literal (a `string` or `character` pair), without its
// quotes. Ends the run with `message` for an escape that is not a Unicode scalar value.
std::string unquote(const Pair& literal, const char* message) {
    std::optional<std::string> text = unescape(literal.as_str());
    if (!text || text->size() < 2) {
        throw vorn_base::Failure(message);
    }
    // Both quotes are single bytes.
    return text->substr(1, text->size() - 2);
}

// The node of a term's operand: everything but the operators around it.
NodeResult base_node(const Pair& pair) {
    const vorn::Span span = pair.as_span();
    switch (pair.as_rule()) {
        case Rule::expression:
            return consume_expr(pair.into_inner());
        case Rule::_push: {
            // `PUSH ( expression )`: the closing parenthesis is outside the span.
            NodeResult inner = consume_expr(child_of_rule(pair, Rule::expression).into_inner());
            if (!inner) {
                return inner;
            }
            ParserNode node = std::move(inner).value();
            const vorn::Span push_span = join(span, node.span);
            return NodeResult::ok(ParserNode(Push{Box<ParserNode>(std::move(node))}, push_span));
        }
        case Rule::_push_literal:
            return fail(span, "PUSH_LITERAL requires feature grammar-extras");
        case Rule::peek_slice: {
            // `PEEK [ integer? .. integer? ]`: an omitted start is 0, an omitted end absent.
            PeekSlice slice{0, std::nullopt};
            bool after_range = false;
            for (const Pair& child : pair.into_inner()) {
                if (child.as_rule() == Rule::range_operator) {
                    after_range = true;
                } else if (child.as_rule() == Rule::integer) {
                    auto bound = read_bound(child);
                    if (!bound) {
                        return NodeResult::err(std::move(bound).error());
                    }
                    if (after_range) {
                        slice.end = bound.value();
                    } else {
                        slice.start = bound.value();
                    }
                }
            }
            return NodeResult::ok(ParserNode(slice, span));
        }
        case Rule::identifier:
            return NodeResult::ok(ParserNode(Identifier{std::string(pair.as_str())}, span));
        case Rule::string:
            return NodeResult::ok(
                ParserNode(Literal{unquote(pair, "incorrect string literal")}, span));
        case Rule::insensitive_string: {
            // Whatever stands between `^` and the quote is outside the text.
            const Pair string = child_of_rule(pair, Rule::string);
            return NodeResult::ok(
                ParserNode(InsensitiveLiteral{unquote(string, "incorrect string literal")}, span));
        }
        case Rule::range: {
            const Pair first = child_of_rule(pair, Rule::character);
            const Pair last = child_of_rule(pair, Rule::character, 1);
            CharRange range{unquote(first, "incorrect char literal"),
                            unquote(last, "incorrect char literal")};
            return NodeResult::ok(
                ParserNode(std::move(range), join(first.as_span(), last.as_span())));
        }
        default:
            vorn::detail::throw_unreachable();
    }
}

// A unary variant of `node`, covering `node` up to the end of `postfix`.
template <class Variant, class... Counts>
ParserNode wrap(ParserNode node, const Pair& postfix, Counts... counts) {
    const vorn::Span span = join(node.span, postfix.as_span());
    return ParserNode(Variant{Box<ParserNode>(std::move(node)), counts...}, span);
}

// Applies one postfix pair (or the `)` of an enclosing parenthesis) to `node`.
NodeResult fold_postfix(ParserNode node, const Pair& postfix) {
    switch (postfix.as_rule()) {
        case Rule::closing_paren:
            node.span = join(node.span, postfix.as_span());
            return NodeResult::ok(std::move(node));
        case Rule::optional_operator:
            return NodeResult::ok(wrap<Optional>(std::move(node), postfix));
        case Rule::repeat_operator:
            return NodeResult::ok(wrap<Repeat>(std::move(node), postfix));
        case Rule::repeat_once_operator:
            return NodeResult::ok(wrap<RepeatOnce>(std::move(node), postfix));
        case Rule::repeat_exact: {
            auto count = read_count(child_of_rule(postfix, Rule::number), true);
            if (!count) {
                return NodeResult::err(std::move(count).error());
            }
            return NodeResult::ok(wrap<RepeatExact>(std::move(node), postfix, count.value()));
        }
        case Rule::repeat_min: {
            auto min = read_count(child_of_rule(postfix, Rule::number), false);
            if (!min) {
                return NodeResult::err(std::move(min).error());
            }
            return NodeResult::ok(wrap<RepeatMin>(std::move(node), postfix, min.value()));
        }
        case Rule::repeat_max: {
            auto max = read_count(child_of_rule(postfix, Rule::number), true);
            if (!max) {
                return NodeResult::err(std::move(max).error());
            }
            return NodeResult::ok(wrap<RepeatMax>(std::move(node), postfix, max.value()));
        }
        case Rule::repeat_min_max: {
            // The minimum may be 0 and may exceed the maximum.
            auto min = read_count(child_of_rule(postfix, Rule::number), false);
            if (!min) {
                return NodeResult::err(std::move(min).error());
            }
            auto max = read_count(child_of_rule(postfix, Rule::number, 1), true);
            if (!max) {
                return NodeResult::err(std::move(max).error());
            }
            return NodeResult::ok(
                wrap<RepeatMinMax>(std::move(node), postfix, min.value(), max.value()));
        }
        default:
            vorn::detail::throw_unreachable();
    }
}

// The node of a term from its children: an optional node tag (kept on the term's node),
// prefix operators, the operand (a parenthesized expression or a terminal) and postfix
// operators. Prefix runs are not recursed over, so a long run of `!` or `&` cannot deepen the
// stack.
NodeResult consume_term(Pairs pairs) {
    const vorn_base::DepthGuard guard;
    Pair pair = take(pairs);
    std::optional<vorn::Span> tag;
    if (const std::optional<Pair> after = pairs.peek();
        after && after->as_rule() == Rule::assignment_operator) {
        // `#tag = ...`: the tag names the term's pairs and has no effect on the parse.
        tag = pair.as_span();
        pairs.next();
        pair = take(pairs);
    }

    std::vector<Pair> prefixes;
    while (pair.as_rule() == Rule::positive_predicate_operator ||
           pair.as_rule() == Rule::negative_predicate_operator) {
        prefixes.push_back(pair);
        pair = take(pairs);
    }

    // Parentheses make no node: the expression inside gets a span that starts at the `(`.
    std::optional<vorn::Span> paren;
    if (pair.as_rule() == Rule::opening_paren) {
        paren = pair.as_span();
        pair = take(pairs);
    }

    // The first failing step ends the fold.
    NodeResult result = base_node(pair);
    for (const Pair& postfix : pairs) {
        if (!result) {
            break;
        }
        result = fold_postfix(std::move(result).value(), postfix);
    }
    if (!result) {
        return result;
    }

    ParserNode node = std::move(result).value();
    if (paren) {
        node.span = join(*paren, node.span);
    }
    for (auto op = prefixes.rbegin(); op != prefixes.rend(); ++op) {
        const vorn::Span span = join(op->as_span(), node.span);
        Box<ParserNode> operand(std::move(node));
        if (op->as_rule() == Rule::positive_predicate_operator) {
            node = ParserNode(PositivePredicate{std::move(operand)}, span);
        } else {
            node = ParserNode(NegativePredicate{std::move(operand)}, span);
        }
    }
    if (tag) {
        node.tags.push_back(*tag);
    }
    return NodeResult::ok(std::move(node));
}

}  // namespace

// Note [folding infix operators]
// An expression's inner pairs are terms with `~` or `|` between them, `~` binding tighter and
// both associating to the left: `a ~ b | c ~ d ~ e` is `(a ~ b) | ((c ~ d) ~ e)`. With two
// levels only, one pass folds them: the current run of `~` is extended term by term and
// joins the choice at each `|` and at the end. Every term is converted, left to right, even
// after one has failed (a later one may end the run with a `Failure`), and the leftmost
// failure is the result, as an operator-precedence fold calling the same conversions would
// give.
vorn::Result<ParserNode, Errors> consume_expr(const Pairs& pairs) {
    const vorn_base::DepthGuard guard;
    Pairs rest = pairs;
    // A leading `|` means nothing.
    if (const std::optional<Pair> first = rest.peek();
        first && first->as_rule() == Rule::choice_operator) {
        rest.next();
    }
    std::optional<NodeResult> failed;
    std::optional<ParserNode> choice;
    std::optional<ParserNode> sequence;
    const auto end_sequence = [&] {
        if (!choice) {
            choice = std::move(sequence);
        } else {
            const vorn::Span span = join(choice->span, sequence->span);
            choice = ParserNode(
                Choice{Box<ParserNode>(std::move(*choice)), Box<ParserNode>(std::move(*sequence))},
                span);
        }
        sequence = std::nullopt;
    };
    for (const Pair& pair : rest) {
        if (pair.as_rule() == Rule::sequence_operator) {
            continue;
        }
        if (pair.as_rule() == Rule::choice_operator) {
            if (!failed) {
                end_sequence();
            }
            continue;
        }
        NodeResult term = consume_term(pair.into_inner());
        if (failed) {
            continue;
        }
        if (!term) {
            failed = std::move(term);
            continue;
        }
        ParserNode node = std::move(term).value();
        if (!sequence) {
            sequence = std::move(node);
        } else {
            const vorn::Span span = join(sequence->span, node.span);
            sequence = ParserNode(
                Sequence{Box<ParserNode>(std::move(*sequence)), Box<ParserNode>(std::move(node))},
                span);
        }
    }
    if (failed) {
        return std::move(*failed);
    }
    if (!sequence) {
        vorn::detail::throw_unreachable();
    }
    end_sequence();
    return NodeResult::ok(std::move(*choice));
}

vorn::Result<std::vector<ParserRule>, Errors> consume_rules_with_spans(const Pairs& pairs) {
    using RulesResult = vorn::Result<std::vector<ParserRule>, Errors>;
    std::vector<ParserRule> rules;
    for (const Pair& pair : pairs) {
        if (pair.as_rule() != Rule::grammar_rule) {
            continue;
        }
        Pairs children = pair.into_inner();
        const Pair name = take(children);
        if (name.as_rule() == Rule::line_doc) {
            continue;
        }
        take(children);  // `=`
        Pair next = take(children);
        ast::RuleType ty = ast::RuleType::Normal;
        if (next.as_rule() != Rule::opening_brace) {
            ty = ast::rule_type_of_modifier(next.as_str().front());
            take(children);  // `{`
        }
        // The rule being converted is the one too deep (see Note [naming the deep rule]).
        std::optional<NodeResult> converted;
        try {
            converted.emplace(consume_expr(take(children).into_inner()));
        } catch (const vorn_base::Failure& failure) {
            if (failure.message() != vorn_base::too_deep_message) {
                throw;
            }
            return RulesResult::err(
                error_at(name.as_span(), vorn_base::too_deep_rule_message(name.as_str())));
        }
        NodeResult& node = *converted;
        if (!node) {
            return RulesResult::err(std::move(node).error());
        }
        rules.push_back(
            ParserRule{std::string(name.as_str()), name.as_span(), ty, std::move(node).value()});
    }
    return RulesResult::ok(std::move(rules));
}

}  // namespace vorn_meta::parser
