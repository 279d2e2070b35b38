#include "meta/validator.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "meta/builtins.hpp"
#include "meta/parser/parser.hpp"

namespace {

using vorn_meta::parser::grammar::Rule;

// One finding: its message and the grammar text it points at.
struct Finding {
    std::string message;
    std::string at;

    friend bool operator==(const Finding& a, const Finding& b) {
        return a.message == b.message && a.at == b.at;
    }
};

std::ostream& operator<<(std::ostream& out, const Finding& f) {
    return out << "{" << f.message << " @ " << f.at << "}";
}

std::vector<Finding> findings(const vorn_meta::parser::Errors& errors, std::string_view text) {
    std::vector<Finding> out;
    for (const auto& error : errors) {
        const auto& location = error.location();
        out.push_back({error.message(),
                       std::string(text.substr(location.start, location.end - location.start))});
    }
    return out;
}

vorn_meta::parser::Pairs parse(std::string_view text) {
    auto pairs = vorn_meta::parser::parse(Rule::grammar_rules, text);
    if (!pairs) {
        ADD_FAILURE() << "grammar does not parse:\n" << text << "\n" << pairs.error();
        return vorn_meta::parser::Pairs::from_parse({}, text);
    }
    return std::move(pairs).value();
}

// The findings of validate_pairs.
std::vector<Finding> name_findings(std::string_view text) {
    const auto result = vorn_meta::validator::validate_pairs(parse(text));
    return result ? std::vector<Finding>{} : findings(result.error(), text);
}

// The findings of validate_ast.
std::vector<Finding> ast_findings(std::string_view text) {
    const auto rules = vorn_meta::parser::consume_rules_with_spans(parse(text));
    if (!rules) {
        ADD_FAILURE() << "grammar does not convert:\n" << text;
        return {};
    }
    return findings(vorn_meta::validator::validate_ast(rules.value()), text);
}

TEST(Validator, RuleNames) {
    struct Row {
        std::string_view grammar;
        std::vector<Finding> expected;
    };
    const Row rows[] = {
        {R"(ANY = { "a" })", {{"ANY is a vorn keyword", "ANY"}}},
        {R"(_ = { "a" })", {{"_ is a vorn keyword", "_"}}},
        {R"(NEWLINE = { "\n" } ASCII_DIGIT = { "0" } a = { NEWLINE ~ ASCII_DIGIT })", {}},
        {R"(a = { "x" } b = { "y" } a = { "z" })", {{"rule a already defined", "a"}}},
        {R"(a = { "x" } a = { "y" } a = { "z" })",
         {{"rule a already defined", "a"}, {"rule a already defined", "a"}}},
        {R"(a = { b ~ b })", {{"rule b is undefined", "b"}, {"rule b is undefined", "b"}}},
        {R"(a = { WHITESPACE })", {{"rule WHITESPACE is undefined", "WHITESPACE"}}},
        // A misspelled name gets the name it may mean; the skip's rules want defining.
        {R"(item = { "x" } a = { itme ~ ascii_digit })",
         {{"rule itme is undefined\n  = help: did you mean `item`?", "itme"},
          {"rule ascii_digit is undefined\n  = help: did you mean `ASCII_DIGIT`?", "ascii_digit"}}},
        {R"(a = { COMMENT } COMMENTS = { "x" })", {{"rule COMMENT is undefined", "COMMENT"}}},
        {R"(a = { PUSH(x) ~ (y | !z*) })",
         {{"rule x is undefined", "x"},
          {"rule y is undefined", "y"},
          {"rule z is undefined", "z"}}},
        // Keywords first, then duplicates, then undefined names, each in grammar order.
        {R"(a = { q } POP = { "x" } a = { "y" } SOI = { r })",
         {{"POP is a vorn keyword", "POP"},
          {"SOI is a vorn keyword", "SOI"},
          {"rule a already defined", "a"},
          {"rule q is undefined", "q"},
          {"rule r is undefined", "r"}}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(name_findings(row.grammar), row.expected) << row.grammar;
    }
}

TEST(Validator, ErrorsPointAtTheRightOccurrence) {
    const std::string_view text = "a = { \"x\" }\na = { \"y\" }\n";
    const auto result = vorn_meta::validator::validate_pairs(parse(text));
    ASSERT_FALSE(result);
    ASSERT_EQ(result.error().size(), 1U);
    EXPECT_EQ(result.error()[0].location().start, 12U);  // the second definition
}

TEST(Validator, UsedBuiltinsAreTheCalledButUndefinedNames) {
    struct Row {
        std::string_view grammar;
        std::vector<std::string> expected;
    };
    const Row rows[] = {
        {R"(a = { LETTER ~ ASCII_DIGIT ~ EOI ~ LETTER })", {"ASCII_DIGIT", "EOI", "LETTER"}},
        {R"(a = { b } b = { "x" })", {}},
        {R"(ASCII_DIGIT = { "0" } a = { ASCII_DIGIT ~ ANY })", {"ANY"}},
        {R"(/// doc
a = { POP ~ DROP ~ PEEK_ALL } /// more doc)",
         {"DROP", "PEEK_ALL", "POP"}},
    };
    for (const Row& row : rows) {
        auto used = vorn_meta::validator::validate_pairs(parse(row.grammar)).value();
        std::sort(used.begin(), used.end());
        EXPECT_EQ(used, row.expected) << row.grammar;
    }
}

TEST(Validator, NameSets) {
    using vorn_meta::validator::builtins;
    using vorn_meta::validator::vorn_keywords;
    EXPECT_EQ(vorn_keywords().size(), 10U);
    // One name per row of the table: no two built-ins share a name.
    EXPECT_EQ(builtins().size(), vorn_meta::builtin_count);
    EXPECT_TRUE(vorn_keywords().count("PUSH") && !builtins().count("PUSH"));
    EXPECT_TRUE(vorn_keywords().count("_") && !builtins().count("_"));
    EXPECT_TRUE(builtins().count("XID_START") && builtins().count("ZANABAZAR_SQUARE"));
    EXPECT_FALSE(builtins().count("WHITESPACE") || vorn_keywords().count("COMMENT"));
}

constexpr const char* cannot_fail =
    "expression inside repetition cannot fail and will repeat infinitely";
constexpr const char* non_progressing =
    "expression inside repetition is non-progressing and will repeat infinitely";
constexpr const char* unreachable = "expression cannot fail; following choices cannot be reached";

std::string left_recursive(const std::string& rule, const std::string& path) {
    return "rule " + rule + " is left-recursive (" + path +
           "); vorn::pratt_parser might be useful in this case";
}

TEST(Validator, Expressions) {
    struct Row {
        std::string_view grammar;
        std::vector<Finding> expected;
    };
    const Row rows[] = {
        {R"(a = { ("x"?)* })", {{cannot_fail, R"(("x"?)*)"}}},
        {R"(a = { ("x"?)+ })", {{cannot_fail, R"(("x"?)+)"}}},
        {R"(a = { ("x"?){2,} })", {{cannot_fail, R"(("x"?){2,})"}}},
        {R"(a = { (&"x")* })", {{non_progressing, R"((&"x")*)"}}},
        {R"(a = { SOI* })", {{non_progressing, "SOI*"}}},
        {R"(a = { b* } b = { "" })", {{cannot_fail, "b*"}}},
        {R"(a = { ("x"?){3} ~ ("x"?){,3} ~ ("x"?){1, 2} })", {}},
        {R"(a = { "x"* ~ ANY* ~ "y"+ })", {}},
        {R"(a = { "x"? | "y" })", {{unreachable, R"("x"?)"}}},
        {R"(a = { "x" | "y"* | "z" })", {{unreachable, R"("y"*)"}}},
        {R"(a = { "x" | "y"* })", {}},
        {R"(a = { ""? | "a"? | "z" })", {{unreachable, R"(""?)"}, {unreachable, R"("a"?)"}}},
        {R"(WHITESPACE = { " "* })",
         {{"WHITESPACE cannot fail and will repeat infinitely", R"(" "*)"}}},
        {R"(COMMENT = { &"#" })",
         {{"COMMENT is non-progressing and will repeat infinitely", R"(&"#")"}}},
        {R"(WHITESPACE = { " " } COMMENT = { "#" ~ (!"\n" ~ ANY)* })", {}},
        {R"(a = { a ~ "x" })", {{left_recursive("a", "a -> a"), "a"}}},
        {R"(a = { "x"? ~ a })", {{left_recursive("a", "a -> a"), "a"}}},
        {R"(a = { "x" ~ a })", {}},
        {R"(a = { a? ~ "x" })", {}},
        {R"(a = { a{2} })", {}},
        {R"(a = { !a ~ "x" })", {}},  // `!a` consumes nothing, so only "x" is looked at
        {R"(a = { &a ~ "x" })", {}},
        {R"(a = { b } b = { a })",
         {{left_recursive("b", "b -> a -> b"), "b"}, {left_recursive("a", "a -> b -> a"), "a"}}},
        {R"(a = { "x" | b } b = { SOI ~ a })",
         {{left_recursive("b", "b -> a -> b"), "b"}, {left_recursive("a", "a -> b -> a"), "a"}}},
        // Counted repetitions that would write out too many expressions.
        {R"(a = { "x"{4000000000} })",
         {{"repetitions make rule a larger than 4194304 expressions", R"("x"{4000000000})"}}},
        {R"(a = { ("x"{3000}){2, 3000} | "y"{100000} })",
         {{"repetitions make rule a larger than 4194304 expressions", R"(("x"{3000}){2, 3000})"}}},
        {R"(a = { "x"{100000} ~ ("y"{,2000}){1000} ~ "z"{2000000} })",
         {{"repetitions make rule a larger than 4194304 expressions", R"(("y"{,2000}){1000})"}}},
        {R"(a = { "x"{100000} ~ ("y" ~ "z"){1000}{100} })", {}},
        // A repetition's code holds its operand twice, so nested ones double it each.
        {R"(a = { ANY+++++++++++++++++ })",
         {{"repetitions make rule a larger than 4194304 expressions", "ANY+++++++++++++++++"}}},
        {R"(a = { ANY++++++++++ })", {}},
        // Findings of all checks come in grammar order.
        {R"(a = { ("x"?)* | "y" ~ a } w = { w })",
         {{cannot_fail, R"(("x"?)*)"},
          {unreachable, R"(("x"?)*)"},
          {left_recursive("w", "w -> w"), "w"}}},
    };
    // Rules that find nothing make a grammar large enough for its checks to run side by side,
    // which must leave the findings and their order as they are.
    std::string padding;
    for (int i = 0; i < 1100; ++i) {
        padding += " padding" + std::to_string(i) + " = { \"p\" }";
    }
    for (const Row& row : rows) {
        EXPECT_EQ(ast_findings(row.grammar), row.expected) << row.grammar;
        EXPECT_EQ(ast_findings(std::string(row.grammar) + padding), row.expected) << row.grammar;
    }
}

TEST(Validator, TraceIsRestored) {
    const std::string_view text = R"(a = { b } b = { "" })";
    const auto rules = vorn_meta::parser::consume_rules_with_spans(parse(text)).value();
    const auto map = vorn_meta::validator::rules_by_name(rules);
    std::vector<std::string> trace = {"z"};
    EXPECT_TRUE(vorn_meta::validator::is_non_failing(rules[0].node.expr, map, trace));
    EXPECT_TRUE(vorn_meta::validator::is_non_progressing(rules[0].node.expr, map, trace));
    EXPECT_EQ(trace, std::vector<std::string>{"z"});
    trace = {"b"};  // a reference to a rule on the trace is not followed
    EXPECT_FALSE(vorn_meta::validator::is_non_failing(rules[0].node.expr, map, trace));
}

// A chain r0 -> r1 -> ... -> r1999, each rule's reference leftmost and followed by a
// repetition, and the same closed into a cycle: validation must stay near-linear.
std::string chain(std::size_t n, bool cycle) {
    std::string text;
    for (std::size_t i = 0; i < n; ++i) {
        const std::string next = i + 1 < n ? "r" + std::to_string(i + 1) : (cycle ? "r0" : "\"x\"");
        text += "r" + std::to_string(i) + " = { " + next + " ~ (\"a\" | r" +
                std::to_string((i * 7) % n) + ")* }\n";
    }
    return text;
}

TEST(Validator, LongChainsAndCyclesTerminate) {
    const std::string acyclic = chain(2000, false);
    EXPECT_TRUE(ast_findings(acyclic).empty());
    // Every rule of a cycle reaches itself, and each message spells out the whole cycle, so
    // the output alone grows with the square of its length: a shorter one shows the point.
    const std::string cyclic = chain(300, true);
    const auto found = ast_findings(cyclic);
    ASSERT_EQ(found.size(), 300U);
    // Sorted by position: first the r1 that closes r1's cycle, inside r0.
    EXPECT_EQ(found[0].message.substr(0, 39), "rule r1 is left-recursive (r1 -> r2 -> ");
    EXPECT_NE(found[0].message.find("r299 -> r0 -> r1);"), std::string::npos);

    // One long sequence: the search looks past every element that cannot fail to the rule's
    // call of itself at the end, and past a consuming element to the call after it.
    std::string terms;
    for (int i = 0; i < 3000; ++i) {
        terms += "\"x\"? ~ ";
    }
    EXPECT_EQ(ast_findings("a = { " + terms + "a }"),
              (std::vector<Finding>{{left_recursive("a", "a -> a"), "a"}}));
    EXPECT_TRUE(ast_findings("a = { " + terms + "\"y\" ~ a }").empty());
}

}  // namespace
