// Parsers whose rules are named after every keyword of GCC and Clang (tests/grammars/
// compiler_keywords.vorn), in both forms: they compile (here and, through CTest, under both
// compilers in every mode), each rule keeps its grammar name, and the respelled enumerators
// are the documented ones.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "CompilerKeywords_fast.hpp"
#include "CompilerKeywords_plain.hpp"

namespace {

// The names of the rules defined in `grammar`, one a line as `name = ...`, in text order.
std::vector<std::string> defined_rules(std::string_view grammar) {
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start < grammar.size()) {
        std::size_t end = grammar.find('\n', start);
        end = end == std::string_view::npos ? grammar.size() : end;
        const std::string_view line = grammar.substr(start, end - start);
        const std::size_t equals = line.find(" = ");
        if (equals != std::string_view::npos && line.substr(0, 2) != "//") {
            names.emplace_back(line.substr(0, equals));
        }
        start = end + 1;
    }
    return names;
}

template <class Rule, class Rules, class Name>
std::vector<std::string> rule_names(const Rules& rules, Name name) {
    std::vector<std::string> names;
    names.reserve(rules.size());
    for (const Rule rule : rules) {
        names.emplace_back(name(rule));
    }
    return names;
}

TEST(GeneratedCompilerKeywords, RulesKeepTheirNamesInBothForms) {
    namespace plain = gen::compiler_keywords_plain;
    namespace fast = gen::compiler_keywords_fast;
    const std::vector<std::string> grammar =
        defined_rules(plain::VORN_GRAMMAR_CompilerKeywords_plain[0]);
    ASSERT_GT(grammar.size(), 200U);
    EXPECT_EQ(rule_names<plain::Rule>(plain::all_rules(),
                                      [](plain::Rule rule) { return plain::rule_name(rule); }),
              grammar);
    EXPECT_EQ(rule_names<fast::Rule>(fast::all_rules(),
                                     [](fast::Rule rule) { return fast::rule_name(rule); }),
              grammar);
    const auto plain_result = plain::CompilerKeywords_plain::parse(plain::Rule::keywords, "x");
    EXPECT_TRUE(plain_result) << plain_result.error().message();
    const auto fast_result = fast::CompilerKeywords_fast::parse(fast::Rule::keywords, "x");
    EXPECT_TRUE(fast_result) << fast_result.error().message();
}

TEST(GeneratedCompilerKeywords, EnumeratorsAreSpelledAsDocumented) {
    using gen::compiler_keywords_plain::Rule;
    using gen::compiler_keywords_plain::rule_name;
    const struct {
        Rule rule;
        std::string_view name;
    } rows[] = {
        {Rule::_x_int128, "__int128"},
        {Rule::_x_real_x_, "__real__"},
        {Rule::_x_imag_x_, "__imag__"},
        {Rule::_x_attribute_x_, "__attribute__"},
        {Rule::_x_asm_x_, "__asm__"},
        {Rule::_x_typeof_x_, "__typeof__"},
        {Rule::_x_restrict, "__restrict"},
        {Rule::_xComplex, "_Complex"},
        {Rule::asm_, "asm"},
        {Rule::typeof_, "typeof"},
        {Rule::true_, "true"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(rule_name(row.rule), row.name);
    }
}

}  // namespace
