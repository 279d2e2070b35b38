/*
 * Looks for expressions that would make a repetition spin forever or leave an alternative
 * unreachable. The repetition and choice checks visit every node of each rule body and put the
 * question to `Context` about a neighbouring operand, while the whitespace check asks it about the
 * whole body. The checks only read the rules and the context, and their findings follow the order
 * of `rules`.
 */
#include "meta/validator/predicate_checks.hpp"

#include <optional>
#include <variant>

#include "meta/validator/findings.hpp"

namespace vorn_meta::validator {

using parser::Errors;
using parser::ParserExpr;
using parser::ParserNode;
using parser::ParserRule;

namespace {

// The repetition node's operand if it is an unbounded repetition.
const ParserNode* unbounded_operand(const ParserExpr& expr) {
    // Only forms without an upper bound count, so `e{2,}` yields its operand while `e{2}` and
    // `e{,2}` fall through to null. The pointer refers into `expr` and owns nothing.
    if (const auto* repeat = std::get_if<parser::Repeat>(&expr)) {
        return &*repeat->expr;
    }
    if (const auto* once = std::get_if<parser::RepeatOnce>(&expr)) {
        return &*once->expr;
    }
    if (const auto* min = std::get_if<parser::RepeatMin>(&expr)) {
        return &*min->expr;
    }
    return nullptr;
}

}  // namespace

Errors repetition_errors(const std::vector<ParserRule>& rules, const Context& context) {
    Errors errors;
    for (const ParserRule& rule : rules) {
        append(errors, rule.node.filter_map_top_down([&context](const ParserNode& node) {
            std::optional<Finding> found;
            if (const ParserNode* operand = unbounded_operand(node.expr)) {
                // Cannot-fail is asked first, so an operand that meets both conditions gets one
                // finding. `("a"*)*` stops here, whereas `(&"a")*` can fail but consumes nothing
                // and reaches the second test.
                if (context.non_failing(operand->expr)) {
                    found = error_at(node.span,
                                     "expression inside repetition cannot fail and will repeat "
                                     "infinitely");
                } else if (context.non_progressing(operand->expr)) {
                    found = error_at(node.span,
                                     "expression inside repetition is non-progressing and will "
                                     "repeat infinitely");
                }
            }
            return found;
        }));
    }
    return errors;
}

Errors choice_errors(const std::vector<ParserRule>& rules, const Context& context) {
    Errors errors;
    for (const ParserRule& rule : rules) {
        append(errors, rule.node.filter_map_top_down([&context](const ParserNode& node) {
            std::optional<Finding> found;
            if (const auto* choice = std::get_if<parser::Choice>(&node.expr)) {
                // Choices nest to the left: the alternative just before `right` is the left
                // operand's own right operand when the left operand is itself a choice.
                const ParserNode* alternative = &*choice->left;
                // In `a | b? | c`, parsed as `(a | b?) | c`, the outer choice tests `b?` and the
                // inner one tests `a`. Each alternative with a successor is thus tested once, and
                // the last, `c`, may be unable to fail.
                if (const auto* inner = std::get_if<parser::Choice>(&alternative->expr)) {
                    alternative = &*inner->right;
                }
                if (context.non_failing(alternative->expr)) {
                    found = error_at(alternative->span,
                                     "expression cannot fail; following choices cannot be reached");
                }
            }
            return found;
        }));
    }
    return errors;
}

Errors whitespace_comment_errors(const std::vector<ParserRule>& rules, const Context& context) {
    Errors errors;
    for (const ParserRule& rule : rules) {
        if (rule.name != "WHITESPACE" && rule.name != "COMMENT") {
            continue;
        }
        // The rule's whole body is judged as if it were the operand of an unbounded repetition,
        // with the same precedence, so a rule gets at most one finding here.
        if (context.non_failing(rule.node.expr)) {
            errors.push_back(
                error_at(rule.node.span, rule.name + " cannot fail and will repeat infinitely"));
        } else if (context.non_progressing(rule.node.expr)) {
            errors.push_back(error_at(
                rule.node.span, rule.name + " is non-progressing and will repeat infinitely"));
        }
    }
    return errors;
}

}  // namespace vorn_meta::validator
