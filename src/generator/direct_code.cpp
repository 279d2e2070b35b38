/*
 * Turns the nodes of a lowered program into the C++ text of static template functions over a
 * context `C` and a state `S`. A recursive printer starts at the root and hands back for a node
 * either a `bool` expression or statements that leave the result in `ok`, which the parent joins
 * to its own code. One counter numbers the generated locals, and the tables the code refers to
 * gather in a shared `FastForms`. The body must therefore be printed before the tables are taken,
 * though they stand first in the finished function. Rules and built-ins are lowered into a fresh
 * program and then share one path.
 */
#include "generator/direct_code.hpp"

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/depth_guard.hpp"
#include "generator/comment_text.hpp"
#include "generator/cpp_forms.hpp"
#include "generator/expr_code.hpp"
#include "generator/fast_forms.hpp"
#include "generator/identifiers.hpp"
#include "generator/literals.hpp"
#include "lower/inlining.hpp"
#include "lower/lower_builtins.hpp"
#include "lower/program.hpp"
#include "meta/ast.hpp"
#include "meta/optimizer/render.hpp"
#include "vorn/internal_error.hpp"
#include "vorn/modes.hpp"
#include "vorn/unicode.hpp"

namespace vorn_generator {

namespace {

using vorn_lower::Op;

// The code of one node: a `bool` expression, or statements that leave the result in `ok`;
// where `scoped`, statements that declare locals, to stand in braces of their own unless
// they are a body already.
struct Code {
    // Where this is set, `statements` is empty and `scoped` is false; `body_of` and `chain` test
    // it to tell the two kinds of code apart.
    std::optional<Doc> expr;
    std::vector<Doc> statements;
    bool scoped = false;

    static Code expression(Doc doc) { return Code{std::move(doc), {}, false}; }
    // Statements that declare nothing at their own level, so a parent may splice them in among its
    // own without braces.
    static Code block(std::vector<Doc> statements) {
        return Code{std::nullopt, std::move(statements), false};
    }
    // Statements that declare locals or a `using` at their own level; `statements_of` puts braces
    // around them when they stand among others.
    static Code scope(std::vector<Doc> statements) {
        return Code{std::nullopt, std::move(statements), true};
    }
};

// `ok = ⟨expr⟩;`
Doc assignment(Doc expr) {
    return Doc::group(Doc::concat_of(Doc("ok = "), Doc::nest(std::move(expr)), Doc(";")));
}

// The statements of `code` as the body of a block, a loop or a branch.
std::vector<Doc> body_of(Code code) {
    // An expression becomes `ok = ...;`, so both kinds of code end with the result in `ok`. The
    // `scoped` flag is dropped here, because the caller supplies the braces the statements stand
    // in.
    if (code.expr) {
        return {assignment(std::move(*code.expr))};
    }
    return std::move(code.statements);
}

// Declared ahead of its definition because `statements_of` needs it.
Doc braced(std::string_view head, std::vector<Doc> statements);

// The statements of `code` among others.
std::vector<Doc> statements_of(Code code) {
    // Scoped code gets a bare `{ ... }`, which ends the lifetime of its locals before the next
    // statement of the parent; other code is spliced in flat.
    if (code.scoped) {
        return {braced("", std::move(code.statements))};
    }
    return body_of(std::move(code));
}

// The statements one after another, each on a line of its own.
Doc lines(std::vector<Doc> statements) {
    std::vector<Doc> parts;
    // Room for each statement and a line break: n statements need n - 1 breaks, so twice n is
    // enough.
    parts.reserve(statements.size() * 2);
    for (Doc& statement : statements) {
        if (!parts.empty()) {
            parts.push_back(Doc::hardline());
        }
        parts.push_back(std::move(statement));
    }
    return Doc::concat(std::move(parts));
}

// `⟨head⟩{` the statements, indented, `}`; `head` is empty or ends in a space.
Doc braced(std::string_view head, std::vector<Doc> statements) {
    return Doc::concat_of(Doc::text({head, "{"}),
                          Doc::nest(Doc::concat_of(Doc::hardline(), lines(std::move(statements)))),
                          Doc::hardline(), Doc("}"));
}

// `if ⟨condition⟩ {` the statements `then` `} else {` those of `otherwise` `}`; `condition`
// ends in a space.
Doc if_else(const std::string& condition, std::vector<Doc> then, std::vector<Doc> otherwise) {
    // The condition is pasted after `if ` as it stands, so `constexpr (S::fast) ` gives `if
    // constexpr (S::fast) {`.
    return Doc::concat_of(braced("if " + condition, std::move(then)), Doc(" "),
                          braced("else ", std::move(otherwise)));
}

// Prints the nodes of one program as direct code (see Note [direct rule functions]).
class DirectPrinter {
  public:
    // Both arguments are held by reference and must outlive the printer; `tables` is filled as
    // nodes are printed.
    DirectPrinter(const vorn_lower::Program& program, FastForms& tables)
        : program_(program), tables_(tables) {}

    // The entry for each level of the recursion, so the depth guard counts nesting. `context` is
    // the name of the type the generated code uses at this point, `C` at the root. Nothing is
    // cached: a node reached from two parents is printed twice, because its locals need fresh
    // numbers each time.
    Code code(std::uint32_t index, const std::string& context) {
        const vorn_base::DepthGuard guard;
        return form(program_.nodes[index], context);
    }

  private:
    // The counter is shared by all stems, so numbers do not restart for each one: a sequence
    // around a repetition gives `m1`, `before2` and `stall3`. Nested code can thus stand in the
    // same block as its parent's locals without a clash.
    std::string local(std::string_view stem) { return std::string(stem) + std::to_string(++n_); }

    std::vector<std::uint32_t> children(const vorn_lower::Node& node) const {
        std::vector<std::uint32_t> indices;
        indices.reserve(node.chain_size());
        for (std::uint32_t i = 0; i < node.chain_size(); ++i) {
            indices.push_back(program_.children_of(node)[i]);
        }
        return indices;
    }

    const std::string& text(const vorn_lower::Node& node) const { return program_.text_of(node); }

    // Enters the set among the function's tables and gives the text by which the generated code
    // refers to it.
    std::string set(const vorn_lower::Node& node) {
        return tables_.byte_set(program_.sets[node.set_index()]);
    }

    // A chain of `operands` joined by `&&` (`conjunction`) or `||`: one expression where every
    // operand is one, else flat statements, each run of expressions after the first element in
    // an `if (ok)` (`if (!ok)`) of its own; `lead` is an expression before the operands.
    Code chain(const std::vector<std::uint32_t>& operands, const std::string& context,
               bool conjunction, std::optional<Doc> lead = std::nullopt) {
        // The operands are printed first, in order, and joined afterwards, since the form of the
        // whole depends on whether any of them needs statements. Locals are thus numbered from
        // left to right.
        std::vector<Code> codes;
        codes.reserve(operands.size() + 1);
        bool all_expressions = true;
        // The lead is an expression by definition, so it goes in first and leaves
        // `all_expressions` as it is.
        if (lead) {
            codes.push_back(Code::expression(std::move(*lead)));
        }
        for (const std::uint32_t operand : operands) {
            codes.push_back(code(operand, context));
            all_expressions = all_expressions && codes.back().expr;
        }
        auto joined = [conjunction](std::vector<Doc> expressions) {
            return conjunction ? and_chain(std::move(expressions))
                               : or_chain(std::move(expressions));
        };
        // With nothing but expressions the chain stays one expression, which a parent chain can
        // take up into its own; a lead L and operands a and b give `L && a && b`.
        if (all_expressions) {
            std::vector<Doc> expressions;
            expressions.reserve(codes.size());
            for (Code& element : codes) {
                expressions.push_back(std::move(*element.expr));
            }
            return Code::expression(joined(std::move(expressions)));
        }
        // From here at least one operand is statements. For a conjunction of expressions a and b,
        // statements S and an expression c, the result is `ok = a && b;`, then `if (ok) { S }`,
        // then `if (ok) { ok = c; }`.
        std::vector<Doc> statements;
        std::vector<Doc> run;
        bool first = true;
        // Writes the pending expressions as one assignment. The first element of the chain needs
        // no test, since no earlier result exists; a later one must be wrapped, or it would
        // overwrite a result that has already decided the chain.
        auto flush = [&] {
            if (run.empty()) {
                return;
            }
            Doc assigned = assignment(joined(std::move(run)));
            // A moved-from vector has unspecified contents, so it is emptied before the next run
            // is gathered.
            run.clear();
            if (first) {
                statements.push_back(std::move(assigned));
            } else {
                statements.push_back(braced(conjunction ? "if (ok) " : "if (!ok) ", {assigned}));
            }
            first = false;
        };
        for (Code& element : codes) {
            if (element.expr) {
                run.push_back(std::move(*element.expr));
                continue;
            }
            // The expressions before this element have to be written first to keep the order in
            // which the operands are tried.
            flush();
            // The first element stands directly among the chain's statements, so scoped code needs
            // braces of its own; a later one already gets them from its `if`.
            if (first) {
                for (Doc& statement : statements_of(std::move(element))) {
                    statements.push_back(std::move(statement));
                }
            } else {
                statements.push_back(
                    braced(conjunction ? "if (ok) " : "if (!ok) ", body_of(std::move(element))));
            }
            first = false;
        }
        // Expressions after the last element that is statements are still pending here.
        flush();
        // Not scoped, because locals of the operands sit inside braces and the chain declares none
        // itself.
        return Code::block(std::move(statements));
    }

    // A repetition of `child`, counted once: runs until one run fails or one that consumed
    // nothing left the stack as it was (Note [repetitions that stall]; `stalled` names the
    // test, `bare_stalled` for terminals alone); `scan` is a statement before each run.
    Code repetition(std::uint32_t child, const std::string& context, const char* stalled,
                    std::optional<Doc> scan = std::nullopt) {
        // Both names are taken before the child is printed, so an outer loop has lower numbers
        // than the loops inside it.
        const std::string before = local("before");
        const std::string stall = local("stall");
        std::vector<Doc> body;
        if (scan) {
            body.push_back(std::move(*scan));
        }
        // Read after the scan, so that the stall test below sees the movement of the child alone
        // and not that of the scan.
        body.push_back(Doc::text({"const std::size_t ", before, " = state.pos();"}));
        // The loop supplies the braces, so even scoped child code goes in flat beside `before`;
        // the shared numbering keeps the names apart.
        for (Doc& statement : body_of(code(child, context))) {
            body.push_back(std::move(statement));
        }
        // The order of the tests matters: a failed run leaves the loop at once, and the stall test
        // is asked just for a run that succeeded without moving the position.
        body.push_back(braced(
            "if (!ok || (state.pos() == " + before + " && state." + stalled + "(" + stall + "))) ",
            {Doc("break;")}));
        // A run that fails is the normal way out and leaves `ok` false, so the last statement sets
        // it to true: zero runs are a match too.
        return counted({Doc::text({"std::size_t ", stall, " = 0;"}),
                        braced("for (;;) ", std::move(body)),
                        Doc::text({"state.end_repetition(", stall, ");"}), Doc("ok = true;")});
    }

    // The statements of a counted call that always succeeds once entered.
    static Code counted(std::vector<Doc> statements) {
        // Where `state.counted()` gives false, the body is passed over and `ok` stays false, so
        // the whole call fails. Otherwise `ok` is true on entry to the body, which has to leave it
        // true at its end.
        return Code::block(
            {Doc("ok = state.counted();"), braced("if (ok) ", std::move(statements))});
    }

    // The child of `node` in a context of its own, `using C⟨n⟩ = ⟨head⟩⟨context⟩⟨tail⟩;`, in a
    // scope that `open` (with `{}` where the new context's value goes) opens as the local
    // `⟨stem⟩⟨n⟩` and `close_head ⟨local⟩ close_tail` closes: `ok` is its child's result
    // where `begun` says the scope was entered.
    Code scoped(const vorn_lower::Node& node, const std::string& context, std::string_view head,
                const std::string& tail, std::string_view stem, const std::string& open,
                std::string_view close_head, std::string_view close_tail) {
        // The context and the local draw on the same counter, so the first lookahead of a function
        // declares `C1` and `look2`.
        const std::string name = "C" + std::to_string(++n_);
        const std::string scope = local(stem);
        std::string opening = open;
        // `open` must contain `{}`; without it `find` gives `npos` and `replace` throws. The first
        // one is filled in, so `state.lookahead({}, true)` becomes `state.lookahead(C1{}, true)`.
        opening.replace(opening.find("{}"), 2, name + "{}");
        // The child is printed under the new name, so calls and skips inside it run in the changed
        // context while the `using` line still refers to the outer one.
        Code inner = code(node.child(), name);
        std::vector<Doc> statements{
            Doc::text({"using ", name, " = ", head, named(context), tail, ";"}),
            Doc::text({"const auto ", scope, " = ", opening, ";"})};
        for (Doc& statement : guarded_by("state.begun(" + scope + ")", std::move(inner))) {
            statements.push_back(std::move(statement));
        }
        // Stands after the guarded code and outside its `if`, so the scope is closed whether the
        // child matched, failed or was not entered.
        statements.push_back(Doc::text({close_head, scope, close_tail}));
        return Code::scope(std::move(statements));
    }

    // `ok = ⟨condition⟩ && ⟨inner⟩`, as statements where `inner` is statements.
    static std::vector<Doc> guarded_by(const std::string& condition, Code inner) {
        // As an expression, `&&` keeps the inner code from running where the condition is false.
        // As statements, the condition goes into `ok` first, which is then both the test and the
        // result if the body is passed over.
        if (inner.expr) {
            return {assignment(and_chain({Doc(condition), std::move(*inner.expr)}))};
        }
        return {Doc::text({"ok = ", condition, ";"}),
                braced("if (ok) ", body_of(std::move(inner)))};
    }

    // `context`, which the code names.
    const std::string& named(const std::string& context) {
        used_.insert(context);
        return context;
    }

    static Code call_of(std::string_view callee, std::vector<Doc> arguments) {
        return Code::expression(
            call(std::string("state.") + std::string(callee), std::move(arguments)));
    }

    // Picks the generated form by operation. Terminals and calls give expressions; operations that
    // must do something after their child give scoped statements, because they hold a local from
    // the opening to the end.
    Code form(const vorn_lower::Node& node, const std::string& context) {
        switch (node.op()) {
            case Op::String:
                return call_of("match_string", {string_literal(text(node))});
            case Op::Insensitive:
                return call_of("match_insensitive", {string_literal(text(node))});
            case Op::Range:
                return call_of("match_range", {char32_literal_of(node.range_first()),
                                               char32_literal_of(node.range_last())});
            case Op::Call:
                // The current context is passed on as the template argument, so the called rule is
                // instantiated for the atomicity and predicate state at the place of the call.
                return Code::expression(Doc::text(
                    {"direct::", cpp_identifier(text(node)), "<", named(context), ">(state)"}));
            case Op::PeekSlice:
                return Code::expression(peek_slice_doc(node));
            case Op::SkipUntil:
                return Code::expression(
                    skip_until_doc(program_.string_lists[node.strings_index()]));
            case Op::Lookahead:
                // The closing call takes the child's `ok` and assigns its own result to it, so
                // here the end decides the outcome. An atomic region's closing call leaves `ok`
                // untouched.
                return scoped(node, context, "::vorn::direct::predicate_t<", ">", "look",
                              std::string("state.lookahead(") + "{}, " +
                                  (node.positive() ? "true" : "false") + ")",
                              "ok = state.end_lookahead(", ", ok);");
            case Op::Guard: {
                // Printing the child first enters its tables before the symbols of this guard.
                Code tried = code(node.child(), context);
                const std::string fails =
                    tables_.next_symbols(program_.symbol_sets[node.symbols_index()]);
                if (tried.expr) {
                    // With `untried` true, a symbol test that fails makes the whole expression
                    // true without running the child, `(state.fails_at(x) || child)`; otherwise it
                    // makes it false, `(!state.fails_at(x) && child)`.
                    return Code::expression(Doc::concat_of(
                        node.untried() ? Doc::text({"(state.fails_at(", fails, ") ||"})
                                       : Doc::text({"(!state.fails_at(", fails, ") &&"}),
                        Doc::nest(Doc::concat_of(Doc::line(), std::move(*tried.expr))), Doc(")")));
                }
                // `ok` gets the result for an untried child first, and the child overwrites it if
                // it runs.
                return Code::block(
                    {Doc(node.untried() ? "ok = true;" : "ok = false;"),
                     braced("if (!state.fails_at(" + fails + ")) ", body_of(std::move(tried)))});
            }
            case Op::Sequence:
            case Op::BareSequence: {
                // The mark is taken before the children, and `state.begun` leads their chain, so
                // no child runs unless the mark was begun. `settle` follows outside every test and
                // so receives failures as well as matches.
                const std::string mark = local("m");
                const std::string opening = node.op() == Op::Sequence
                                                ? "state.mark(" + named(context) + "{})"
                                                : std::string("state.bare_mark()");
                std::vector<Doc> statements{Doc::text({"const auto ", mark, " = ", opening, ";"})};
                for (Doc& statement : statements_of(
                         chain(children(node), context, true, Doc("state.begun(" + mark + ")")))) {
                    statements.push_back(std::move(statement));
                }
                statements.push_back(Doc::text({"state.settle(", mark, ", ok);"}));
                return Code::scope(std::move(statements));
            }
            // Joins its children as a sequence does, but with no mark to open or settle.
            case Op::And:
                return chain(children(node), context, true);
            case Op::Choice:
                return chain(children(node), context, false);
            case Op::Optional:
            case Op::BareOptional: {
                Code inner = code(node.child(), context);
                // The child's result is thrown away. `ok` is still true from `state.counted()`, so
                // it need not be set again.
                if (inner.expr) {
                    return counted({Doc::concat_of(Doc("static_cast<void>("),
                                                   std::move(*inner.expr), Doc(");"))});
                }
                // Statements leave the child's result in `ok`, so a failed child has to be turned
                // into success afterwards.
                std::vector<Doc> statements = body_of(std::move(inner));
                statements.emplace_back("ok = true;");
                return counted(std::move(statements));
            }
            case Op::Repeat:
                return repetition(node.child(), context, "stalled");
            case Op::BareRepeat:
                return repetition(node.child(), context, "bare_stalled");
            case Op::Push: {
                // The position is saved before the child moves it, so that `push_from` gets the
                // start of the matched text; a failed child pushes nothing.
                const std::string start = local("p");
                std::vector<Doc> statements{
                    Doc::text({"const std::size_t ", start, " = state.pos();"})};
                for (Doc& statement : statements_of(code(node.child(), context))) {
                    statements.push_back(std::move(statement));
                }
                statements.push_back(
                    braced("if (ok) ", {Doc::text({"state.push_from(", start, ");"})}));
                return Code::scope(std::move(statements));
            }
            case Op::RestoreOnErr: {
                // The checkpoint is taken before the child can change the stack. `settle_stack`
                // gets `ok` after a match and after a failure alike, and leaves its value as it
                // is.
                const std::string stack = local("s");
                std::vector<Doc> statements{
                    Doc::text({"const auto ", stack, " = state.stack_checkpoint();"})};
                for (Doc& statement : statements_of(code(node.child(), context))) {
                    statements.push_back(std::move(statement));
                }
                statements.push_back(Doc::text({"state.settle_stack(", stack, ", ok);"}));
                return Code::scope(std::move(statements));
            }
            case Op::Rule: {
                const std::string pair = local("pair");
                std::vector<Doc> statements{Doc::text(
                    {"const auto ", pair, " = state.open_pair(", named(context), "{});"})};
                // The child runs just where the pair was begun.
                for (Doc& statement :
                     guarded_by("state.begun(" + pair + ")", code(node.child(), context))) {
                    statements.push_back(std::move(statement));
                }
                // Runs on failure as well and is told the result through `ok`. It takes the same
                // context as `open_pair`, so the two calls must be changed together.
                statements.push_back(Doc::text({"state.close_pair(", context, "{}, Rule::",
                                                cpp_identifier(text(node)), ", ", pair, ", ok);"}));
                return Code::scope(std::move(statements));
            }
            case Op::Atomic:
            case Op::BareAtomic:
                // The atomicity appears twice, as a type argument of the new context and as an
                // argument to the state, and both come from the same node so that they agree.
                return scoped(
                    node, context, "::vorn::direct::atomic_t<",
                    std::string(", ") + atomicity_code(node.atomicity()) + ">", "region",
                    std::string("state.atomic({}, ") + atomicity_code(node.atomicity()) + ")",
                    "state.restore(", ");");
            case Op::Skip:
                return Code::expression(Doc::text({"direct::skip<", named(context), ">(state)"}));
            case Op::MatchSet:
                return call_of("match_set", {set(node)});
            case Op::RepeatSet:
                return call_of("repeat_set", {set(node)});
            case Op::RepeatNotSet:
                return call_of("repeat_not_set", {set(node)});
            // The final `true` asks for the texts as a set, while `RepeatUntil` passes false for
            // its list.
            case Op::MatchLiterals:
                return call_of(
                    "match_literals",
                    {tables_.strings(program_.string_lists[node.strings_index()], true)});
            case Op::RepeatSetOr:
            case Op::RepeatNotSetOr: {
                // The fast run scans the set's bytes before each try of the rest; the exact run
                // tries the plain choice, the set's members first.
                const std::string members = set(node);
                const char* inside = node.op() == Op::RepeatSetOr ? "true" : "false";
                // The child is printed here for the fast run and again below for the exact one,
                // each time with its own numbers.
                std::vector<Doc> fast = statements_of(
                    repetition(node.child(), context, "stalled",
                               Doc::text({"state.scan_set(", members, ", ", inside, ");"})));
                const std::string before = local("before");
                const std::string stall = local("stall");
                // The position is read before the members are tried, so a byte taken from the set
                // counts as progress. The child is tried where `state.members` fails, and the loop
                // ends when both fail or a run stalls.
                std::vector<Doc> body{
                    Doc::text({"const std::size_t ", before, " = state.pos();"}),
                    Doc::text({"ok = state.members(", members, ", ", inside, ");"}),
                    braced("if (!ok) ", body_of(code(node.child(), context))),
                    braced("if (!ok || (state.pos() == " + before + " && state.stalled(" + stall +
                               "))) ",
                           {Doc("break;")})};
                std::vector<Doc> exact = statements_of(counted(
                    {Doc::text({"std::size_t ", stall, " = 0;"}),
                     braced("for (;;) ", std::move(body)),
                     Doc::text({"state.end_repetition(", stall, ");"}), Doc("ok = true;")}));
                // The branch is chosen when the template is instantiated, so each run type holds
                // the code of one loop.
                return Code::block(
                    {if_else("constexpr (S::fast) ", std::move(fast), std::move(exact))});
            }
            case Op::RepeatUntil:
                return call_of(
                    "repeat_until",
                    {tables_.strings(program_.string_lists[node.strings_index()], false)});
            // The first child is the form for atomic state and the second the one for the node's
            // own context. The test on `skips` is made for each instantiation, so one rule can use
            // either, depending on where it is called from.
            case Op::AtomicOr: {
                std::vector<Doc> fast = statements_of(code(children(node)[0], context));
                std::vector<Doc> own = statements_of(code(children(node)[1], context));
                return Code::block(
                    {if_else("constexpr (S::fast && !" + named(context) + "::skips) ",
                             std::move(fast), std::move(own))});
            }
            case Op::CharBy:
                return call_of(
                    "match_char_by",
                    {"::vorn::unicode::" +
                     std::string(vorn::unicode::unicode_property_names()[node.property()])});
            case Op::Any:
                return call_of("skip", {"1"});
            case Op::StartOfInput:
            case Op::EndOfInput:
            case Op::Peek:
            case Op::PeekAll:
            case Op::Pop:
            case Op::PopAll:
            case Op::Drop:
                // These take no arguments, so the member name from the operation table is all that
                // differs between them.
                return Code::expression(
                    Doc("state." + std::string(vorn_lower::op_info(node.op()).callee) + "()"));
            case Op::SkipFunction:
            case Op::SkipSet:
            case Op::SkipLiterals:
            case Op::SkipComments:
            case Op::SkipQuiet:
                // The skip function and its fast paths, which skip_code.cpp prints.
                break;
        }
        vorn::detail::throw_unreachable();
    }

    const vorn_lower::Program& program_;
    FastForms& tables_;
    // Increased before use, so numbers start at 1, and kept for the whole function.
    std::size_t n_ = 0;
    std::set<std::string> used_;  // the contexts the code names
};

// `template <class C, class S>` and the head of the direct function `name`, marked
// `VORN_NOINLINE` where it stays out of line (Note [rules out of line]).
Doc direct_head(std::string_view name, bool out_of_line) {
    // Ends in a space because `braced` with an empty head supplies the `{` that follows.
    return Doc::text({"template <class C, class S>"}) + Doc::hardline() +
           Doc::text(
               {out_of_line ? "VORN_NOINLINE static bool " : "static bool ", name, "(S& state) "});
}

// The longest rule text a rule's comment shows, in bytes; a longer one is cut.
constexpr std::size_t comment_text_limit = 80;

// `// ⟨name⟩ = ⟨type⟩{ ⟨expression⟩ }`, the rule as the optimizer left it, cut after
// `comment_text_limit` bytes (at the start of a character) with `...`.
std::string rule_comment(const vorn_meta::optimizer::OptimizedRule& rule) {
    std::string text = vorn_meta::optimizer::to_string(rule.expr);
    if (text.size() > comment_text_limit) {
        // Steps back while the byte at the cut is a UTF-8 continuation byte (10xxxxxx), so no
        // character is split. If a three-byte character fills bytes 79 to 81, the cut moves from
        // 80 to 79 and the whole character is dropped. A text of exactly 80 bytes is kept whole.
        std::size_t cut = comment_text_limit;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0U) == 0x80U) {
            --cut;
        }
        text = text.substr(0, cut) + " ...";
    }
    // Applied after the cut, so the limit counts bytes of the rule text and not of the written
    // comment.
    return "// " + comment_text(rule.name + " = " +
                                std::string(vorn_meta::ast::rule_type_names(rule.ty).opening) +
                                " " + text + " }");
}

}  // namespace

Doc direct_function_doc(std::string_view name, const vorn_lower::Program& program,
                        std::uint32_t root) {
    FastForms tables;
    DirectPrinter printer(program, tables);
    // `C` is the template parameter that `direct_head` declares, so the two names must match.
    Code body = printer.code(root, "C");
    // Has to come after the body is printed, since that is what fills `tables`; the locals still
    // go first because the body refers to them.
    std::vector<Doc> statements = tables.take_locals();
    statements.push_back(braced("if (!state.enter_rule()) ", {Doc("return false;")}));
    // A body that is one expression is returned directly and needs no `ok`.
    if (body.expr) {
        statements.push_back(
            Doc::group(Doc::concat_of(Doc("return "), Doc::nest(std::move(*body.expr)), Doc(";"))));
    } else {
        // The statements assign to `ok` without declaring it, so it is declared here. The
        // function's own braces serve as the scope, which is why `body_of` is used.
        statements.emplace_back("bool ok = false;");
        for (Doc& statement : body_of(std::move(body))) {
            statements.push_back(std::move(statement));
        }
        statements.emplace_back("return ok;");
    }
    return Doc::concat_of(direct_head(name, vorn_lower::out_of_line(program)),
                          braced("", std::move(statements)));
}

Doc direct_rule_doc(const vorn_meta::optimizer::OptimizedRule& rule,
                    const vorn_lower::Lowering& lowering) {
    vorn_lower::Program program;
    // The root is an index into this fresh program and means nothing in another one.
    const std::uint32_t root = lowering.rule(program, rule);
    // The function name goes through `cpp_identifier` just as the names in printed calls do, so a
    // definition and its calls agree; change one and the other must follow.
    return Doc::concat_of(Doc(rule_comment(rule)), Doc::hardline(),
                          direct_function_doc(cpp_identifier(rule.name), program, root));
}

// Built-ins have no optimized rule to show, so no comment line is put above the function.
Doc direct_builtin_doc(std::string_view name) {
    vorn_lower::Program program;
    const std::uint32_t root = vorn_lower::lower_builtin(program, name);
    return direct_function_doc(name, program, root);
}

}  // namespace vorn_generator
