#include "generator/skip_code.hpp"

#include <algorithm>
#include <string_view>
#include <utility>

#include "generator/cpp_forms.hpp"

namespace vorn_generator {

namespace {

bool defines(const std::vector<vorn_meta::optimizer::OptimizedRule>& rules, std::string_view name) {
    return std::any_of(rules.begin(), rules.end(),
                       [name](const auto& rule) { return rule.name == name; });
}

// `state.repeat([](auto& state) { return visible::⟨name⟩(state); })`
Doc repeat_rule(std::string_view name) {
    return call_with_closure("state.repeat", {}, Doc("visible::" + std::string(name) + "(state)"));
}

}  // namespace

Doc skip_doc(const std::vector<vorn_meta::optimizer::OptimizedRule>& rules) {
    const bool whitespace = defines(rules, "WHITESPACE");
    const bool comment = defines(rules, "COMMENT");
    if (!whitespace && !comment) {
        return Doc::group(Doc::concat({
            "static bool skip(::vorn::ParserState<Rule>&) {",
            Doc::nest(Doc::line() + "return true;"),
            Doc::line(),
            "}",
        }));
    }
    Doc loop;
    if (whitespace && comment) {
        Doc comment_then_whitespace =
            call_with_closure("state.sequence", {},
                              and_chain({"visible::COMMENT(state)", repeat_rule("WHITESPACE")}));
        loop = call_with_closure(
            "state.sequence", {},
            and_chain({repeat_rule("WHITESPACE"),
                       call_with_closure("state.repeat", {}, std::move(comment_then_whitespace))}));
    } else {
        loop = repeat_rule(whitespace ? "WHITESPACE" : "COMMENT");
    }
    return Doc::concat({
        "static bool skip(",
        std::string(state_parameter),
        ") {",
        Doc::nest(Doc::concat({
            Doc::hardline(),
            "if (state.atomicity() == ::vorn::Atomicity::NonAtomic) {",
            Doc::nest(
                Doc::concat({Doc::hardline(), "return ",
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
    return render(skip_doc(rules));
}

}  // namespace vorn_generator
