#include "generator/skip_code.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "generator/cpp_forms.hpp"
#include "generator/expr_code.hpp"
#include "generator/fast_forms.hpp"
#include "lower/program.hpp"

namespace vorn_generator {

namespace {

using vorn_lower::no_node;
using vorn_lower::Op;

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

// The statement of the whitespace's fast form `node`, with its table named in `tables`; empty
// for none.
std::string whitespace_statement(const vorn_lower::Program& program, std::uint32_t node,
                                 FastForms& tables) {
    if (node == no_node) {
        return {};
    }
    const vorn_lower::Node& fast = program.nodes[node];
    const std::string table =
        fast.op() == Op::SkipSet ? tables.byte_set(program.sets[fast.set_index()])
                                 : tables.strings(program.string_lists[fast.strings_index()], true);
    return "state." + std::string(vorn_lower::op_info(fast.op()).callee) + "(" + table + ");";
}

// The fast path `node` of the skip, before the plain loop, with its definitions in `tables`.
// See Note [the fast skip].
Doc fast_skip(const vorn_lower::Program& program, std::uint32_t node, FastForms& tables) {
    const vorn_lower::Node& fast = program.nodes[node];
    if (fast.op() == Op::SkipSet || fast.op() == Op::SkipLiterals) {
        return block("if (state.fast_paths())",
                     {Doc("return " + whitespace_statement(program, node, tables))});
    }
    if (fast.op() == Op::SkipComments) {
        const std::string whitespace = whitespace_statement(program, fast.child(), tables);
        const std::string start = tables.next_symbols(program.symbol_sets[fast.symbols_index()]);
        std::vector<Doc> round;
        if (!whitespace.empty()) {
            round.emplace_back(whitespace);
        }
        round.push_back(block("if (state.fails_at(" + start + ") || !visible::" +
                                  program.text_of(program.nodes[fast.second_child()]) + "(state))",
                              {Doc("return true;")}));
        return block("if (state.fast_paths())", {block("for (;;)", std::move(round))});
    }
    // `SkipQuiet`. The whitespace's fast form, where there is one, is defined though not taken.
    static_cast<void>(whitespace_statement(program, fast.child(), tables));
    return block("if (state.fails_at(" +
                     tables.next_symbols(program.symbol_sets[fast.symbols_index()]) + "))",
                 {Doc("return true;")});
}

}  // namespace

Doc skip_doc(const std::vector<vorn_meta::optimizer::OptimizedRule>& rules,
             const vorn_lower::Lowering* lowering) {
    std::optional<vorn_lower::Lowering> plain;
    if (lowering == nullptr) {
        lowering = &plain.emplace(rules, vorn_lower::Forms::Plain);
    }
    vorn_lower::Program program;
    const vorn_lower::Node function = program.nodes[lowering->skip_function(program)];
    if (function.child() == no_node) {
        return Doc::group(Doc::concat({
            "static bool skip(::vorn::ParserState<Rule>&) {",
            Doc::nest(Doc::line() + "return true;"),
            Doc::line(),
            "}",
        }));
    }
    FastForms tables;
    Doc fast_path;
    if (function.second_child() != no_node) {
        fast_path =
            Doc::concat({Doc::hardline(), fast_skip(program, function.second_child(), tables)});
    }
    Doc loop = node_doc(program, function.child(), tables);
    std::vector<Doc> head;
    for (Doc& local : tables.take_locals()) {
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

}  // namespace vorn_generator
