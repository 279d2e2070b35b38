/*
 * Checks the generator that turns a stream of bytes into grammar text: equal bytes give equal
 * text, most results pass check_grammar, and an empty source gives the smallest grammar. Seeds
 * stand for whole streams, while InputBytes shows what happens when the bytes run out. The
 * coverage test searches the joined text of many seeds with regular expressions, so it depends on
 * the spacing the generator writes as well as on its choices.
 */
#include "random_grammar.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <string>
#include <string_view>

#include "base/failure.hpp"
#include "byte_source.hpp"
#include "meta/front_end.hpp"

namespace {

using vorn_fuzz::random_grammar;
using vorn_fuzz::SeededBytes;

std::string grammar_of_seed(std::uint64_t seed) {
    // A new source for each call makes the text depend on the seed alone, which the comparison of
    // two calls with seed 7 relies on.
    SeededBytes bytes(seed);
    return random_grammar(bytes);
}

// Only a Failure counts as a rejection; another exception would escape and fail the test.
bool accepted(const std::string& text) {
    try {
        static_cast<void>(vorn_meta::check_grammar(text));
        return true;
    } catch (const vorn_base::Failure&) {
        return false;
    }
}

TEST(RandomGrammar, MostSeedsGivePassingGrammars) {
    int passing = 0;
    for (std::uint64_t seed = 0; seed < 10; ++seed) {
        passing += accepted(grammar_of_seed(seed)) ? 1 : 0;
    }
    // The generator may write grammars that the checks reject, so up to four of the ten seeds can
    // fail.
    EXPECT_GE(passing, 6);
}

TEST(RandomGrammar, NoBytesGiveTheSimplestGrammar) {
    vorn_fuzz::InputBytes none("");
    const std::string text = random_grammar(none);
    EXPECT_EQ(text, "r0 = { \"a\" }\n");
    EXPECT_TRUE(accepted(text));
    // A few bytes give a grammar too, made of what they decide and the simplest rest.
    vorn_fuzz::InputBytes few("\x03\xFF");
    // After its two bytes the source gives the first option for each choice, so the grammar still
    // gets finished.
    EXPECT_TRUE(accepted(random_grammar(few)));
}

TEST(RandomGrammar, TheSameBytesGiveTheSameText) {
    EXPECT_EQ(grammar_of_seed(7), grammar_of_seed(7));
    EXPECT_NE(grammar_of_seed(7), grammar_of_seed(8));
}

TEST(RandomGrammar, EveryConstructAppears) {
    // The rule lines of the first grammars, and the WHITESPACE and COMMENT lines apart, so that
    // the operators in the fixed bodies of those two count for nothing.
    std::string rules;
    std::string skips;
    for (std::uint64_t seed = 0; seed < 300; ++seed) {
        const std::string text = grammar_of_seed(seed);
        std::size_t start = 0;
        while (start < text.size()) {
            // Expects each text to end with a line break: end is then the last index and start
            // moves to size(). Without one, npos + 1 would wrap to 0 and the loop would not end.
            const std::size_t end = text.find('\n', start);
            const std::string line = text.substr(start, end - start);
            (line.rfind("WHITESPACE", 0) == 0 || line.rfind("COMMENT", 0) == 0 ? skips : rules) +=
                line + '\n';
            start = end + 1;
        }
    }
    struct Construct {
        const char* name;
        const char* pattern;
    };
    // Many patterns include neighbouring characters to tell similar constructs apart. An
    // exclamation mark before a brace is a non-atomic rule, not a predicate, and PEEK before a
    // bracket or an underscore is a slice or PEEK_ALL. A change in the generator's spacing can
    // therefore break a pattern although the construct still appears.
    const Construct constructs[] = {
        {"normal rule", R"(= \{ )"},
        {"silent rule", R"(= _\{)"},
        {"atomic rule", R"(= @\{)"},
        {"compound-atomic rule", R"(= \$\{)"},
        {"non-atomic rule", R"(= !\{)"},
        {"two-byte character", "\xC3\xA9"},
        {"four-byte character", "\xF0\x9F\x98\x80"},
        {"escape", R"(\\u\{|\\x)"},
        {"empty literal", R"re([ (]""[ ){?*+])re"},
        {"case-insensitive literal", R"(\^")"},
        {"range", R"('\.\.')"},
        {"call of a later rule", R"([ (~|]r[1-9][0-9]*(?! =))"},
        {"recursion after a literal", R"re(\("[^"]+" ~ r0)re"},
        {"ANY", R"(\bANY\b)"},
        {"SOI", R"(\bSOI\b)"},
        {"EOI", R"(\bEOI\b)"},
        {"ASCII_DIGIT", R"(\bASCII_DIGIT\b)"},
        {"NEWLINE", R"(\bNEWLINE\b)"},
        {"Unicode property", R"(\bXID_START\b)"},
        {"PUSH", R"(PUSH\()"},
        {"POP", R"(\bPOP\b)"},
        {"PEEK", R"(\bPEEK(?![\[_]))"},
        {"PEEK_ALL", R"(\bPEEK_ALL\b)"},
        {"POP_ALL", R"(\bPOP_ALL\b)"},
        {"DROP", R"(\bDROP\b)"},
        {"slice", R"(PEEK\[-?[0-9]?\.\.-?[0-9]?\])"},
        {"positive predicate", R"([ (~|]&)"},
        {"negative predicate", R"([ (~|]![^{])"},
        {"optional", R"re([)"'A-Z\]]\?)re"},
        {"repetition", R"re([)"'A-Z\]]\*)re"},
        {"repetition once or more", R"re([)"'A-Z\]]\+)re"},
        {"exact count", R"(\{[0-9]\})"},
        {"minimum count", R"(\{[0-9],\})"},
        {"maximum count", R"(\{,[0-9]\})"},
        {"count range", R"(\{[0-9], ?[0-9]\})"},
        {"choice", R"( \| )"},
        {"leading choice operator", R"([{(] ?\| )"},
        {"sequence", R"( ~ )"},
        {"group", R"((\{|~|\|) \()"},
        {"tag", R"(#t = )"},
        {"grammar doc", R"(//! )"},
        {"rule doc", R"(/// )"},
        {"block comment", R"(/\*)"},
    };
    for (const Construct& construct : constructs) {
        EXPECT_TRUE(std::regex_search(rules, std::regex(construct.pattern))) << construct.name;
    }
    // The two special rules were kept out of the searched text, so their presence is checked here.
    EXPECT_NE(skips.find("WHITESPACE ="), std::string::npos);
    EXPECT_NE(skips.find("COMMENT ="), std::string::npos);
}

}  // namespace
