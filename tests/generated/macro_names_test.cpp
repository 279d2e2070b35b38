// Parsers whose rules are named like every macro the generator knows (their grammars are written
// at build time from its table): they compile, and their rules keep the names the grammars gave
// them.

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "MacroNames0.hpp"
#include "MacroNames1.hpp"
#include "generator/macro_names.hpp"

namespace {

template <class Rules, class Name>
void append_names(std::vector<std::string_view>& names, const Rules& rules, Name name) {
    for (const auto rule : rules) {
        names.push_back(name(rule));
    }
}

TEST(GeneratedMacroNames, RulesKeepTheirNames) {
    std::vector<std::string_view> names;
    append_names(names, gen::macro_names_0::all_rules(),
                 [](gen::macro_names_0::Rule rule) { return gen::macro_names_0::rule_name(rule); });
    append_names(names, gen::macro_names_1::all_rules(),
                 [](gen::macro_names_1::Rule rule) { return gen::macro_names_1::rule_name(rule); });
    std::sort(names.begin(), names.end());
    const std::vector<std::string_view> table(vorn_generator::macro_names.begin(),
                                              vorn_generator::macro_names.end());
    EXPECT_EQ(names, table);

    using gen::macro_names_0::Rule;
    const auto result = gen::macro_names_0::MacroNames0::parse(Rule::SIZE_MAX_, "x");
    EXPECT_TRUE(result) << result.error().message();
    EXPECT_EQ(gen::macro_names_0::rule_name(Rule::SIZE_MAX_), "SIZE_MAX");
}

// A grammar this long is embedded whole, although its text is longer than the longest string
// literal every compiler must accept (the header compiles warning-free all the same).
TEST(GeneratedMacroNames, LongGrammarTextIsEmbeddedWhole) {
    const std::string_view text = gen::macro_names_0::VORN_GRAMMAR_MacroNames0[0];
    EXPECT_GT(text.size(), 65536U);
    EXPECT_EQ(text.substr(text.size() - 1), "\n");
    EXPECT_NE(text.find("SIZE_MAX = "), std::string_view::npos);
}

}  // namespace
