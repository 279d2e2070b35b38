#include "generator/generator.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/failure.hpp"
#include "meta/docs.hpp"
#include "meta/front_end.hpp"
#include "meta/optimizer/optimizer.hpp"
#include "meta/parser/parser.hpp"

namespace {

using vorn_generator::GeneratedCode;
using vorn_generator::GenerateInput;

// The generated files for `grammar`, run through the same stages as `vorn generate`.
GeneratedCode generate(std::string_view grammar, bool header_only = false,
                       std::vector<std::string> file_names = {}) {
    const vorn_meta::FrontEndResult front_end = vorn_meta::run_front_end(grammar);
    if (front_end.rejection) {
        ADD_FAILURE() << front_end.rejection->message;
        return {};
    }
    GenerateInput input;
    input.name = "Demo";
    input.namespace_path = "acme::demo";
    input.header_only = header_only;
    input.grammar_names = file_names;
    for (std::size_t i = 0; i < file_names.size(); ++i) {
        input.grammar_texts.emplace_back(grammar);
    }
    input.used_builtins = front_end.used_builtins;
    input.docs = vorn_meta::docs::consume(*front_end.pairs);
    input.rules = front_end.rules;
    input.header_include = "demo.hpp";
    return vorn_generator::generate(input);
}

// `text` without its line breaks and runs of spaces, so layout does not matter.
std::string squeeze(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '\n' || c == ' ') {
            if (!out.empty() && out.back() != ' ') {
                out += ' ';
            }
        } else {
            out += c;
        }
    }
    return out;
}

bool contains(std::string_view text, std::string_view part) {
    return squeeze(text).find(squeeze(part)) != std::string::npos;
}

TEST(Generate, EnumWithDocsAndEoi) {
    const auto code =
        generate("//! Line one.\n//! Line two.\n/// Doc of a.\na = { b ~ EOI }\nb = { \"x\" }\n");
    EXPECT_TRUE(contains(code.header,
                         "/// Line one.\n/// Line two.\nenum class Rule : ::std::uint8_t {\n"
                         "/// End-of-input\nEOI,\n/// Doc of a.\na,\nb,\n};"));
    EXPECT_TRUE(contains(code.header, "case Rule::EOI: return \"EOI\";"));
    EXPECT_TRUE(contains(code.header,
                         "static constexpr ::std::array<Rule, 2> rules = { Rule::a, Rule::b, };"));
    EXPECT_TRUE(contains(code.source,
                         "case Rule::a: return rules::visible::a(state);\n"
                         "case Rule::b: return rules::visible::b(state);\n"
                         "case Rule::EOI: return rules::visible::EOI(state);"));
}

TEST(Generate, NoEoiWithoutItsUse) {
    const auto code = generate("a = { \"x\" }");
    EXPECT_FALSE(contains(code.header, "EOI,"));
    EXPECT_FALSE(contains(code.header, "Rule::EOI"));
    EXPECT_FALSE(contains(code.source, "EOI"));
}

TEST(Generate, EmptyGrammar) {
    const auto code = generate("// nothing but a comment\n");
    EXPECT_TRUE(contains(code.header, "enum class Rule : ::std::uint8_t {\n};"));
    EXPECT_TRUE(contains(code.header, "static constexpr ::std::array<Rule, 0> rules = {};"));
    EXPECT_TRUE(contains(code.source, "switch (rule) {\n}\nreturn false;"));
    EXPECT_TRUE(
        contains(code.source, "static bool skip(::vorn::ParserState<Rule>&) { return true; }") ||
        contains(code.source, "static bool skip(::vorn::ParserState<Rule>& /*state*/)"));
}

TEST(Generate, UsedBuiltinsOnlyInTableOrderAfterTheRules) {
    const auto code = generate("a = { ASCII_DIGIT ~ ANY ~ b }\nb = { \"x\" }\n");
    const std::string source = squeeze(code.source);
    const auto rule_b = source.find("static bool b(");
    const auto any = source.find("static bool ANY(");
    const auto digit = source.find("static bool ASCII_DIGIT(");
    ASSERT_NE(rule_b, std::string::npos);
    ASSERT_NE(any, std::string::npos);
    ASSERT_NE(digit, std::string::npos);
    EXPECT_LT(rule_b, any);
    EXPECT_LT(any, digit);
    EXPECT_EQ(source.find("static bool SOI("), std::string::npos);
}

TEST(Generate, OwnRuleShadowsABuiltin) {
    const auto code = generate("a = { ASCII_DIGIT }\nASCII_DIGIT = { \"0\" }\n");
    const std::string source = squeeze(code.source);
    // One function of the grammar's rule for each run: the plain one and the direct one.
    for (const char* head : {"static bool ASCII_DIGIT(::vorn::ParserState",
                             "static bool ASCII_DIGIT(::vorn::DirectState"}) {
        const auto first = source.find(head);
        ASSERT_NE(first, std::string::npos) << head;
        EXPECT_EQ(source.find(head, first + 1), std::string::npos) << head;
    }
}

TEST(Generate, IncludeConstantAndHeaderComment) {
    const auto inline_only = generate("a = { \"x\" }");
    EXPECT_TRUE(
        contains(inline_only.header,
                 "inline constexpr ::std::array<::std::string_view, 0> VORN_GRAMMAR_Demo = {};"));
    EXPECT_EQ(
        inline_only.header.rfind("// Generated by vorn from an inline grammar; do not edit.", 0),
        0U);
    const auto two = generate("a = { \"x\" }\n", false, {"one.vorn", "sub/two.vorn"});
    EXPECT_EQ(two.header.rfind("// Generated by vorn from one.vorn, sub/two.vorn; do not edit.", 0),
              0U);
    EXPECT_TRUE(contains(two.header, "::std::array<::std::string_view, 2> VORN_GRAMMAR_Demo"));
    EXPECT_TRUE(contains(two.header, "\"a = { \\\"x\\\" }\\012\""));
}

TEST(Generate, FrameAndModes) {
    const auto split = generate("a = { \"x\" }");
    EXPECT_TRUE(contains(split.header, "#ifndef VORN_GENERATED_ACME_DEMO_DEMO_HPP"));
    EXPECT_TRUE(contains(split.header, "namespace acme::demo {"));
    EXPECT_TRUE(contains(split.source, "#include \"demo.hpp\""));
    EXPECT_TRUE(contains(split.source, "namespace {\n\nstruct rules {"));
    EXPECT_TRUE(contains(split.source, "#pragma GCC diagnostic ignored \"-Wshadow\""));
    const auto header_only = generate("a = { \"x\" }", true);
    EXPECT_TRUE(header_only.source.empty());
    EXPECT_TRUE(contains(header_only.header, "private:\nstruct rules;"));
    EXPECT_TRUE(contains(header_only.header, "struct Demo::rules {"));
    EXPECT_TRUE(contains(header_only.header, "inline ::vorn::Result<"));
}

TEST(Generate, Deterministic) {
    const std::string grammar =
        "a = { b* ~ c? }\nb = { \"x\" | 'a'..'z' }\nc = @{ PUSH(b) ~ POP }\n";
    EXPECT_EQ(generate(grammar).source, generate(grammar).source);
    EXPECT_EQ(generate(grammar).header, generate(grammar).header);
}

TEST(Generate, CollidingNamesFail) {
    try {
        static_cast<void>(generate("char = { \"a\" }\nchar_ = { \"b\" }\n"));
        FAIL();
    } catch (const vorn_base::Failure& e) {
        EXPECT_STREQ(e.what(), "rule char and rule char_ both map to the C++ name char_");
    }
}

}  // namespace
