// The differential test over the grammar family of family_fuzzer (written by write_family,
// generated in the plain and in the fast forms): each member through the interpreter and both
// parsers, on seeds that the fuzz targets' sentence writer writes from every rule, and their
// mutations.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "Family0Fast.hpp"
#include "Family0Plain.hpp"
#include "Family1Fast.hpp"
#include "Family1Plain.hpp"
#include "Family2Fast.hpp"
#include "Family2Plain.hpp"
#include "Family3Fast.hpp"
#include "Family3Plain.hpp"
#include "Family4Fast.hpp"
#include "Family4Plain.hpp"
#include "Family5Fast.hpp"
#include "Family5Plain.hpp"
#include "Family6Fast.hpp"
#include "Family6Plain.hpp"
#include "Family7Fast.hpp"
#include "Family7Plain.hpp"
#include "byte_source.hpp"
#include "differential_harness.hpp"
#include "meta/front_end.hpp"
#include "sentence.hpp"

namespace {

using namespace differential_test;

// One member: its grammar text and its parsers.
struct Member {
    std::string text;
    std::vector<Parser> parsers;
};

Member member(std::size_t index) {
    switch (index) {
        case 0:
            return {joined(DIFF_GRAMMAR_TEXT(family0, Family0)), DIFF_BOTH_FORMS(family0, Family0)};
        case 1:
            return {joined(DIFF_GRAMMAR_TEXT(family1, Family1)), DIFF_BOTH_FORMS(family1, Family1)};
        case 2:
            return {joined(DIFF_GRAMMAR_TEXT(family2, Family2)), DIFF_BOTH_FORMS(family2, Family2)};
        case 3:
            return {joined(DIFF_GRAMMAR_TEXT(family3, Family3)), DIFF_BOTH_FORMS(family3, Family3)};
        case 4:
            return {joined(DIFF_GRAMMAR_TEXT(family4, Family4)), DIFF_BOTH_FORMS(family4, Family4)};
        case 5:
            return {joined(DIFF_GRAMMAR_TEXT(family5, Family5)), DIFF_BOTH_FORMS(family5, Family5)};
        case 6:
            return {joined(DIFF_GRAMMAR_TEXT(family6, Family6)), DIFF_BOTH_FORMS(family6, Family6)};
        default:
            return {joined(DIFF_GRAMMAR_TEXT(family7, Family7)), DIFF_BOTH_FORMS(family7, Family7)};
    }
}

// How many sentences of each rule seed a member's inputs.
constexpr std::uint64_t sentences_per_rule = 12;

class DifferentialFamily : public testing::TestWithParam<std::size_t> {};

TEST_P(DifferentialFamily, AgreesWithTheInterpreter) {
    const Member m = member(GetParam());
    Grammar g;
    g.name = "family" + std::to_string(GetParam());
    g.text = m.text;
    const vorn_meta::FrontEndResult checked = vorn_meta::check_grammar(m.text);
    ASSERT_FALSE(checked.rules.empty());
    g.main_rule = checked.rules.front().name;
    // Sentences of every rule, each from bytes of its own; the pieces are the characters they
    // hold.
    std::set<std::string> pieces = {" "};
    for (const auto& rule : checked.rules) {
        for (std::uint64_t k = 0; k < sentences_per_rule; ++k) {
            vorn_fuzz::SeededBytes source(seed_of(rule.name) + k);
            std::string sentence = vorn_fuzz::write_sentence(checked.rules, rule.name, source);
            for (std::size_t i = 0; i < sentence.size();) {
                std::size_t end = i + 1;  // past the UTF-8 continuation bytes
                while (end < sentence.size() &&
                       (static_cast<unsigned char>(sentence[end]) & 0xC0U) == 0x80U) {
                    ++end;
                }
                pieces.insert(sentence.substr(i, end - i));
                i = end;
            }
            g.seeds.push_back(std::move(sentence));
        }
    }
    g.pieces.assign(pieces.begin(), pieces.end());
    g.inputs = 2000;
    g.all_rules_every = 2;
    g.all_truncations_up_to = 24;
    g.truncations = 8;
    g.invalid_utf8_every = 8;
    run_differential(g, m.parsers);
}

INSTANTIATE_TEST_SUITE_P(Members, DifferentialFamily, testing::Range<std::size_t>(0, 8));

}  // namespace
