// Parsers generated at build time from tests/grammars/ by the vorn just built: every rule type,
// predicates, the stack built-ins, peek slices, case-insensitive literals, Unicode properties,
// escaped rule names, the four implicit-whitespace cases, a header-only parser, one grammar
// given as two files and an inline text, and inline texts that CMake would read as lists.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "CommentOnly.hpp"
#include "Escaping.hpp"
#include "Features.hpp"
#include "InlineText.hpp"
#include "Parts.hpp"
#include "RuleTypes.hpp"
#include "WsAndComment.hpp"
#include "WsNone.hpp"
#include "WsOnly.hpp"

namespace {

// The pairs in alternate form, or "error: MESSAGE @OFFSET".
template <class Parser>
std::string run(typename Parser::rule_type rule, std::string_view input) {
    const auto result = Parser::parse(rule, input);
    if (!result) {
        return "error: " + result.error().message() + " @" +
               std::to_string(result.error().location().start);
    }
    return result->to_alternate_string();
}

// Whether `Parser::parse(rule, input)` compiles for an `input` of type `Input`.
template <class Parser, class Input, class = void>
struct ParseAccepts : std::false_type {};
template <class Parser, class Input>
struct ParseAccepts<
    Parser, Input,
    std::void_t<decltype(Parser::parse(typename Parser::rule_type{}, std::declval<Input>()))>>
    : std::true_type {};

// The pairs point into the input: a string that dies with the call is refused, views of a
// string that lives on are taken. In a parser with a source file and in a header-only one.
template <class Parser>
constexpr bool takes_only_lasting_input() {
    return !ParseAccepts<Parser, std::string>::value &&
           !ParseAccepts<Parser, const std::string>::value &&
           ParseAccepts<Parser, std::string&>::value &&
           ParseAccepts<Parser, const std::string&>::value &&
           ParseAccepts<Parser, std::string_view>::value &&
           ParseAccepts<Parser, const char*>::value &&
           ParseAccepts<Parser, const char(&)[4]>::value;
}
static_assert(takes_only_lasting_input<gen::features::Features>());
static_assert(takes_only_lasting_input<ws::only::WsOnly>());

struct Row {
    const char* name;
    std::function<std::string()> parse;
    std::string expected;
};

void check(const std::vector<Row>& rows) {
    for (const Row& row : rows) {
        EXPECT_EQ(row.parse(), row.expected) << row.name;
    }
}

TEST(Generated, RuleTypes) {
    using gen::rule_types::Rule;
    using P = gen::rule_types::RuleTypes;
    check({
        {"normal skips whitespace", [] { return run<P>(Rule::normal, "a  x"); },
         "[normal(0, 4, [inner(3, 4)])]"},
        {"silent makes no pair", [] { return run<P>(Rule::calls_silent, "s x"); },
         "[calls_silent(0, 3, [inner(2, 3)])]"},
        {"atomic: no skip, no inner pairs", [] { return run<P>(Rule::atomic, "tx"); },
         "[atomic(0, 2)]"},
        {"atomic rejects whitespace", [] { return run<P>(Rule::atomic, "t x"); },
         "error: expected atomic @0"},
        {"compound keeps inner pairs", [] { return run<P>(Rule::compound, "cx"); },
         "[compound(0, 2, [inner(1, 2)])]"},
        {"non-atomic inside atomic skips again", [] { return run<P>(Rule::in_atomic, "[n x]"); },
         "[in_atomic(0, 5, [non_atomic(1, 4, [inner(3, 4)])])]"},
        {"counted repetitions", [] { return run<P>(Rule::counted, "x x x ! x"); },
         "[counted(0, 9, [inner(0, 1), inner(2, 3), inner(4, 5), inner(8, 9), EOI(9, 9)])]"},
        {"counted needs two", [] { return run<P>(Rule::counted, "x"); },
         "error: expected inner @1"},
    });
    EXPECT_EQ(gen::rule_types::all_rules().size(), 10U);
    EXPECT_EQ(gen::rule_types::rule_name(Rule::non_atomic), "non_atomic");
    EXPECT_EQ(gen::rule_types::VORN_GRAMMAR_RuleTypes.size(), 1U);
}

TEST(Generated, Features) {
    using gen::features::Rule;
    using P = gen::features::Features;
    check({
        {"raw string with hashes", [] { return run<P>(Rule::raw, "r##\"a\"#b\"##"); },
         "[raw(0, 11)]"},
        {"raw string needs its hashes", [] { return run<P>(Rule::raw, "r##\"a\"#"); },
         "error: expected raw @0"},
        {"peek all, drop", [] { return run<P>(Rule::peek_all, "abba"); }, "[peek_all(0, 4)]"},
        {"peek slices and pop all", [] { return run<P>(Rule::slices, "abcbcabcba"); },
         "[slices(0, 10)]"},
        {"predicates", [] { return run<P>(Rule::predicates, "y"); }, "[predicates(0, 1)]"},
        {"negative predicate", [] { return run<P>(Rule::predicates, "x"); },
         "error: expected predicates @0"},
        {"insensitive", [] { return run<P>(Rule::insensitive, "SeLeCtfrom"); },
         "[insensitive(0, 10)]"},
        {"unicode identifier", [] { return run<P>(Rule::identifier, "\xC3\xA9t\xC3\xA9_1"); },
         "[identifier(0, 7)]"},
        {"script", [] { return run<P>(Rule::greek, "\xCE\xB1\xCE\xB2"); },
         "[greek(0, 4, [EOI(4, 4)])]"},
        {"script rejects latin", [] { return run<P>(Rule::greek, "ab"); },
         "error: expected greek @0"},
        {"escaped literals",
         [] {
             return run<P>(Rule::escapes,
                           "\"\\\t\xF0\x9F\x98\x80"
                           "A~");
         },
         "[escapes(0, 9)]"},
    });
}

TEST(Generated, EscapedRuleNames) {
    using gen::escaping::Rule;
    EXPECT_EQ(run<gen::escaping::Escaping>(Rule::NULL_, "cr"),
              "[NULL(0, 2, [class(0, 2, [char(0, 1), Rule(1, 2)]), EOI(2, 2)])]");
    EXPECT_EQ(gen::escaping::rule_name(Rule::class_), "class");
}

TEST(Generated, ImplicitWhitespaceAndComments) {
    check({
        {"none", [] { return run<ws::none::WsNone>(ws::none::Rule::pair, "a b"); },
         "error: expected pair @0"},
        {"none, tight", [] { return run<ws::none::WsNone>(ws::none::Rule::pair, "ab"); },
         "[pair(0, 2)]"},
        {"whitespace", [] { return run<ws::only::WsOnly>(ws::only::Rule::pair, "a  b"); },
         "[pair(0, 4)]"},
        {"comment", [] { return run<ws::comment::CommentOnly>(ws::comment::Rule::pair, "a#x\nb"); },
         "[pair(0, 5)]"},
        {"both, comment pairs kept",
         [] { return run<ws::both::WsAndComment>(ws::both::Rule::pair, "a /*c*/\nb"); },
         "[pair(0, 9, [COMMENT(2, 7)])]"},
    });
}

TEST(Generated, GrammarFromTwoFilesAndInlineText) {
    using gen::parts::Rule;
    EXPECT_EQ(run<gen::parts::Parts>(Rule::c, "xyz"), "[c(0, 3, [a(0, 2, [b(1, 2)])])]");
    EXPECT_EQ(gen::parts::all_rules().size(), 3U);
    EXPECT_EQ(gen::parts::VORN_GRAMMAR_Parts.size(), 2U);  // the inline text is not a file
    EXPECT_EQ(gen::parts::VORN_GRAMMAR_Parts[1], "b = { \"y\" }\n");
}

// Each inline text reaches the generator as written: its semicolons split nothing, its bracket
// groups nothing, and `$<` is no generator expression.
TEST(Generated, InlineTextWithListSyntax) {
    using gen::inline_text::InlineText;
    using gen::inline_text::Rule;
    EXPECT_EQ(run<InlineText>(Rule::list, ";[$<\\;;;[$<\\;"),
              "[list(0, 13, [marks(0, 6), marks(7, 13), EOI(13, 13)])]");
}

}  // namespace
