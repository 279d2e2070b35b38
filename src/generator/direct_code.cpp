#include "generator/direct_code.hpp"

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/depth_guard.hpp"
#include "generator/cpp_forms.hpp"
#include "generator/fast_forms.hpp"
#include "generator/identifiers.hpp"
#include "generator/literals.hpp"
#include "lower/lower_builtins.hpp"
#include "lower/program.hpp"
#include "vorn/internal_error.hpp"
#include "vorn/modes.hpp"
#include "vorn/unicode.hpp"

namespace vorn_generator {

namespace {

using vorn_lower::Op;

// The enumerator of `atomicity`, as generated code names it.
const char* atomicity_code(vorn::Atomicity atomicity) {
    switch (atomicity) {
        case vorn::Atomicity::Atomic:
            return "::vorn::Atomicity::Atomic";
        case vorn::Atomicity::CompoundAtomic:
            return "::vorn::Atomicity::CompoundAtomic";
        case vorn::Atomicity::NonAtomic:
            return "::vorn::Atomicity::NonAtomic";
    }
    vorn::detail::throw_unreachable();
}

// The code of one node: a `bool` expression, or statements that leave the result in `ok`;
// where `scoped`, statements that declare locals, to stand in braces of their own unless
// they are a body already.
struct Code {
    std::optional<Doc> expr;
    std::vector<Doc> statements;
    bool scoped = false;

    static Code expression(Doc doc) { return Code{std::move(doc), {}, false}; }
    static Code block(std::vector<Doc> statements) {
        return Code{std::nullopt, std::move(statements), false};
    }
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
    if (code.expr) {
        return {assignment(std::move(*code.expr))};
    }
    return std::move(code.statements);
}

Doc braced(std::string_view head, std::vector<Doc> statements);

// The statements of `code` among others.
std::vector<Doc> statements_of(Code code) {
    if (code.scoped) {
        return {braced("", std::move(code.statements))};
    }
    return body_of(std::move(code));
}

// The statements one after another, each on a line of its own.
Doc lines(std::vector<Doc> statements) {
    std::vector<Doc> parts;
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
    return Doc::concat_of(braced("if " + condition, std::move(then)), Doc(" "),
                          braced("else ", std::move(otherwise)));
}

// Prints the nodes of one program as direct code (see Note [direct rule functions]).
class DirectPrinter {
  public:
    DirectPrinter(const vorn_lower::Program& program, FastForms& tables)
        : program_(program), tables_(tables) {}

    Code code(std::uint32_t index, const std::string& context) {
        const vorn_base::DepthGuard guard;
        return form(program_.nodes[index], context);
    }

  private:
    std::string local(std::string_view stem) { return std::string(stem) + std::to_string(++n_); }

    std::vector<std::uint32_t> children(const vorn_lower::Node& node) const {
        std::vector<std::uint32_t> indices;
        indices.reserve(node.chain_size());
        for (std::uint32_t i = 0; i < node.chain_size(); ++i) {
            indices.push_back(program_.children_of(node)[i]);
        }
        return indices;
    }

    // Whether node `index` succeeds wherever it runs (but at a limit, which a direct run
    // meets only at a rule function's entry).
    bool never_fails(std::uint32_t index) const {
        const Op op = program_.nodes[index].op();
        return op == Op::Optional || op == Op::BareOptional || op == Op::Repeat ||
               op == Op::BareRepeat || op == Op::RepeatSet || op == Op::RepeatNotSet ||
               op == Op::RepeatUntil;
    }

    const std::string& text(const vorn_lower::Node& node) const { return program_.text_of(node); }

    std::string set(const vorn_lower::Node& node) {
        return tables_.byte_set(program_.sets[node.set_index()]);
    }

    // A chain of `operands` joined by `&&` (`conjunction`) or `||`: one expression where every
    // operand is one, else flat statements, each run of expressions after the first element in
    // an `if (ok)` (`if (!ok)`) of its own.
    Code chain(const std::vector<std::uint32_t>& operands, const std::string& context,
               bool conjunction) {
        std::vector<Code> codes;
        codes.reserve(operands.size());
        bool all_expressions = true;
        for (const std::uint32_t operand : operands) {
            codes.push_back(code(operand, context));
            all_expressions = all_expressions && codes.back().expr;
        }
        auto joined = [conjunction](std::vector<Doc> expressions) {
            return conjunction ? and_chain(std::move(expressions))
                               : or_chain(std::move(expressions));
        };
        if (all_expressions) {
            std::vector<Doc> expressions;
            expressions.reserve(codes.size());
            for (Code& element : codes) {
                expressions.push_back(std::move(*element.expr));
            }
            return Code::expression(joined(std::move(expressions)));
        }
        std::vector<Doc> statements;
        std::vector<Doc> run;
        bool first = true;
        auto flush = [&] {
            if (run.empty()) {
                return;
            }
            Doc assigned = assignment(joined(std::move(run)));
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
            flush();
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
        flush();
        return Code::block(std::move(statements));
    }

    // A repetition of `child`: runs until one fails or, where `stalls`, one that consumed
    // nothing left the stack as it was (Note [repetitions that stall]), else until one
    // consumed nothing; `scan` is a statement that runs before each.
    Code repetition(std::uint32_t child, const std::string& context, bool stalls,
                    std::optional<Doc> scan = std::nullopt) {
        const std::string before = local("before");
        std::vector<Doc> body;
        if (scan) {
            body.push_back(std::move(*scan));
        }
        body.push_back(Doc::text({"const std::size_t ", before, " = state.pos();"}));
        for (Doc& statement : body_of(code(child, context))) {
            body.push_back(std::move(statement));
        }
        if (!stalls) {
            body.push_back(braced(
                "if (!ok || state.pos() == " + before + ") ", {Doc("break;")}));
            return Code::block({braced("for (;;) ", std::move(body)), Doc("ok = true;")});
        }
        const std::string stall = local("stall");
        body.push_back(braced("if (!ok || (state.pos() == " + before + " && state.stalled(" +
                                  stall + "))) ",
                              {Doc("break;")}));
        return Code::scope({Doc::text({"std::size_t ", stall, " = 0;"}),
                            braced("for (;;) ", std::move(body)),
                            Doc::text({"state.end_repetition(", stall, ");"}), Doc("ok = true;")});
    }

    // The child of `node` in a context of its own, `using ⟨name⟩ = ⟨type⟩;` where the child's
    // code names it, between the statements `before` and `after`.
    // The type is `⟨head⟩⟨context⟩⟨tail⟩`, in the context of `node`.
    Code in_context(const vorn_lower::Node& node, const std::string& context,
                    std::string_view head, std::string_view tail, std::vector<Doc> before = {},
                    std::vector<Doc> after = {}) {
        const std::string name = "C" + std::to_string(++n_);
        Code inner = code(node.child(), name);
        const bool is_named = used_.count(name) != 0;
        if (!is_named && before.empty() && after.empty()) {
            return inner;
        }
        std::vector<Doc> statements;
        if (is_named) {
            statements.push_back(
                Doc::text({"using ", name, " = ", head, named(context), tail, ";"}));
        }
        for (Doc& statement : before) {
            statements.push_back(std::move(statement));
        }
        for (Doc& statement : statements_of(std::move(inner))) {
            statements.push_back(std::move(statement));
        }
        for (Doc& statement : after) {
            statements.push_back(std::move(statement));
        }
        return Code::scope(std::move(statements));
    }

    // `context`, which the code names.
    const std::string& named(const std::string& context) {
        used_.insert(context);
        return context;
    }

    static Code call_of(std::string_view callee, std::vector<Doc> arguments) {
        return Code::expression(call(std::string("state.") + std::string(callee),
                                     std::move(arguments)));
    }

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
                return Code::expression(Doc::text(
                    {"direct::", cpp_identifier(text(node)), "<", named(context), ">(state)"}));
            case Op::PeekSlice: {
                const std::optional<std::int32_t> end = node.slice_end();
                Doc end_code =
                    end ? Doc("::std::optional<::std::int32_t>(" + integer_literal(*end) + ")")
                        : Doc("::std::nullopt");
                return call_of("stack_match_peek_slice",
                               {integer_literal(node.slice_start()), std::move(end_code),
                                "::vorn::MatchDir::BottomToTop"});
            }
            case Op::SkipUntil: {
                const std::vector<std::string>& texts =
                    program_.string_lists[node.strings_index()];
                if (texts.empty()) {
                    return Code::expression(Doc("state.skip_until(nullptr, 0)"));
                }
                std::vector<Doc> strings;
                strings.reserve(texts.size());
                for (const std::string& one : texts) {
                    strings.emplace_back(string_literal(one));
                }
                return call_of("skip_until", std::move(strings));
            }
            case Op::Lookahead: {
                const std::string start = local("p");
                const std::string stack = local("s");
                std::vector<Doc> after{Doc::text({"state.rewind(", start, ");"}),
                                       Doc::text({"state.settle_stack(", stack, ", false);"})};
                if (!node.positive()) {
                    after.emplace_back("ok = !ok;");
                }
                return in_context(node, context, "::vorn::direct::predicate_t<", ">",
                                  {Doc::text({"const std::size_t ", start, " = state.pos();"}),
                                   Doc::text({"const auto ", stack,
                                              " = state.stack_checkpoint();"})},
                                  std::move(after));
            }
            case Op::Guard: {
                Code tried = code(node.child(), context);
                const std::string fails =
                    tables_.next_symbols(program_.symbol_sets[node.symbols_index()]);
                if (tried.expr) {
                    return Code::expression(Doc::concat_of(
                        node.untried() ? Doc::text({"(state.fails_at(", fails, ") ||"})
                                       : Doc::text({"(!state.fails_at(", fails, ") &&"}),
                        Doc::nest(Doc::concat_of(Doc::line(), std::move(*tried.expr))), Doc(")")));
                }
                return Code::block({Doc(node.untried() ? "ok = true;" : "ok = false;"),
                                    braced("if (!state.fails_at(" + fails + ")) ",
                                           body_of(std::move(tried)))});
            }
            case Op::Sequence: {
                if (node.chain_size() == 1 && never_fails(children(node)[0])) {
                    // Nothing to give back.
                    return code(children(node)[0], context);
                }
                const std::string mark = local("m");
                std::vector<Doc> statements{
                    Doc::text({"const auto ", mark, " = state.mark<", named(context), ">();"})};
                for (Doc& statement : statements_of(chain(children(node), context, true))) {
                    statements.push_back(std::move(statement));
                }
                statements.push_back(Doc::text({"state.settle(", mark, ", ok);"}));
                return Code::scope(std::move(statements));
            }
            case Op::BareSequence: {
                const std::string start = local("p");
                std::vector<Doc> statements{
                    Doc::text({"const std::size_t ", start, " = state.pos();"})};
                for (Doc& statement : statements_of(chain(children(node), context, true))) {
                    statements.push_back(std::move(statement));
                }
                statements.push_back(
                    braced("if (!ok) ", {Doc::text({"state.rewind(", start, ");"})}));
                return Code::scope(std::move(statements));
            }
            case Op::And:
                return chain(children(node), context, true);
            case Op::Choice:
                return chain(children(node), context, false);
            case Op::Optional:
            case Op::BareOptional: {
                Code inner = code(node.child(), context);
                if (inner.expr) {
                    return Code::block({Doc::concat_of(Doc("static_cast<void>("),
                                                       std::move(*inner.expr), Doc(");")),
                                        Doc("ok = true;")});
                }
                std::vector<Doc> statements = statements_of(std::move(inner));
                statements.emplace_back("ok = true;");
                return Code::block(std::move(statements));
            }
            case Op::Repeat:
                return repetition(node.child(), context, true);
            case Op::BareRepeat:
                return repetition(node.child(), context, false);
            case Op::Push: {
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
                    {"const std::size_t ", pair, " = state.open_pair<", named(context), ">();"})};
                for (Doc& statement : statements_of(code(node.child(), context))) {
                    statements.push_back(std::move(statement));
                }
                statements.push_back(Doc::text({"state.close_pair<", context, ">(Rule::",
                                                cpp_identifier(text(node)), ", ", pair,
                                                ", ok);"}));
                return Code::scope(std::move(statements));
            }
            case Op::Atomic:
            case Op::BareAtomic:
                return in_context(node, context, "::vorn::direct::atomic_t<",
                                  std::string(", ") + atomicity_code(node.atomicity()) + ">");
            case Op::Skip:
                return Code::expression(Doc::text({"direct::skip<", named(context), ">(state)"}));
            case Op::MatchSet:
                return call_of("match_set", {set(node)});
            case Op::RepeatSet:
                return call_of("scan_set", {set(node), "true"});
            case Op::RepeatNotSet:
                return call_of("scan_set", {set(node), "false"});
            case Op::MatchLiterals:
                return call_of("match_literals",
                               {tables_.strings(program_.string_lists[node.strings_index()],
                                                true)});
            case Op::RepeatSetOr:
            case Op::RepeatNotSetOr: {
                const std::string members = set(node);
                const char* inside = node.op() == Op::RepeatSetOr ? "true" : "false";
                return repetition(node.child(), context, true,
                                  Doc::text({"state.scan_set(", members, ", ", inside, ");"}));
            }
            case Op::RepeatUntil:
                return call_of("repeat_until",
                               {tables_.strings(program_.string_lists[node.strings_index()],
                                                false)});
            case Op::AtomicOr: {
                std::vector<Doc> fast = statements_of(code(children(node)[0], context));
                std::vector<Doc> own = statements_of(code(children(node)[1], context));
                return Code::block(
                    {if_else("constexpr (!" + named(context) + "::skips) ", std::move(fast),
                             std::move(own))});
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
    std::size_t n_ = 0;
    std::set<std::string> used_;  // the contexts the code names
};

// `template <class C>` and the head of the direct function `name`.
Doc direct_head(std::string_view name) {
    return Doc::text({"template <class C>"}) + Doc::hardline() +
           Doc::text({"static bool ", name, "(::vorn::DirectState<Rule>& state) "});
}

}  // namespace

Doc direct_function_doc(std::string_view name, const vorn_lower::Program& program,
                        std::uint32_t root) {
    FastForms tables;
    DirectPrinter printer(program, tables);
    Code body = printer.code(root, "C");
    std::vector<Doc> statements = tables.take_locals();
    statements.push_back(braced("if (!state.enter()) ", {Doc("return false;")}));
    if (body.expr) {
        statements.push_back(Doc::group(
            Doc::concat_of(Doc("return "), Doc::nest(std::move(*body.expr)), Doc(";"))));
    } else {
        statements.emplace_back("bool ok = false;");
        for (Doc& statement : body_of(std::move(body))) {
            statements.push_back(std::move(statement));
        }
        statements.emplace_back("return ok;");
    }
    return Doc::concat_of(direct_head(name), braced("", std::move(statements)));
}

Doc direct_rule_doc(const vorn_meta::optimizer::OptimizedRule& rule,
                    const vorn_lower::Lowering& lowering) {
    vorn_lower::Program program;
    const std::uint32_t root = lowering.rule(program, rule);
    return direct_function_doc(cpp_identifier(rule.name), program, root);
}

Doc direct_builtin_doc(std::string_view name) {
    vorn_lower::Program program;
    const std::uint32_t root = vorn_lower::lower_builtin(program, name);
    return direct_function_doc(name, program, root);
}

}  // namespace vorn_generator
