/*
 * Builds the table of ready-made rule functions as layout documents, without rendering them to
 * text. `generate_builtin_rules` first walks the fixed built-ins, whose bodies `body` picks by
 * kind, and then the Unicode property names, whose bodies all have the same form. Both parts pass
 * their bodies through `member_function`, so the entries share one signature.
 */
#include "generator/builtins.hpp"

#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "generator/cpp_forms.hpp"
#include "generator/literals.hpp"
#include "meta/builtins.hpp"
#include "vorn/detail/utf8.hpp"
#include "vorn/internal_error.hpp"
#include "vorn/unicode.hpp"

namespace vorn_generator {

namespace {

using vorn_meta::BuiltinKind;
using vorn_meta::FixedBuiltin;

// `c` as UTF-8 text.
std::string utf8(char32_t c) {
    std::string text;
    vorn::detail::append_utf8(text, c);
    return text;
}

// `state.match_range(⟨first⟩, ⟨last⟩)`, both bounds included.
Doc range(const vorn_meta::CharBounds& bounds) {
    // `char32_literal` takes a character as UTF-8 text, not as a code point, so each bound is
    // encoded first.
    return call("state.match_range",
                {char32_literal(utf8(bounds.first)), char32_literal(utf8(bounds.second))});
}

Doc match_string(std::string_view text) {
    return call("state.match_string", {string_literal(text)});
}

// The body of a fixed built-in's function.
Doc body(const FixedBuiltin& builtin) {
    switch (builtin.kind) {
        case BuiltinKind::Any:
            return "state.skip(1)";
        case BuiltinKind::EndOfInput:
            // The emitted code names `Rule::EOI`, so the generated `Rule` must have that
            // enumerator wherever this function is emitted.
            return call_with_closure("state.rule", {"Rule::EOI"}, "state.end_of_input()");
        case BuiltinKind::StartOfInput:
            return "state.start_of_input()";
        case BuiltinKind::Peek:
            return "state.stack_peek()";
        case BuiltinKind::PeekAll:
            return "state.stack_match_peek()";
        case BuiltinKind::Pop:
            return "state.stack_pop()";
        case BuiltinKind::PopAll:
            return "state.stack_match_pop()";
        case BuiltinKind::Drop:
            return "state.stack_drop()";
        case BuiltinKind::CharClass: {
            // A shortcut only: `or_chain` hands back a lone operand without parentheses, so the
            // loop below would give the same code.
            if (builtin.range_count == 1) {
                return range(builtin.ranges[0]);
            }
            std::vector<Doc> alternatives;
            for (std::size_t i = 0; i < builtin.range_count; ++i) {
                alternatives.push_back(range(builtin.ranges[i]));
            }
            return or_chain(std::move(alternatives));
        }
        case BuiltinKind::Newline: {
            std::vector<Doc> alternatives;
            alternatives.reserve(std::size(vorn_meta::newline_alternatives));
            // The table's order is kept because the emitted `||` stops at the first match: with
            // `"\r"` ahead of `"\r\n"`, a CR LF pair would match as the CR alone.
            for (const std::string_view text : vorn_meta::newline_alternatives) {
                alternatives.push_back(match_string(text));
            }
            return or_chain(std::move(alternatives));
        }
    }
    vorn::detail::throw_unreachable();
}

}  // namespace

std::vector<BuiltinRule> generate_builtin_rules() {
    std::vector<BuiltinRule> table;
    const auto& properties = vorn::unicode::unicode_property_names();
    table.reserve(fixed_builtin_count + properties.size());
    for (const FixedBuiltin& builtin : vorn_meta::fixed_builtins) {
        table.push_back(
            BuiltinRule{std::string(builtin.name), member_function(builtin.name, body(builtin))});
    }
    for (const std::string_view name : properties) {
        // Fully qualified because the function being made has the same short name as the
        // predicate: inside the struct the bare name would find the member function instead.
        const std::string predicate = "::vorn::unicode::" + std::string(name);
        table.push_back(BuiltinRule{
            std::string(name), member_function(name, call("state.match_char_by", {predicate}))});
    }
    return table;
}

}  // namespace vorn_generator
