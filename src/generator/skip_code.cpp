#include "generator/skip_code.hpp"

#include <string>
#include <string_view>
#include <utility>

#include "generator/cpp_forms.hpp"
#include "lower/skip_shape.hpp"
#include "vorn/internal_error.hpp"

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

}  // namespace

Doc skip_doc(const std::vector<vorn_meta::optimizer::OptimizedRule>& rules) {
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
