/*
 * Prints the nodes of a lowered program as a single C++ expression, in which operations become
 * calls on `state` and those with a child mostly pass it as a closure. The printer keeps the `Doc`
 * it made for each node index, so a node with several parents is built once and shared. Tables the
 * expression refers to are entered in the caller's `FastForms` during the walk, which makes the
 * order of the walk part of the output. An expression from outside a grammar is first lowered with
 * plain forms. The helpers for stack slices and skipping to a text also serve the direct code
 * printer.
 */
#include "generator/expr_code.hpp"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/depth_guard.hpp"
#include "generator/cpp_forms.hpp"
#include "generator/fast_forms.hpp"
#include "generator/identifiers.hpp"
#include "generator/literals.hpp"
#include "lower/program.hpp"
#include "vorn/internal_error.hpp"
#include "vorn/modes.hpp"
#include "vorn/unicode.hpp"

namespace vorn_generator {

namespace {

using vorn_lower::Op;

// `hidden::skip(state)`, made once and shared.
const Doc& implicit_skip() {
    static const Doc call = Doc::pinned(Doc("hidden::skip(state)"));
    return call;
}

// The code of the nodes of one program, each made once: a node that is the child of several
// (the operand of a repetition in non-atomic context) gives one `Doc`, shared. The tables the
// code refers to are named in `tables` in the order the code refers to them. See Note
// [expression code].
class NodeCode {
  public:
    // The cache gets one empty slot for each node, so the program must be complete before this is
    // built; nodes added later would have no slot.
    NodeCode(const vorn_lower::Program& program, FastForms& tables)
        : program_(program), tables_(tables), made_(program.nodes.size()) {}

    // Sharing one `Doc` among parents works because this code declares no numbered locals: the
    // text of a node is the same wherever it stands. A node found in the cache also enters no
    // table a second time.
    Doc code(std::uint32_t index) {
        if (made_[index]) {
            return *made_[index];
        }
        // Placed after the cache lookup, so it covers the levels that really recurse through
        // `form`.
        const vorn_base::DepthGuard guard;
        Doc made = form(program_.nodes[index]);
        made_[index] = made;
        return made;
    }

  private:
    std::vector<Doc> children(const vorn_lower::Node& node) {
        std::vector<Doc> docs;
        docs.reserve(node.chain_size());
        for (std::uint32_t i = 0; i < node.chain_size(); ++i) {
            docs.push_back(code(program_.children_of(node)[i]));
        }
        return docs;
    }

    const std::string& text(const vorn_lower::Node& node) const { return program_.text_of(node); }

    // Enters the set in the shared tables and gives the code that refers to it.
    Doc set(const vorn_lower::Node& node) {
        return tables_.byte_set(program_.sets[node.set_index()]);
    }

    // `as_set` is true for matching one of several literals and false for repeating until one of
    // them.
    Doc strings(const vorn_lower::Node& node, bool as_set) {
        return tables_.strings(program_.string_lists[node.strings_index()], as_set);
    }

    // `(state.atomic_fast_paths() ? ⟨fast⟩ : ⟨own⟩)`: a form of atomic context in code lowered
    // for non-atomic context, run wherever the state is atomic after all.
    static Doc atomic_or_own(Doc fast, Doc own) {
        // The choice is made at run time by asking the state, as in `(state.atomic_fast_paths() ?
        // a : b)`. The outer parentheses keep it whole inside an `&&` or `||` chain, since `?:`
        // binds more loosely than either.
        return Doc::group(
            Doc::concat_of(Doc("(state.atomic_fast_paths()"),
                           Doc::nest(Doc::concat_of(Doc::line(), Doc("? "), std::move(fast),
                                                    Doc::line(), Doc(": "), std::move(own))),
                           Doc(")")));
    }

    // `(!state.fails_at(⟨symbols⟩) && ⟨code⟩)`, or `(state.fails_at(⟨symbols⟩) || ⟨code⟩)` where
    // the result of the untried code is true.
    Doc guarded(const vorn_lower::Node& node) {
        // The child is made before the symbols are entered, so its tables come ahead of the
        // guard's, although the guard's test stands first in the text.
        Doc tried = code(node.child());
        const std::string fails = tables_.next_symbols(program_.symbol_sets[node.symbols_index()]);
        return Doc::concat_of(node.untried() ? Doc::text({"(state.fails_at(", fails, ") ||"})
                                             : Doc::text({"(!state.fails_at(", fails, ") &&"}),
                              Doc::nest(Doc::concat_of(Doc::line(), std::move(tried))), Doc(")"));
    }

    // `state.⟨member⟩`, the member of the parser state `node` calls (Note [the program]).
    static std::string callee(const vorn_lower::Node& node) {
        return "state." + std::string(vorn_lower::op_info(node.op()).callee);
    }

    // The child goes in as a closure, so the member of the state decides whether and how often it
    // runs; a repetition could not work from a result computed beforehand.
    Doc with_child(const vorn_lower::Node& node) {
        return call_with_closure(callee(node), {}, code(node.child()));
    }

    // Each case yields one expression, so the results can be nested freely without statements or a
    // shared `ok`.
    Doc form(const vorn_lower::Node& node) {
        switch (node.op()) {
            case Op::String:
            case Op::Insensitive:
                return call(callee(node), {string_literal(text(node))});
            case Op::Range:
                return call(callee(node), {char32_literal_of(node.range_first()),
                                           char32_literal_of(node.range_last())});
            case Op::Call:
                // A name that needs no escape is printed as it stands; the others go through
                // `cpp_identifier`, which must give the same name as the one the function is
                // defined under.
                if (needs_escape(text(node))) {
                    return Doc::text({"visible::", cpp_identifier(text(node)), "(state)"});
                }
                return Doc::text({"visible::", text(node), "(state)"});
            case Op::PeekSlice:
                return peek_slice_doc(node);
            case Op::SkipUntil:
                return skip_until_doc(program_.string_lists[node.strings_index()]);
            case Op::Lookahead:
                return call_with_closure(callee(node), {node.positive() ? "true" : "false"},
                                         code(node.child()));
            case Op::Guard:
                return guarded(node);
            case Op::Sequence:
            case Op::BareSequence:
                // The children become one `&&` chain inside the closure, so the first that fails
                // ends the chain and its result goes to the member that was called.
                return call_with_closure(callee(node), {}, and_chain(children(node)));
            case Op::And:
                return and_chain(children(node));
            case Op::Choice:
                return or_chain(children(node));
            // These differ just in the member they call, which `callee` looks up, so they share
            // one form.
            case Op::Optional:
            case Op::BareOptional:
            case Op::Repeat:
            case Op::BareRepeat:
            case Op::Push:
            case Op::RestoreOnErr:
                return with_child(node);
            case Op::Rule:
                return call_with_closure(callee(node), {"Rule::" + cpp_identifier(text(node))},
                                         code(node.child()));
            case Op::Atomic:
            case Op::BareAtomic:
                return call_with_closure(callee(node), {atomicity_code(node.atomicity())},
                                         code(node.child()));
            case Op::Skip:
                return implicit_skip();
            case Op::MatchSet:
            case Op::RepeatSet:
            case Op::RepeatNotSet:
                return call(callee(node), {set(node)});
            case Op::MatchLiterals:
                return call(callee(node), {strings(node, true)});
            case Op::RepeatSetOr:
            case Op::RepeatNotSetOr: {
                // Made in a statement of its own, before the child. Were both made within the
                // argument list, C++ would leave their order open, and the order of the tables
                // could change with the compiler.
                Doc members = set(node);
                return call_with_closure(callee(node), {std::move(members)}, code(node.child()));
            }
            case Op::RepeatUntil:
                return call(callee(node), {strings(node, false)});
            case Op::AtomicOr: {
                // Made ahead of the second child for the same reason: the tables of the fast form
                // must come first whatever order arguments are evaluated in.
                Doc fast = code(program_.children_of(node)[0]);
                return atomic_or_own(std::move(fast), code(program_.children_of(node)[1]));
            }
            case Op::CharBy:
                return call(
                    callee(node),
                    {"::vorn::unicode::" +
                     std::string(vorn::unicode::unicode_property_names()[node.property()])});
            case Op::Any:
                return call(callee(node), {"1"});
            case Op::StartOfInput:
            case Op::EndOfInput:
            case Op::Peek:
            case Op::PeekAll:
            case Op::Pop:
            case Op::PopAll:
            case Op::Drop:
                return Doc(callee(node) + "()");
            case Op::SkipFunction:
            case Op::SkipSet:
            case Op::SkipLiterals:
            case Op::SkipComments:
            case Op::SkipQuiet:
                // The skip function and its fast paths, which skip_code.cpp prints.
                break;
        }
        // Reached for the skip operations above, which are not expected in an expression.
        vorn::detail::throw_unreachable();
    }

    const vorn_lower::Program& program_;
    FastForms& tables_;
    // Indexed by node; an empty slot means the node has not been printed yet.
    std::vector<std::optional<Doc>> made_;
};

// The lowering of expressions outside any grammar: plain forms, every name a call.
const vorn_lower::Lowering& plain_lowering() {
    // Declared before the lowering that is built from it. Function statics are destroyed in
    // reverse order, so the empty rule list also outlives the lowering.
    static const std::vector<vorn_meta::optimizer::OptimizedRule> no_rules;
    static const vorn_lower::Lowering lowering(no_rules, vorn_lower::Forms::Plain);
    return lowering;
}

}  // namespace

Doc peek_slice_doc(const vorn_lower::Node& node) {
    // The end is optional: a slice without one passes `::std::nullopt`, while a given end is
    // wrapped in an explicit `optional`.
    const std::optional<std::int32_t> end = node.slice_end();
    Doc end_code = end ? Doc("::std::optional<::std::int32_t>(" + integer_literal(*end) + ")")
                       : Doc("::std::nullopt");
    return call("state.stack_match_peek_slice",
                {integer_literal(node.slice_start()), std::move(end_code),
                 "::vorn::MatchDir::BottomToTop"});
}

Doc skip_until_doc(const std::vector<std::string>& texts) {
    // With no texts to pass, the call gets a null pointer and a count of zero. Otherwise each text
    // is an argument of its own, as in `state.skip_until("a", "b")`.
    if (texts.empty()) {
        return Doc("state.skip_until(nullptr, 0)");
    }
    std::vector<Doc> strings;
    strings.reserve(texts.size());
    for (const std::string& text : texts) {
        strings.emplace_back(string_literal(text));
    }
    return call("state.skip_until", std::move(strings));
}

// The cache lasts for this one call, so nodes are shared within a tree but not between calls. The
// caller owns `tables` and finds the entries for the returned code there.
Doc node_doc(const vorn_lower::Program& program, std::uint32_t node, FastForms& tables) {
    return NodeCode(program, tables).code(node);
}

// Null selects the plain lowering, a static that stays valid; otherwise the reference is to the
// caller's object and lives no longer than that.
const vorn_lower::Lowering& lowering_or_plain(const vorn_lower::Lowering* lowering) {
    return lowering != nullptr ? *lowering : plain_lowering();
}

Doc expr_doc(const vorn_meta::optimizer::OptimizedExpr& expr, ExprContext context,
             const vorn_lower::Lowering* lowering) {
    vorn_lower::Program program;
    // Fills the local program and gives the index of its root; `context` is handed to the
    // lowering, so the printer itself has no need of it.
    const std::uint32_t root = lowering_or_plain(lowering).expression(program, expr, context);
    FastForms tables;
    return node_doc(program, root, tables);
}

}  // namespace vorn_generator
