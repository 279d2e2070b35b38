#include "generator/skip_code.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "generator/cpp_forms.hpp"
#include "generator/fast_forms.hpp"
#include "generator/identifiers.hpp"
#include "lower/program.hpp"
#include "lower/skip_shape.hpp"
#include "vorn/internal_error.hpp"

namespace vorn_generator {

namespace {

using vorn_lower::no_node;
using vorn_lower::Op;

// The closure calling the rule `name` where the skip loop calls it, else `::vorn::no_skip_rule`.
Doc skip_rule(bool called, std::string_view name) {
    if (!called) {
        return Doc("::vorn::no_skip_rule");
    }
    return closure(Doc::text({"visible::", cpp_identifier(name), "(state)"}));
}

// The name of the table of the whitespace's fast form `node`, defined in `tables`.
std::string whitespace_table(const vorn_lower::Program& program, const vorn_lower::Node& node,
                             FastForms& tables) {
    if (node.op() == Op::SkipSet) {
        return tables.byte_set(program.sets[node.set_index()]);
    }
    return tables.strings(program.string_lists[node.strings_index()], true);
}

// The fast path `node` of the skip as a `::vorn::fast_skip` value, with its tables defined in
// `tables` in the order the value names them. See Note [the fast skip] in the runtime.
Doc fast_path(const vorn_lower::Program& program, const vorn_lower::Node& node, FastForms& tables) {
    if (node.op() == Op::SkipSet || node.op() == Op::SkipLiterals) {
        return call("::vorn::fast_skip::whitespace", {whitespace_table(program, node, tables)});
    }
    if (node.op() == Op::SkipComments && node.child() == no_node) {
        return call("::vorn::fast_skip::comments",
                    {tables.next_symbols(program.symbol_sets[node.symbols_index()])});
    }
    if (node.op() == Op::SkipComments) {
        Doc whitespace(whitespace_table(program, program.nodes[node.child()], tables));
        return call("::vorn::fast_skip::whitespace_and_comments",
                    {std::move(whitespace),
                     tables.next_symbols(program.symbol_sets[node.symbols_index()])});
    }
    if (node.op() == Op::SkipQuiet) {
        return call("::vorn::fast_skip::nothing_at",
                    {tables.next_symbols(program.symbol_sets[node.symbols_index()])});
    }
    vorn::detail::throw_unreachable();
}

// The direct function of the rule `name` where the skip loop calls it, else `nullptr`.
std::string direct_skip_rule(bool called, std::string_view name) {
    if (!called) {
        return "nullptr";
    }
    return "&" + cpp_identifier(name) + "<C, S>";
}

}  // namespace

Doc direct_skip_doc(const vorn_lower::Lowering& lowering) {
    vorn_lower::Program program;
    const vorn_lower::Node function = program.nodes[lowering.skip_function(program)];
    const vorn_lower::SkipShape shape = function.skip_shape();
    const Doc head = Doc("template <class C, class S>") + Doc::hardline();
    if (shape == vorn_lower::SkipShape::None) {
        return head + Doc::group(Doc::concat({
                          "static bool skip(S&) {",
                          Doc::nest(Doc::line() + "return true;"),
                          Doc::line(),
                          "}",
                      }));
    }
    const std::string callee =
        "state.template implicit_skip<C, " +
        direct_skip_rule(skips_whitespace(shape), vorn_lower::whitespace_rule) + ", " +
        direct_skip_rule(skips_comments(shape), vorn_lower::comment_rule) + ">";
    std::vector<Doc> arguments;
    FastForms tables;
    if (function.child() != no_node) {
        arguments.push_back(fast_path(program, program.nodes[function.child()], tables));
    }
    std::vector<Doc> locals = tables.take_locals();
    std::vector<Doc> inside;
    for (Doc& local : locals) {
        inside.push_back(Doc::hardline());
        inside.push_back(std::move(local));
    }
    inside.push_back(Doc::hardline());
    inside.push_back(
        Doc::group(Doc::concat_of(Doc("return "), call(callee, std::move(arguments)), Doc(";"))));
    return head + Doc::concat_of(Doc("static bool skip(S& state) {"),
                                 Doc::nest(Doc::concat(std::move(inside))), Doc::hardline(),
                                 Doc("}"));
}

Doc skip_doc(const std::vector<vorn_meta::optimizer::OptimizedRule>& rules,
             const vorn_lower::Lowering* lowering) {
    std::optional<vorn_lower::Lowering> plain;
    if (lowering == nullptr) {
        lowering = &plain.emplace(rules, vorn_lower::Forms::Plain);
    }
    vorn_lower::Program program;
    const vorn_lower::Node function = program.nodes[lowering->skip_function(program)];
    const vorn_lower::SkipShape shape = function.skip_shape();
    if (shape == vorn_lower::SkipShape::None) {
        return Doc::group(Doc::concat({
            "static bool skip(::vorn::ParserState<Rule>&) {",
            Doc::nest(Doc::line() + "return true;"),
            Doc::line(),
            "}",
        }));
    }
    std::vector<Doc> arguments;
    arguments.push_back(skip_rule(skips_whitespace(shape), vorn_lower::whitespace_rule));
    arguments.push_back(skip_rule(skips_comments(shape), vorn_lower::comment_rule));
    FastForms tables;
    if (function.child() != no_node) {
        arguments.push_back(fast_path(program, program.nodes[function.child()], tables));
    }
    return member_function("skip", call_listed("state.implicit_skip_with", std::move(arguments)),
                           tables.take_locals());
}

}  // namespace vorn_generator
