// The meta parser that `vorn generate` makes of src/meta/parser/vorn.vorn must behave exactly
// like the one written by hand: the same pairs for every text it accepts, the same rendered
// error for every text it rejects, from every start rule.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "VornParser.hpp"
#include "meta/parser/grammar.hpp"

namespace {

namespace hand = vorn_meta::parser::grammar;
namespace fs = std::filesystem;

// A template because the two parsers return unrelated result types. The "error:" prefix keeps a
// rejection from comparing equal to the pairs of an accepted text.
template <class Result>
std::string outcome(const Result& result) {
    return result ? result->to_alternate_string() : "error:\n" + result.error().format();
}

// The two Rule enumerations are separate types, so the value goes through int. This is right only
// while both number their rules alike, which RuleEnumerationsMatch checks; if that test fails, the
// other results here mean little.
std::string generated_outcome(hand::Rule rule, std::string_view text) {
    const auto generated_rule = static_cast<generated_meta::Rule>(static_cast<int>(rule));
    return outcome(generated_meta::VornParser::parse(generated_rule, text));
}

std::string hand_outcome(hand::Rule rule, std::string_view text) {
    return outcome(hand::VornParser::parse(rule, text));
}

// Every grammar file in the repository, plus texts aimed at the corners of the language.
std::vector<std::string> corpus() {
    // Malformed texts belong here as much as valid ones, since rendered errors are compared too.
    // Some sit close to a boundary, such as PUSHX, a rule name that begins like the keyword PUSH,
    // or a lone carriage return at the end.
    std::vector<std::string> texts = {
        "",
        "  // only a comment\n",
        "a = {}",
        "a = { | \"x\" | 'a'..'z' }",
        "a = _{ #tag = !b? ~ &c* ~ d+ ~ e{3} ~ f{2,} ~ g{,4} ~ h{1, 5} }",
        "a = @{ PUSH(\"x\") ~ PEEK[..] ~ PEEK[-1..2] ~ POP ~ PUSH_LITERAL(\"y\") }",
        "a = ${ ^\"SELECT\" ~ \"\\u{1F600}\\x41\\n\\\"\" ~ '\\'' }",
        "//! doc\n/// rule doc\na = !{ \"x\" } /// trailing\n",
        "/* nested /* comment */ */ a = { \"\\q\" }",
        "PUSHX = { \"a\" }",
        "a = { \"x\" }\r",
        "a = { b }\r\nb = { \"\\u{1234567}\" }",
    };
    // VORN_SOURCE_DIR has to be defined at compile time as the root of the source tree.
    const fs::path root = VORN_SOURCE_DIR;
    for (const fs::path& directory :
         {root / "tests" / "grammars", root / "src" / "meta" / "parser"}) {
        // This constructor throws when the directory does not exist, so a wrong root fails the
        // test instead of quietly shrinking the corpus. It does not descend into subdirectories.
        for (const auto& entry : fs::directory_iterator(directory)) {
            if (entry.is_regular_file() && entry.path().extension() == ".vorn") {
                // Binary mode keeps carriage returns as they are on every platform, so both
                // parsers see the file's real bytes and offsets.
                std::ifstream file(entry.path(), std::ios::binary);
                texts.emplace_back(std::istreambuf_iterator<char>(file),
                                   std::istreambuf_iterator<char>());
            }
        }
    }
    return texts;
}

// Truncations and single-byte deletions of `text`, so that most of the errors get exercised.
std::vector<std::string> mutations(const std::string& text) {
    std::vector<std::string> out;
    // Limits the work on long texts. Up to 400 bytes every position is cut; a text of 1000 bytes
    // gets a step of 5 and so 200 positions, each giving two inputs.
    const std::size_t step = text.size() > 400 ? text.size() / 200 : 1;
    for (std::size_t cut = 0; cut < text.size(); cut += step) {
        out.push_back(text.substr(0, cut));
        out.push_back(text.substr(0, cut) + text.substr(cut + 1));
    }
    return out;
}

TEST(MetaEquivalence, RuleEnumerationsMatch) {
    for (const hand::Rule rule : hand::all_rules()) {
        // The same conversion as in generated_outcome: equal names at equal numbers are what make
        // that cast valid.
        const auto generated = static_cast<generated_meta::Rule>(static_cast<int>(rule));
        EXPECT_EQ(hand::rule_name(rule), generated_meta::rule_name(generated));
    }
}

TEST(MetaEquivalence, SamePairsAndErrorsOnTheCorpus) {
    std::size_t compared = 0;
    for (const std::string& text : corpus()) {
        for (const std::string& input : mutations(text)) {
            // ASSERT stops at the first difference, since one divergence could otherwise repeat
            // over thousands of similar inputs.
            ASSERT_EQ(hand_outcome(hand::Rule::grammar_rules, input),
                      generated_outcome(hand::Rule::grammar_rules, input))
                << input;
            ++compared;
        }
    }
    // Guards against passing with too little compared. The texts written out in corpus() yield 748
    // inputs, so the grammar files must have contributed as well.
    EXPECT_GT(compared, 1000U);
}

TEST(MetaEquivalence, EveryStartRule) {
    // Fragments rather than whole grammars, so that the smaller rules get something they can
    // match. Each rule is also run on the fragments meant for others, which compares its errors.
    const char* inputs[] = {"a",         "_",         "\"x\"", "'a'..'b'", "{3,}",
                            "PEEK[1..]", "//! d\n",   "/// d", "#t",       "-07",
                            "\\u{41}",   "x = { y }", "  ",    "/* c */"};
    for (const hand::Rule rule : hand::all_rules()) {
        for (const char* input : inputs) {
            EXPECT_EQ(hand_outcome(rule, input), generated_outcome(rule, input))
                << hand::rule_name(rule) << " on " << input;
        }
    }
}

}  // namespace
