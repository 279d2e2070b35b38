#include "generator/builtins.hpp"

#include <iterator>
#include <string_view>
#include <utility>

#include "generator/cpp_forms.hpp"
#include "generator/literals.hpp"
#include "vorn/unicode.hpp"

namespace vorn_generator {

namespace {

// `state.match_range(⟨first⟩, ⟨last⟩)`, both bounds included.
Doc range(std::string_view first, std::string_view last) {
    return call("state.match_range", {char32_literal(first), char32_literal(last)});
}

Doc match_string(std::string_view text) {
    return call("state.match_string", {string_literal(text)});
}

}  // namespace

std::vector<BuiltinRule> generate_builtin_rules() {
    const std::pair<const char*, Doc> fixed[] = {
        {"ANY", "state.skip(1)"},
        {"EOI", call_with_closure("state.rule", {"Rule::EOI"}, "state.end_of_input()")},
        {"SOI", "state.start_of_input()"},
        {"PEEK", "state.stack_peek()"},
        {"PEEK_ALL", "state.stack_match_peek()"},
        {"POP", "state.stack_pop()"},
        {"POP_ALL", "state.stack_match_pop()"},
        {"DROP", "state.stack_drop()"},
        {"ASCII_DIGIT", range("0", "9")},
        {"ASCII_NONZERO_DIGIT", range("1", "9")},
        {"ASCII_BIN_DIGIT", range("0", "1")},
        {"ASCII_OCT_DIGIT", range("0", "7")},
        {"ASCII_HEX_DIGIT", or_chain({range("0", "9"), range("a", "f"), range("A", "F")})},
        {"ASCII_ALPHA_LOWER", range("a", "z")},
        {"ASCII_ALPHA_UPPER", range("A", "Z")},
        {"ASCII_ALPHA", or_chain({range("a", "z"), range("A", "Z")})},
        {"ASCII_ALPHANUMERIC", or_chain({range("a", "z"), range("A", "Z"), range("0", "9")})},
        {"ASCII", range(std::string_view("\0", 1), "\177")},
        {"NEWLINE", or_chain({match_string("\n"), match_string("\r\n"), match_string("\r")})},
    };
    static_assert(std::size(fixed) == fixed_builtin_count);

    std::vector<BuiltinRule> table;
    const auto& properties = vorn::unicode::unicode_property_names();
    table.reserve(fixed_builtin_count + properties.size());
    for (const auto& [name, body] : fixed) {
        table.push_back(BuiltinRule{name, member_function(name, body)});
    }
    for (const std::string_view name : properties) {
        const std::string predicate = "::vorn::unicode::" + std::string(name);
        table.push_back(BuiltinRule{
            std::string(name), member_function(name, call("state.match_char_by", {predicate}))});
    }
    return table;
}

}  // namespace vorn_generator
