#include <algorithm>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "base/depth_guard.hpp"
#include "base/failure.hpp"
#include "lower/guards.hpp"
#include "lower/lower_builtins.hpp"
#include "lower/program.hpp"
#include "lower/rule_shape.hpp"
#include "lower/skip_shape.hpp"
#include "meta/builtins.hpp"
#include "vorn/literal_set.hpp"

namespace vorn_lower {

namespace {

using vorn_meta::optimizer::OptimizedExpr;
using vorn_meta::optimizer::OptimizedRule;

// Lowers expressions in one context into one program. Every recursive step opens a
// `DepthGuard`, so that a grammar too deep for the stack is refused, not overflowed.
class ExprLowering {
  public:
    // The context holds for the whole life of the object. An expression that stands in another
    // context needs another `ExprLowering` over the same program.
    ExprLowering(const Lowering& lowering, Program& program, Context context)
        : lowering_(lowering), program_(program), build_(program), context_(context) {}

    std::uint32_t lower(const OptimizedExpr& expr) {
        const vorn_base::DepthGuard guard;
        std::optional<std::uint32_t> node;
        if (fast()) {
            node = fast_form(expr);
        }
        if (!node) {
            node = own_form(expr);
        }
        if (expr.place().has_value()) {
            const PlaceMatch match =
                expr.is<OptimizedExpr::SkipUntil>() ? PlaceMatch::Advances : PlaceMatch::Succeeds;
            program_.places.push_back(NodePlace{*node, expr.place(), match});
        }
        return *node;
    }

  private:
    bool fast() const { return lowering_.forms() == Forms::Fast; }

    const RuleTable& table() const { return lowering_.table(); }

    // An optional's or repetition's form needs its place, for its operand (Note [places of
    // nodes]).
    std::uint32_t own_form(const OptimizedExpr& expr) {
        return std::visit(
            [this, &expr](const auto& node) {
                using T = std::decay_t<decltype(node)>;
                if constexpr (std::is_same_v<T, OptimizedExpr::Optional> ||
                              std::is_same_v<T, OptimizedExpr::Repeat>) {
                    return form(node, expr.place());
                } else {
                    return form(node);
                }
            },
            expr.value());
    }

    // Whether `expr`'s combinators may be the bare ones: in the fast forms, for an expression
    // made of terminals alone (see Note [bare combinators] in the runtime).
    bool bare(const OptimizedExpr& expr) const {
        return fast() && made_of_terminals(expr, context_, table());
    }

    // `node`, the code of `expr` where failing is common (an alternative, the operand of `?`,
    // `*` or a predicate): in the fast forms, behind a guard where one pays (Note [guards]);
    // `untried` is the result where `expr` is left untried.
    std::uint32_t guarded(std::uint32_t node, const OptimizedExpr& expr, bool untried = false) {
        if (!fast()) {
            return node;
        }
        const std::optional<SymbolSet> fails = guard(expr, context_, table(), *lowering_.leads());
        if (!fails) {
            return node;
        }
        return build_.add(Node::guard(build_.symbol_set(*fails), node, untried));
    }

    std::uint32_t guarded(const OptimizedExpr& expr) { return guarded(lower(expr), expr); }

    // `atomic_fast_paths() ? fast : own`: a form of atomic context in code lowered for
    // non-atomic context, run wherever the state is atomic after all (a silent rule called
    // from an atomic one), where the skips of the own form do nothing.
    std::uint32_t atomic_or_own(std::uint32_t fast, const OptimizedExpr& expr) {
        // Has to be `own_form`: `lower` would find the same fast form again and recurse without
        // end. The operands of `AtomicOr` are in fixed order, the fast one first.
        const std::uint32_t own = own_form(expr);
        return build_.chain(Op::AtomicOr, {fast, own});
    }

    // The fast form of `expr`, where it has one: a choice that is a set of characters, or a
    // repetition that is a loop over bytes or a search for strings (see Note [character
    // sets]).
    std::optional<std::uint32_t> fast_form(const OptimizedExpr& expr) {
        if (expr.is<OptimizedExpr::Choice>()) {
            std::optional<std::vector<vorn::SetMember>> set = char_set(expr, table());
            // A set with a single member gets no set table here and is lowered as an ordinary
            // choice.
            if (set && set->size() > 1) {
                return build_.set(Op::MatchSet, std::move(*set));
            }
            return std::nullopt;
        }
        const auto* repeat = expr.get_if<OptimizedExpr::Repeat>();
        if (repeat == nullptr) {
            return std::nullopt;
        }
        std::optional<ScanLoop> loop = scan_loop(*repeat->expr, table());
        if (!loop) {
            return std::nullopt;
        }
        // Plain means that no implicit skip runs between the rounds. Otherwise a loop that knows
        // nothing of skips is right only in atomic state, and it is paired with the own form.
        const bool plain = repeat_shape(context_) == RepeatShape::Plain;
        if (loop->kind == ScanLoop::Kind::NotStrings) {
            const std::uint32_t search = build_.strings(Op::RepeatUntil, std::move(loop->strings));
            return plain ? search : atomic_or_own(search, expr);
        }
        const Op op = loop->kind == ScanLoop::Kind::InSet ? Op::RepeatSet : Op::RepeatNotSet;
        if (!plain) {
            // Alternatives beside the set are handled only in the plain shape; elsewhere the whole
            // repetition takes its own form.
            if (!loop->rest.empty()) {
                return std::nullopt;
            }
            return atomic_or_own(build_.set(op, std::move(loop->set)), expr);
        }
        if (loop->rest.empty()) {
            return build_.set(op, std::move(loop->set));
        }
        // The alternatives that are not part of the set become the loop's child. For a set and two
        // others, the child is a `Choice` of those two; for a set and one other, it is that one
        // directly. Each is lowered in the context it came with, which may differ from this one.
        std::vector<std::uint32_t> rest;
        rest.reserve(loop->rest.size());
        for (const InContext& alternative : loop->rest) {
            rest.push_back(
                ExprLowering(lowering_, program_, alternative.context).lower(*alternative.expr));
        }
        const std::uint32_t child =
            rest.size() == 1 ? rest.front() : build_.chain(Op::Choice, rest);
        return build_.set(op == Op::RepeatSet ? Op::RepeatSetOr : Op::RepeatNotSetOr,
                          std::move(loop->set), child);
    }

    std::uint32_t form(const OptimizedExpr::Literal& node) {
        return build_.text(Op::String, node.value);
    }

    std::uint32_t form(const OptimizedExpr::InsensitiveLiteral& node) {
        return build_.text(Op::Insensitive, node.value);
    }

    std::uint32_t form(const OptimizedExpr::CharRange& node) {
        return build_.add(Node::range(vorn_meta::nodes::range_bound(node.start),
                                      vorn_meta::nodes::range_bound(node.end)));
    }

    // The call keeps the name and not a node index, so a rule can call itself or one that has no
    // routine yet. `lower` later reads these names to find the built-ins it still has to add.
    std::uint32_t form(const OptimizedExpr::Identifier& node) {
        return build_.text(Op::Call, node.name);
    }

    std::uint32_t form(const OptimizedExpr::PeekSlice& node) {
        std::optional<std::int32_t> end;
        if (node.end) {
            end = static_cast<std::int32_t>(*node.end);
        }
        return build_.add(Node::peek_slice(static_cast<std::int32_t>(node.start), end));
    }

    std::uint32_t form(const OptimizedExpr::PositivePredicate& node) {
        return guarded(build_.add(Node::lookahead(true, lower(*node.expr))), *node.expr);
    }

    std::uint32_t form(const OptimizedExpr::NegativePredicate& node) {
        return guarded(build_.add(Node::lookahead(false, lower(*node.expr))), *node.expr, true);
    }

    std::uint32_t form(const OptimizedExpr::Sequence& node) {
        std::vector<std::uint32_t> operands;
        const bool skips = skips_between_terms(context_);
        bool terminals = fast() && !skips;
        for (const OptimizedExpr* element : vorn_meta::optimizer::sequence_elements(node)) {
            if (!operands.empty() && skips) {
                operands.push_back(skip());
            }
            operands.push_back(lower(*element));
            terminals = terminals && bare(*element);
        }
        // A tail of the chain written as a part of its own matched when its last operand did.
        for (const OptimizedExpr* tail = &*node.right;
             const auto* link = tail->get_if<OptimizedExpr::Sequence>(); tail = &*link->right) {
            if (tail->place().has_value()) {
                program_.places.push_back(
                    NodePlace{operands.back(), tail->place(), PlaceMatch::Succeeds});
            }
        }
        return build_.chain(terminals ? Op::BareSequence : Op::Sequence, operands);
    }

    // The places of the choices nested in `node` (a choice's own is its node's), each with the
    // first and past the last of `node`'s alternatives it holds, in `choice_alternatives`'
    // order.
    struct NestedChoice {
        vorn_meta::SourcePlace place;
        std::size_t first;
        std::size_t end;
    };
    static std::vector<NestedChoice> nested_choices(const OptimizedExpr::Choice& node) {
        std::vector<NestedChoice> nested;
        struct Frame {
            const OptimizedExpr* expr;
            std::size_t open;  // the index in `nested` to close, or `none`
        };
        constexpr std::size_t none = static_cast<std::size_t>(-1);
        std::vector<Frame> pending{{&*node.right, none}, {&*node.left, none}};
        std::size_t alternatives = 0;
        while (!pending.empty()) {
            const Frame frame = pending.back();
            pending.pop_back();
            if (frame.expr == nullptr) {
                nested[frame.open].end = alternatives;
                continue;
            }
            const auto* choice = frame.expr->get_if<OptimizedExpr::Choice>();
            if (choice == nullptr) {
                ++alternatives;
                continue;
            }
            if (frame.expr->place().has_value()) {
                pending.push_back(Frame{nullptr, nested.size()});
                nested.push_back(NestedChoice{frame.expr->place(), alternatives, alternatives});
            }
            pending.push_back(Frame{&*choice->right, none});
            pending.push_back(Frame{&*choice->left, none});
        }
        return nested;
    }

    std::uint32_t form(const OptimizedExpr::Choice& node) {
        const std::vector<const OptimizedExpr*> alternatives =
            vorn_meta::optimizer::choice_alternatives(node);
        std::vector<std::uint32_t> operands;
        std::vector<std::uint32_t> alternative_nodes(alternatives.size(), no_node);
        for (std::size_t i = 0; i < alternatives.size(); ++i) {
            if (fast()) {
                if (const std::optional<std::size_t> end = set_run(alternatives, i, operands)) {
                    i = *end - 1;
                    continue;
                }
                if (const std::optional<std::size_t> end = literal_run(alternatives, i, operands)) {
                    i = *end - 1;
                    continue;
                }
            }
            alternative_nodes[i] = guarded(*alternatives[i]);
            operands.push_back(alternative_nodes[i]);
        }
        // A nested choice matched when one of its alternatives did; alternatives folded into
        // a set have no node of their own.
        for (const NestedChoice& nested : nested_choices(node)) {
            for (std::size_t i = nested.first; i < nested.end; ++i) {
                if (alternative_nodes[i] != no_node) {
                    program_.places.push_back(
                        NodePlace{alternative_nodes[i], nested.place, PlaceMatch::Succeeds});
                }
            }
        }
        return build_.chain(Op::Choice, operands);
    }

    // A run of two or more alternatives from `i` that are sets, as one set: its end.
    std::optional<std::size_t> set_run(const std::vector<const OptimizedExpr*>& alternatives,
                                       std::size_t i, std::vector<std::uint32_t>& operands) {
        std::vector<vorn::SetMember> run;
        std::size_t end = i;
        while (end < alternatives.size()) {
            std::optional<std::vector<vorn::SetMember>> set = char_set(*alternatives[end], table());
            if (!set) {
                break;
            }
            run.insert(run.end(), set->begin(), set->end());
            ++end;
        }
        // A lone set is declined, with nothing added, and the caller goes on to try a literal run
        // or to lower the alternative by itself.
        if (end - i < 2) {
            return std::nullopt;
        }
        operands.push_back(build_.set(Op::MatchSet, std::move(run)));
        return end;
    }

    // A run of three or more non-empty literals from `i`, as one look at the next byte: its end.
    std::optional<std::size_t> literal_run(const std::vector<const OptimizedExpr*>& alternatives,
                                           std::size_t i, std::vector<std::uint32_t>& operands) {
        std::vector<std::string> literals;
        std::size_t end = i;
        // A run stops at the size a literal set can hold, and the caller starts again at the next
        // alternative. An empty literal ends the run as well, since it has no first byte to look
        // for.
        while (end < alternatives.size() && literals.size() < vorn::LiteralSet::max_size) {
            const auto* literal = alternatives[end]->get_if<OptimizedExpr::Literal>();
            if (literal == nullptr || literal->value.empty()) {
                break;
            }
            literals.push_back(literal->value);
            ++end;
        }
        if (literals.size() < 3) {
            return std::nullopt;
        }
        operands.push_back(build_.strings(Op::MatchLiterals, std::move(literals)));
        return end;
    }

    // The operand `operand` of an optional or repetition written at `place`, kept as what
    // shows that it matched (Note [places of nodes]).
    std::uint32_t operand_of(vorn_meta::SourcePlace place, std::uint32_t operand) {
        if (place.has_value()) {
            program_.places.push_back(NodePlace{operand, place, PlaceMatch::Matches});
        }
        return operand;
    }

    std::uint32_t form(const OptimizedExpr::Optional& node, vorn_meta::SourcePlace place) {
        const std::uint32_t operand = operand_of(place, guarded(*node.expr));
        return build_.add(
            Node::with_child(bare(*node.expr) ? Op::BareOptional : Op::Optional, operand));
    }

    std::uint32_t form(const OptimizedExpr::Repeat& node, vorn_meta::SourcePlace place) {
        const std::uint32_t inner = operand_of(place, guarded(*node.expr));
        if (repeat_shape(context_) == RepeatShape::Plain) {
            return build_.add(
                Node::with_child(bare(*node.expr) ? Op::BareRepeat : Op::Repeat, inner));
        }
        // sequence(optional(inner && repeat(sequence(skip && inner)))), Note [expression
        // shapes].
        const std::uint32_t further = build_.chain(Op::Sequence, {skip(), inner});
        const std::uint32_t rest = build_.add(Node::with_child(Op::Repeat, further));
        const std::uint32_t first =
            build_.add(Node::with_child(Op::Optional, build_.chain(Op::And, {inner, rest})));
        return build_.chain(Op::Sequence, {first});
    }

    std::uint32_t form(const OptimizedExpr::SkipUntil& node) {
        return build_.strings(Op::SkipUntil, node.strings);
    }

    std::uint32_t form(const OptimizedExpr::Push& node) {
        return build_.add(Node::with_child(Op::Push, lower(*node.expr)));
    }

    std::uint32_t form(const OptimizedExpr::RestoreOnErr& node) {
        return build_.add(Node::with_child(Op::RestoreOnErr, lower(*node.expr)));
    }

    // Each place that skips gets only this leaf; the loop it stands for is built once, by
    // `Lowering::skip_function`.
    std::uint32_t skip() { return build_.leaf(Op::Skip); }

    const Lowering& lowering_;
    Program& program_;
    ProgramBuilder build_;
    Context context_;
};

// The literals of a silent `WHITESPACE` that is a choice of literals, for a loop over them.
std::optional<std::vector<std::string>> whitespace_literals(const RuleTable& table) {
    // Gives nothing unless `WHITESPACE` is silent and a choice of literals. A list above the size
    // limit is refused and not split, because the loop takes a single list.
    const OptimizedRule* whitespace = silent_whitespace(table);
    if (whitespace == nullptr) {
        return std::nullopt;
    }
    std::optional<std::vector<std::string>> literals = literal_choice(whitespace->expr, table);
    if (literals && literals->size() > vorn::LiteralSet::max_size) {
        return std::nullopt;
    }
    return literals;
}

// The whitespace's fast form for the fast path of a skip of `shape` (see Note [the fast skip]
// in the runtime): a loop over bytes, else over literals; `no_node` for a grammar without
// `WHITESPACE`, nothing where it has none.
std::optional<std::uint32_t> whitespace_fast_form(ProgramBuilder& build, SkipShape shape,
                                                  const RuleTable& table) {
    if (!skips_whitespace(shape)) {
        return no_node;
    }
    if (std::optional<std::vector<vorn::SetMember>> bytes = whitespace_bytes(table)) {
        return build.set(Op::SkipSet, std::move(*bytes));
    }
    if (std::optional<std::vector<std::string>> literals = whitespace_literals(table)) {
        return build.strings(Op::SkipLiterals, std::move(*literals));
    }
    return std::nullopt;
}

// The fast path of the skip of `shape`, which is not `None`; `no_node` where the grammar's
// skip has none. See Note [the fast skip] in the runtime.
std::uint32_t fast_skip(ProgramBuilder& build, SkipShape shape, const Lowering& lowering) {
    const LeadAnalysis& leads = *lowering.leads();
    const Lead& comment = leads.rule_lead(comment_rule);
    // Comments are tried after a look at the next byte only where each round consumes.
    if (shape == SkipShape::WhitespaceOnly || !comment.may_be_empty()) {
        if (const std::optional<std::uint32_t> whitespace =
                whitespace_fast_form(build, shape, lowering.table())) {
            if (shape == SkipShape::WhitespaceOnly) {
                return *whitespace;
            }
            return build.add(
                Node::skip_comments(build.symbol_set(comment.may_start.complement()), *whitespace));
        }
    }
    const SymbolSet quiet = leads.skip_start().complement();
    if (quiet.none()) {
        return no_node;
    }
    return build.add(Node::skip_quiet(build.symbol_set(quiet)));
}

}  // namespace

Lowering::Lowering(const std::vector<OptimizedRule>& rules, Forms forms)
    : rules_(rules), table_(rules), fast_(forms == Forms::Fast) {
    // The plain forms never ask for leads, so the analysis, which may throw for deep nesting, is
    // run for the fast forms alone.
    if (fast_) {
        leads_.emplace(rules);
    }
}

std::uint32_t Lowering::expression(Program& program, const OptimizedExpr& expr,
                                   Context context) const {
    return ExprLowering(*this, program, context).lower(expr);
}

std::uint32_t Lowering::rule(Program& program, const OptimizedRule& rule) const {
    const RuleShape shape = rule_shape(rule.ty, rule.name);
    std::uint32_t node = expression(program, rule.expr, shape.body);
    // An innermost change of atomicity around a body made of terminals alone is not seen by
    // anything inside (Note [bare combinators] in the runtime). Only where the body calls no
    // rule: a silent rule's body skips unless the state is atomic.
    bool bare = fast_ && calls_no_rule(rule.expr, table_) &&
                made_of_terminals(rule.expr, shape.body, table_);
    ProgramBuilder build(program);
    for (auto wrapper = shape.wrappers.rbegin(); wrapper != shape.wrappers.rend(); ++wrapper) {
        if (wrapper->kind == Wrapper::Kind::Rule) {
            node = build.rule(rule.name, node);
        } else {
            node = build.add(
                Node::atomic(bare ? Op::BareAtomic : Op::Atomic, wrapper->atomicity, node));
        }
        bare = false;
    }
    if (rule.place.has_value()) {
        program.places.push_back(NodePlace{node, rule.place, PlaceMatch::Succeeds});
    }
    return node;
}

std::uint32_t Lowering::skip_function(Program& program) const {
    ProgramBuilder build(program);
    const SkipShape shape = skip_shape(rules_);
    const std::uint32_t fast =
        fast_ && shape != SkipShape::None ? fast_skip(build, shape, *this) : no_node;
    return build.add(Node::skip_function(shape, fast));
}

std::vector<std::string> rule_names(const std::vector<OptimizedRule>& rules,
                                    const std::vector<std::string>& used_builtins) {
    std::vector<std::string> names;
    names.reserve(rules.size() + 1);
    // The built-ins with a pair of their own, in table order.
    for (std::size_t i = 0; i < vorn_meta::builtin_count; ++i) {
        const std::string_view name = vorn_meta::builtin_name(i);
        if (builtin_node(name)->op() == Op::Rule &&
            std::find(used_builtins.begin(), used_builtins.end(), name) != used_builtins.end()) {
            names.emplace_back(name);
        }
    }
    for (const OptimizedRule& rule : rules) {
        names.push_back(rule.name);
    }
    return names;
}

Program lower(const std::vector<OptimizedRule>& rules,
              const std::vector<std::string>& used_builtins, Forms forms) {
    const Lowering lowering(rules, forms);
    Program program;
    std::unordered_set<std::string> defined;
    for (const OptimizedRule& rule : rules) {
        program.routines.push_back(Routine{rule.name, lowering.rule(program, rule)});
        defined.insert(rule.name);
    }
    program.skip = lowering.skip_function(program);
    const auto add_builtin = [&program, &defined](const std::string& name) {
        if (defined.insert(name).second) {
            const std::uint32_t root = lower_builtin(program, name);
            program.routines.push_back(Routine{name, root});
        }
    };
    for (const std::string& name : used_builtins) {
        add_builtin(name);
    }
    // Any other built-in called; a built-in calls none.
    const std::size_t lowered = program.nodes.size();
    for (std::size_t i = 0; i < lowered; ++i) {
        if (program.nodes[i].op() == Op::Call) {
            add_builtin(std::string(program.text_of(program.nodes[i])));
        }
    }
    return program;
}

}  // namespace vorn_lower
