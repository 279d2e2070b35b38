/*
 * Parses small grammars and compares the documentation collected from them: the joined `//!`
 * lines, and the joined `///` lines under the name of the rule that follows.
 */
#include "meta/docs.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>

namespace {

vorn_meta::docs::DocComment docs_of(std::string_view grammar) {
    auto pairs = vorn_meta::parser::parse(vorn_meta::parser::grammar::Rule::grammar_rules, grammar);
    if (!pairs) {
        // `ADD_FAILURE` marks the test as failed without returning; the `ASSERT` macros cannot be
        // used in a function that returns a value.
        ADD_FAILURE() << pairs.error();
        return {};
    }
    return vorn_meta::docs::consume(*pairs);
}

TEST(Docs, Collect) {
    struct Row {
        const char* name;
        std::string_view grammar;
        std::string grammar_doc;
        std::map<std::string, std::string, std::less<>> line_docs;
    };
    // One space after the marker is dropped and the others are kept: `//!   Two.` gives two spaces
    // and `Two.`.
    const Row rows[] = {
        {"none", "a = { \"x\" }", "", {}},
        {"two grammar lines", "//! One.\n//!   Two.\na = { \"x\" }", "One.\n  Two.", {}},
        {"two rule lines",
         "/// First.\n///Second.\na = { \"x\" }\nb = { \"y\" }",
         "",
         {{"a", "First.\nSecond."}}},
        {"comment in between", "/// Doc.\n// plain\n\na = { \"x\" }", "", {{"a", "Doc."}}},
        {"trailing docs dropped", "a = { \"x\" }\n/// Lost.\n", "", {}},
        {"empty doc line", "///\na = { \"x\" }", "", {{"a", ""}}},
        {"four slashes", "//// x\na = { \"x\" }", "", {{"a", "/ x"}}},
        {"only docs", "//! Only this.", "Only this.", {}},
    };
    for (const Row& row : rows) {
        const auto docs = docs_of(row.grammar);
        EXPECT_EQ(docs.grammar_doc, row.grammar_doc) << row.name;
        EXPECT_EQ(docs.line_docs, row.line_docs) << row.name;
    }
}

}  // namespace
