#include "generator/skip_code.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "generator/cpp_forms.hpp"
#include "generator/fast_forms.hpp"
#include "lower/skip_shape.hpp"
#include "vorn/internal_error.hpp"
#include "vorn/literal_set.hpp"

namespace vorn_generator {

namespace {

using vorn_lower::SkipShape;

// `state.repeat([](::vorn::ParserState<Rule>& state) { return visible::⟨name⟩(state); })`
Doc repeat_rule(std::string_view name) {
    return call_with_closure("state.repeat", {}, Doc("visible::" + std::string(name) + "(state)"));
}

// The skip loop of `shape`, which is not `None`. See Note [the skip loop].
Doc loop_doc(SkipShape shape) {
    switch (shape) {
        case SkipShape::None:
            break;
        case SkipShape::WhitespaceOnly:
            return repeat_rule(vorn_lower::whitespace_rule);
        case SkipShape::CommentOnly:
            return repeat_rule(vorn_lower::comment_rule);
        case SkipShape::Both: {
            Doc comment_then_whitespace = call_with_closure(
                "state.sequence", {},
                and_chain({"visible::" + std::string(vorn_lower::comment_rule) + "(state)",
                           repeat_rule(vorn_lower::whitespace_rule)}));
            return call_with_closure(
                "state.sequence", {},
                and_chain(
                    {repeat_rule(vorn_lower::whitespace_rule),
                     call_with_closure("state.repeat", {}, std::move(comment_then_whitespace))}));
        }
    }
    vorn::detail::throw_unreachable();
}

// The literals of a silent `WHITESPACE` that is a choice of literals, for a loop over them.
std::optional<std::vector<std::string>> whitespace_literals(const vorn_lower::RuleTable& table) {
    const vorn_meta::optimizer::OptimizedRule* whitespace = vorn_lower::silent_whitespace(table);
    if (whitespace == nullptr) {
        return std::nullopt;
    }
    std::optional<std::vector<std::string>> literals =
        vorn_lower::literal_choice(whitespace->expr, table);
    if (literals && literals->size() > vorn::LiteralSet::max_size) {
        return std::nullopt;
    }
    return literals;
}

// `{ ⟨statements⟩ }` after `head`, each statement a line of its own.
Doc block(std::string_view head, std::vector<Doc> statements) {
    std::vector<Doc> inside;
    for (Doc& statement : statements) {
        inside.push_back(Doc::hardline());
        inside.push_back(std::move(statement));
    }
    return Doc::concat(
        {std::string(head), " {", Doc::nest(Doc::concat(std::move(inside))), Doc::hardline(), "}"});
}

// The fast path of the skip, before the plain loop, with its definitions in `forms`; nothing
// where the grammar's skip has none. See Note [the fast skip].
std::optional<Doc> fast_skip(SkipShape shape, const FastGrammar& fast, FastForms& forms) {
    // The whitespace loop: over bytes, else over literals, else none.
    std::optional<std::string> whitespace;
    if (shape == SkipShape::CommentOnly) {
        whitespace = std::string();
    } else if (const std::optional<std::vector<vorn::SetMember>> bytes =
                   vorn_lower::whitespace_bytes(fast.table)) {
        whitespace = "state.skip_set(" + forms.byte_set(*bytes) + ");";
    } else if (const std::optional<std::vector<std::string>> literals =
                   whitespace_literals(fast.table)) {
        whitespace = "state.skip_literals(" + forms.strings(*literals, true) + ");";
    }
    const vorn_lower::Lead& comment = fast.leads.rule_lead(vorn_lower::comment_rule);
    if (whitespace && (shape == SkipShape::WhitespaceOnly || !comment.may_be_empty())) {
        if (shape == SkipShape::WhitespaceOnly) {
            return block("if (state.fast_paths())", {Doc("return " + *whitespace)});
        }
        const std::string start = forms.next_symbols(comment.may_start.complement());
        std::vector<Doc> round;
        if (!whitespace->empty()) {
            round.emplace_back(*whitespace);
        }
        round.push_back(block("if (state.fails_at(" + start + ") || !visible::" +
                                  std::string(vorn_lower::comment_rule) + "(state))",
                              {Doc("return true;")}));
        return block("if (state.fast_paths())", {block("for (;;)", std::move(round))});
    }
    const vorn_lower::SymbolSet quiet = fast.leads.skip_start().complement();
    if (quiet.none()) {
        return std::nullopt;
    }
    return block("if (state.fails_at(" + forms.next_symbols(quiet) + "))", {Doc("return true;")});
}

}  // namespace

Doc skip_doc(const std::vector<vorn_meta::optimizer::OptimizedRule>& rules,
             const FastGrammar* fast) {
    const SkipShape shape = vorn_lower::skip_shape(rules);
    if (shape == SkipShape::None) {
        return Doc::group(Doc::concat({
            "static bool skip(::vorn::ParserState<Rule>&) {",
            Doc::nest(Doc::line() + "return true;"),
            Doc::line(),
            "}",
        }));
    }
    Doc loop = loop_doc(shape);
    std::vector<Doc> locals;
    Doc fast_path;
    if (fast != nullptr) {
        FastForms forms(*fast);
        if (std::optional<Doc> path = fast_skip(shape, *fast, forms)) {
            fast_path = Doc::concat({Doc::hardline(), std::move(*path)});
        }
        locals = forms.take_locals();
    }
    std::vector<Doc> head;
    for (Doc& local : locals) {
        head.push_back(Doc::hardline());
        head.push_back(std::move(local));
    }
    return Doc::concat({
        "static bool skip(",
        std::string(state_parameter),
        ") {",
        Doc::nest(Doc::concat({
            Doc::concat(std::move(head)),
            Doc::hardline(),
            "if (state.atomicity() == ::vorn::Atomicity::NonAtomic) {",
            Doc::nest(
                Doc::concat({fast_path, Doc::hardline(), "return ",
                             call_with_closure("state.implicit_skip", {}, std::move(loop)), ";"})),
            Doc::hardline(),
            "}",
            Doc::hardline(),
            "return true;",
        })),
        Doc::hardline(),
        "}",
    });
}

std::string generate_skip(const std::vector<vorn_meta::optimizer::OptimizedRule>& rules) {
    return render(skip_doc(rules, nullptr));
}

}  // namespace vorn_generator
