#include "generator/expr_code.hpp"

#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "generator/cpp_forms.hpp"
#include "generator/fast_forms.hpp"
#include "generator/identifiers.hpp"
#include "generator/literals.hpp"
#include "lower/guards.hpp"
#include "meta/depth_guard.hpp"
#include "vorn/literal_set.hpp"

namespace vorn_generator {

namespace {

using vorn_meta::optimizer::choice_alternatives;
using vorn_meta::optimizer::OptimizedExpr;
using vorn_meta::optimizer::sequence_elements;

// `hidden::skip(state)`, made once and shared.
const Doc& implicit_skip() {
    static const Doc call = Doc::pinned(Doc("hidden::skip(state)"));
    return call;
}

// The code of expressions in one context: one `form` per variant, each calling `code` for its
// sub-expressions. See Note [expression code].
class ExprCode {
  public:
    ExprCode(ExprContext context, FastForms* fast) : context_(context), fast_(fast) {}

    Doc code(const OptimizedExpr& expr) const {
        const vorn_meta::DepthGuard guard;
        if (fast_ != nullptr) {
            if (std::optional<Doc> fast = fast_form(expr)) {
                return std::move(*fast);
            }
        }
        return std::visit([this](const auto& node) { return form(node); }, expr.value());
    }

  private:
    // Whether `expr`'s combinators may be the bare ones: in the fast forms, for an expression
    // made of terminals alone (see Note [bare combinators] in the runtime).
    bool bare(const OptimizedExpr& expr) const {
        return fast_ != nullptr && vorn_lower::made_of_terminals(expr, context_, fast_->rules());
    }

    // The code of `expr` where failing is common (an alternative, the operand of `?` and `*`):
    // in the fast forms, tried only where the next symbol may start it, where that pays (see
    // Note [guards] in src/lower).
    Doc guarded(const OptimizedExpr& expr) const {
        Doc tried = code(expr);
        if (std::optional<std::string> fails = guard(expr)) {
            return Doc::concat_of(Doc::text({"(!state.fails_at(", *fails, ") &&"}),
                                  Doc::nest(Doc::concat_of(Doc::line(), std::move(tried))),
                                  Doc(")"));
        }
        return tried;
    }

    // The name of the symbols at which `expr` certainly fails, where guarding it pays.
    std::optional<std::string> guard(const OptimizedExpr& expr) const {
        if (fast_ == nullptr) {
            return std::nullopt;
        }
        const std::optional<vorn_lower::SymbolSet> fails =
            vorn_lower::guard(expr, context_, fast_->rules(), fast_->leads());
        if (!fails) {
            return std::nullopt;
        }
        return fast_->next_symbols(*fails);
    }

    // `(state.atomic_fast_paths() ? ⟨fast⟩ : ⟨own⟩)`: a form of atomic context in code lowered
    // for non-atomic context, run wherever the state is atomic after all.
    static Doc atomic_or_own(Doc fast, Doc own) {
        return Doc::group(
            Doc::concat_of(Doc("(state.atomic_fast_paths()"),
                           Doc::nest(Doc::concat_of(Doc::line(), Doc("? "), std::move(fast),
                                                    Doc::line(), Doc(": "), std::move(own))),
                           Doc(")")));
    }

    // The fast form of `expr`, where it has one. See Note [fast forms in code].
    std::optional<Doc> fast_form(const OptimizedExpr& expr) const {
        if (expr.is<OptimizedExpr::Choice>()) {
            std::optional<std::vector<vorn::SetMember>> set =
                vorn_lower::char_set(expr, fast_->rules());
            if (set && set->size() > 1) {
                return call("state.match_set", {fast_->byte_set(*set)});
            }
            return std::nullopt;
        }
        const auto* repeat = expr.get_if<OptimizedExpr::Repeat>();
        if (repeat == nullptr) {
            return std::nullopt;
        }
        std::optional<vorn_lower::ScanLoop> loop =
            vorn_lower::scan_loop(*repeat->expr, fast_->rules());
        if (!loop) {
            return std::nullopt;
        }
        const bool in_set = loop->kind == vorn_lower::ScanLoop::Kind::InSet;
        if (loop->kind == vorn_lower::ScanLoop::Kind::NotStrings) {
            Doc search = call("state.repeat_until", {fast_->strings(loop->strings, false)});
            if (vorn_lower::repeat_shape(context_) == vorn_lower::RepeatShape::Plain) {
                return search;
            }
            Doc own = std::visit([this](const auto& node) { return form(node); }, expr.value());
            return atomic_or_own(std::move(search), std::move(own));
        }
        if (vorn_lower::repeat_shape(context_) != vorn_lower::RepeatShape::Plain) {
            // Lowered for non-atomic context, the loop over bytes still runs wherever the state
            // is atomic at run time (a silent rule called from an atomic one), where the skips
            // of the repetition's own form do nothing. Its own form stays for the rest.
            if (!loop->rest.empty()) {
                return std::nullopt;
            }
            Doc set = fast_->byte_set(loop->set);
            Doc own = std::visit([this](const auto& node) { return form(node); }, expr.value());
            return atomic_or_own(
                call(in_set ? "state.repeat_set" : "state.repeat_not_set", {std::move(set)}),
                std::move(own));
        }
        Doc set = fast_->byte_set(loop->set);
        if (loop->rest.empty()) {
            return call(in_set ? "state.repeat_set" : "state.repeat_not_set", {std::move(set)});
        }
        std::vector<Doc> rest;
        rest.reserve(loop->rest.size());
        for (const vorn_lower::InContext& alternative : loop->rest) {
            rest.push_back(ExprCode(alternative.context, fast_).code(*alternative.expr));
        }
        return call_with_closure(in_set ? "state.repeat_set_or" : "state.repeat_not_set_or",
                                 {std::move(set)}, or_chain(std::move(rest)));
    }

    Doc form(const OptimizedExpr::Literal& node) const {
        return call("state.match_string", {string_literal(node.value)});
    }

    Doc form(const OptimizedExpr::InsensitiveLiteral& node) const {
        return call("state.match_insensitive", {string_literal(node.value)});
    }

    Doc form(const OptimizedExpr::CharRange& node) const {
        return call("state.match_range", {char32_literal(node.start), char32_literal(node.end)});
    }

    Doc form(const OptimizedExpr::Identifier& node) const {
        if (needs_escape(node.name)) {
            return Doc::text({"visible::", cpp_identifier(node.name), "(state)"});
        }
        return Doc::text({"visible::", node.name, "(state)"});
    }

    Doc form(const OptimizedExpr::PeekSlice& node) const {
        Doc end = node.end
                      ? Doc("::std::optional<::std::int32_t>(" + integer_literal(*node.end) + ")")
                      : Doc("::std::nullopt");
        return call("state.stack_match_peek_slice",
                    {integer_literal(node.start), std::move(end), "::vorn::MatchDir::BottomToTop"});
    }

    Doc form(const OptimizedExpr::PositivePredicate& node) const {
        Doc look = call_with_closure("state.lookahead", {"true"}, code(*node.expr));
        if (std::optional<std::string> fails = guard(*node.expr)) {
            // Where the operand cannot start, `&e` fails without trying it.
            return Doc::concat_of(Doc::text({"(!state.fails_at(", *fails, ") &&"}),
                                  Doc::nest(Doc::concat_of(Doc::line(), std::move(look))),
                                  Doc(")"));
        }
        return look;
    }

    Doc form(const OptimizedExpr::NegativePredicate& node) const {
        Doc look = call_with_closure("state.lookahead", {"false"}, code(*node.expr));
        if (std::optional<std::string> fails = guard(*node.expr)) {
            // Where the operand cannot start, `!e` succeeds without trying it.
            return Doc::concat_of(Doc::text({"(state.fails_at(", *fails, ") ||"}),
                                  Doc::nest(Doc::concat_of(Doc::line(), std::move(look))),
                                  Doc(")"));
        }
        return look;
    }

    Doc form(const OptimizedExpr::Sequence& node) const {
        std::vector<Doc> operands;
        const std::vector<const OptimizedExpr*> elements = sequence_elements(node);
        bool terminals = !vorn_lower::skips_between_terms(context_);
        for (const OptimizedExpr* element : elements) {
            if (!operands.empty() && vorn_lower::skips_between_terms(context_)) {
                operands.push_back(implicit_skip());
            }
            operands.push_back(code(*element));
            terminals = terminals && bare(*element);
        }
        return call_with_closure(terminals ? "state.bare_sequence" : "state.sequence", {},
                                 and_chain(std::move(operands)));
    }

    Doc form(const OptimizedExpr::Choice& node) const {
        const std::vector<const OptimizedExpr*> alternatives = choice_alternatives(node);
        std::vector<Doc> operands;
        for (std::size_t i = 0; i < alternatives.size(); ++i) {
            if (fast_ != nullptr) {
                // A run of two or more alternatives that are sets is one set.
                std::vector<vorn::SetMember> run;
                std::size_t end = i;
                while (end < alternatives.size()) {
                    std::optional<std::vector<vorn::SetMember>> set =
                        vorn_lower::char_set(*alternatives[end], fast_->rules());
                    if (!set) {
                        break;
                    }
                    run.insert(run.end(), set->begin(), set->end());
                    ++end;
                }
                if (end - i > 1) {
                    operands.push_back(call("state.match_set", {fast_->byte_set(run)}));
                    i = end - 1;
                    continue;
                }
                // A run of three or more non-empty literals is one look at the next byte.
                std::vector<std::string> literals;
                end = i;
                while (end < alternatives.size() && literals.size() < vorn::LiteralSet::max_size) {
                    const auto* literal = alternatives[end]->get_if<OptimizedExpr::Literal>();
                    if (literal == nullptr || literal->value.empty()) {
                        break;
                    }
                    literals.push_back(literal->value);
                    ++end;
                }
                if (literals.size() > 2) {
                    operands.push_back(
                        call("state.match_literals", {fast_->strings(literals, true)}));
                    i = end - 1;
                    continue;
                }
            }
            operands.push_back(guarded(*alternatives[i]));
        }
        return or_chain(std::move(operands));
    }

    Doc form(const OptimizedExpr::Optional& node) const {
        return call_with_closure(bare(*node.expr) ? "state.bare_optional" : "state.optional", {},
                                 guarded(*node.expr));
    }

    Doc form(const OptimizedExpr::Repeat& node) const {
        Doc inner = guarded(*node.expr);
        if (vorn_lower::repeat_shape(context_) == vorn_lower::RepeatShape::Plain) {
            return call_with_closure(bare(*node.expr) ? "state.bare_repeat" : "state.repeat", {},
                                     std::move(inner));
        }
        Doc further = call_with_closure("state.sequence", {}, and_chain({implicit_skip(), inner}));
        Doc rest = call_with_closure("state.repeat", {}, std::move(further));
        Doc first =
            call_with_closure("state.optional", {}, and_chain({std::move(inner), std::move(rest)}));
        return call_with_closure("state.sequence", {}, std::move(first));
    }

    Doc form(const OptimizedExpr::SkipUntil& node) const {
        if (node.strings.empty()) {
            return Doc("state.skip_until(nullptr, 0)");
        }
        std::vector<Doc> strings;
        strings.reserve(node.strings.size());
        for (const std::string& text : node.strings) {
            strings.emplace_back(string_literal(text));
        }
        return call("state.skip_until", std::move(strings));
    }

    Doc form(const OptimizedExpr::Push& node) const {
        return call_with_closure("state.stack_push", {}, code(*node.expr));
    }

    Doc form(const OptimizedExpr::RestoreOnErr& node) const {
        return call_with_closure("state.restore_on_err", {}, code(*node.expr));
    }

    ExprContext context_;
    FastForms* fast_;
};

}  // namespace

Doc expr_doc(const OptimizedExpr& expr, ExprContext context, FastForms* fast) {
    return ExprCode(context, fast).code(expr);
}

std::string generate_expr(const OptimizedExpr& expr) {
    return render(expr_doc(expr, ExprContext::NonAtomic));
}

std::string generate_expr_atomic(const OptimizedExpr& expr) {
    return render(expr_doc(expr, ExprContext::Atomic));
}

}  // namespace vorn_generator
