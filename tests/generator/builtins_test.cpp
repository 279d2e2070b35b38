// The built-in rules: the table's size and order, and the bodies of its functions.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "emit_test_support.hpp"
#include "generator/builtins.hpp"
#include "generator/layout.hpp"
#include "meta/builtins.hpp"
#include "meta/validator.hpp"
#include "vorn/unicode.hpp"

namespace {

using emit_test::one_line;
using vorn_generator::BuiltinRule;
using vorn_generator::generate_builtin_rules;

// The generator emits a function for every built-in of the front end's table, in its order.
TEST(Builtins, TableHoldsTheFixedOnesThenEveryUnicodeProperty) {
    const std::vector<BuiltinRule> table = generate_builtin_rules();
    // Pins the total, so adding or removing a built-in or a Unicode property must be matched here.
    // It is an ASSERT because the loops below index into the table.
    ASSERT_EQ(table.size(), 278U);
    const auto& fixed = vorn_meta::fixed_builtins;
    ASSERT_EQ(fixed.size(), vorn_generator::fixed_builtin_count);
    for (std::size_t i = 0; i < fixed.size(); ++i) {
        EXPECT_EQ(table[i].name, fixed[i].name) << i;
    }
    const auto& properties = vorn::unicode::unicode_property_names();
    // The properties follow the fixed rules without a gap, so property 0 is at index fixed.size().
    for (std::size_t i = 0; i < properties.size(); ++i) {
        EXPECT_EQ(table[fixed.size() + i].name, properties[i]) << i;
    }
}

TEST(Builtins, EveryFunctionIsNamedAfterItsRule) {
    std::set<std::string> names;
    for (const BuiltinRule& builtin : generate_builtin_rules()) {
        // insert reports false for a name already in the set. Two equal names would mean two
        // functions with the same signature in one generated parser, which does not compile.
        EXPECT_TRUE(names.insert(builtin.name).second) << builtin.name;
        // rfind with position 0 can match only at the start of the text, so the result is 0 when
        // the code begins with this signature and npos otherwise.
        EXPECT_EQ(
            render(builtin.code)
                .rfind("static bool " + builtin.name + "(::vorn::ParserState<Rule>& state) {", 0),
            0U)
            << builtin.name;
    }
}

TEST(Builtins, Bodies) {
    // `body` is only the expression after `return`; the signature and braces are added in the
    // comparison below. The order of alternatives matters in NEWLINE: || stops at the first match,
    // so "\015\012" has to come before "\015", or a CR LF pair would be matched as a CR alone with
    // the LF left over.
    const struct {
        const char* name;
        const char* body;
    } rows[] = {
        {"ANY", "state.skip(1)"},
        {"EOI",
         "state.rule(Rule::EOI, [](::vorn::ParserState<Rule>& state) { return "
         "state.end_of_input(); })"},
        {"SOI", "state.start_of_input()"},
        {"PEEK", "state.stack_peek()"},
        {"PEEK_ALL", "state.stack_match_peek()"},
        {"POP", "state.stack_pop()"},
        {"POP_ALL", "state.stack_match_pop()"},
        {"DROP", "state.stack_drop()"},
        {"ASCII_DIGIT", "state.match_range(U'0', U'9')"},
        {"ASCII_NONZERO_DIGIT", "state.match_range(U'1', U'9')"},
        {"ASCII_BIN_DIGIT", "state.match_range(U'0', U'1')"},
        {"ASCII_OCT_DIGIT", "state.match_range(U'0', U'7')"},
        {"ASCII_HEX_DIGIT",
         "(state.match_range(U'0', U'9') || state.match_range(U'a', U'f') || "
         "state.match_range(U'A', U'F'))"},
        {"ASCII_ALPHA_LOWER", "state.match_range(U'a', U'z')"},
        {"ASCII_ALPHA_UPPER", "state.match_range(U'A', U'Z')"},
        {"ASCII_ALPHA", "(state.match_range(U'a', U'z') || state.match_range(U'A', U'Z'))"},
        {"ASCII_ALPHANUMERIC",
         "(state.match_range(U'a', U'z') || state.match_range(U'A', U'Z') || "
         "state.match_range(U'0', U'9'))"},
        {"ASCII", R"(state.match_range(U'\000', U'\177'))"},
        {"NEWLINE", R"((state.match_string("\012") || state.match_string("\015\012") || )"
                    R"(state.match_string("\015")))"},
        {"ALPHABETIC", "state.match_char_by(::vorn::unicode::ALPHABETIC)"},
        {"XID_START", "state.match_char_by(::vorn::unicode::XID_START)"},
        {"ZANABAZAR_SQUARE", "state.match_char_by(::vorn::unicode::ZANABAZAR_SQUARE)"},
    };
    const std::vector<BuiltinRule> table = generate_builtin_rules();
    for (const auto& row : rows) {
        // Looked up by name, so the rows need not follow the table's order and may cover just a
        // part of it.
        const auto builtin =
            std::find_if(table.begin(), table.end(),
                         [&row](const BuiltinRule& entry) { return entry.name == row.name; });
        // Must stop the test here, because the iterator is dereferenced next.
        ASSERT_NE(builtin, table.end()) << row.name;
        // one_line removes the layout from the comparison, so these rows check the code itself;
        // ShortFunctionsStayOnOneLine checks how it is broken into lines.
        EXPECT_EQ(one_line(render(builtin->code)), std::string("static bool ") + row.name +
                                                       "(::vorn::ParserState<Rule>& state) { "
                                                       "return " +
                                                       row.body + "; }");
    }
}

TEST(Builtins, ShortFunctionsStayOnOneLine) {
    const std::vector<BuiltinRule> table = generate_builtin_rules();
    // Rendered without one_line, so spaces and line breaks count. Indices 0 and 1 rely on ANY and
    // EOI being the first two fixed built-ins, which the order test ties to the front end's table.
    EXPECT_EQ(render(table[0].code),
              "static bool ANY(::vorn::ParserState<Rule>& state) { return state.skip(1); }");
    // The contrasting case: a body with a nested lambda is spread over several lines, each level
    // indented by four spaces.
    EXPECT_EQ(render(table[1].code), R"(static bool EOI(::vorn::ParserState<Rule>& state) {
    return state.rule(Rule::EOI, [](::vorn::ParserState<Rule>& state) {
        return state.end_of_input();
    });
})");
}

}  // namespace

namespace {

// The names the validator accepts as built-ins are exactly the names the generator can emit a
// function for, so neither list can drift from the other.
TEST(Builtins, TheValidatorKnowsExactlyTheGeneratedBuiltins) {
    // Must stay a named variable: the set below holds views into the names in this table, and they
    // would dangle if the loop ran over a temporary. The set in EveryFunctionIsNamedAfterItsRule
    // holds strings of its own and has no such need.
    const auto table = vorn_generator::generate_builtin_rules();
    std::set<std::string_view> generated;
    for (const auto& builtin : table) {
        generated.insert(builtin.name);
    }
    const auto& accepted = vorn_meta::validator::builtins();
    // Comparing as sets ignores order, which this test leaves to the table test. A name known only
    // to the validator would pass checking and then have no function to call in the generated
    // parser; one known only to the generator could not be used in a grammar.
    EXPECT_EQ(generated, std::set<std::string_view>(accepted.begin(), accepted.end()));
}

}  // namespace
