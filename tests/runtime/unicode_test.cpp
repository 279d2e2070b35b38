/*
 * Checks the Unicode property predicates and the tables that name them, without an outside
 * reference. The names and the predicates are two arrays sharing one index, with binary properties
 * first, then categories, then scripts. The helpers use that index both ways, from a predicate to
 * its name and from a character to the names of its properties. The tests first fix the layout of
 * the names, then compare chosen characters with known answers, and then cover surrogates, values
 * past the last code point and use with `Position`.
 */
#include "vorn/unicode.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <set>
#include <string>
#include <string_view>

#include "vorn/position.hpp"

namespace {

namespace u = vorn::unicode;
using Predicate = bool (*)(char32_t) noexcept;

// Entry i here names entry i of `predicates`; the helpers below rely on that pairing.
const auto& names = u::unicode_property_names();
const auto& predicates = vorn::detail::unicode_tables::predicates;

/// The name of `predicate`, found through the predicate table.
std::string name_of(Predicate predicate) {
    // Searches by function address and returns the first match.
    for (std::size_t i = 0; i < predicates.size(); ++i) {
        if (predicates[i] == predicate) {
            return std::string(names[i]);
        }
    }
    // A readable text instead of a failure, as the result also goes into the messages of other
    // assertions.
    return "(not in the predicate table)";
}

/// The names of every property that `c` has.
std::set<std::string_view> properties_of(char32_t c) {
    // A set, so comparisons with an expected group of names do not depend on table order.
    std::set<std::string_view> out;
    for (std::size_t i = 0; i < predicates.size(); ++i) {
        if (predicates[i](c)) {
            out.insert(names[i]);
        }
    }
    return out;
}

/// Expects `table` to be the names from `offset` on in `unicode_property_names()`.
template <std::size_t N>
void expect_names_at(const std::array<std::string_view, N>& table, std::size_t offset) {
    // Does not check that `offset + N` fits into `names`; the caller has to establish the total
    // size first.
    for (std::size_t k = 0; k < N; ++k) {
        EXPECT_EQ(names[offset + k], table[k]) << "at " << offset + k;
    }
}

TEST(UnicodeNames, TableSizesAndOrder) {
    EXPECT_EQ(u::BINARY_PROPERTY_NAMES.size(), 58U);
    EXPECT_EQ(u::CATEGORY_PROPERTY_NAMES.size(), 38U);
    EXPECT_EQ(u::SCRIPT_PROPERTY_NAMES.size(), 163U);
    // An ASSERT, since the lines below index up to 258. The total is 58 + 38 + 163 = 259, which
    // puts the categories at 58 and the scripts at 58 + 38 = 96.
    ASSERT_EQ(names.size(), 259U);
    EXPECT_EQ(names[0], "ALPHABETIC");
    EXPECT_EQ(names[58], "CASED_LETTER");
    EXPECT_EQ(names[96], "ADLAM");
    EXPECT_EQ(names[258], "ZANABAZAR_SQUARE");

    expect_names_at(u::BINARY_PROPERTY_NAMES, 0);
    expect_names_at(u::CATEGORY_PROPERTY_NAMES, 58);
    expect_names_at(u::SCRIPT_PROPERTY_NAMES, 96);
}

TEST(UnicodeNames, NoNameInTwoTables) {
    // A repeated name would collapse in the set and make it smaller than the list.
    const std::set<std::string_view> distinct(names.begin(), names.end());
    EXPECT_EQ(distinct.size(), names.size());
}

TEST(UnicodePredicates, TableFollowsNames) {
    // One predicate from each of the three groups, the last being the final entry of all. If the
    // predicate table were shifted against the names, a neighbour's name would come back.
    EXPECT_EQ(name_of(&u::ALPHABETIC), "ALPHABETIC");
    EXPECT_EQ(name_of(&u::UPPERCASE_LETTER), "UPPERCASE_LETTER");
    EXPECT_EQ(name_of(&u::ZANABAZAR_SQUARE), "ZANABAZAR_SQUARE");
}

TEST(UnicodePredicates, KnownCharacters) {
    struct Row {
        Predicate predicate;
        char32_t c;
        bool expected;
    };
    // Many rows come in pairs around a boundary, such as U+1F1E5 and U+1F1E6 for the start of the
    // regional indicators, so that a range off by one fails. Others separate related properties:
    // U+24B6 is `UPPERCASE` but not `UPPERCASE_LETTER`, because its general category is a symbol.
    const Row rows[] = {
        // Identifiers: XID_START drops U+309B, which ID_START keeps; U+2E2F is Lm but
        // Pattern_Syntax.
        {&u::XID_START, U'a', true},
        {&u::XID_START, U'_', false},
        {&u::XID_START, U'\u00AA', true},
        {&u::XID_START, U'\u2E2F', false},
        {&u::XID_START, U'\u309B', false},
        {&u::ID_START, U'\u309B', true},
        {&u::XID_CONTINUE, U'_', true},
        {&u::XID_CONTINUE, U'\u00B7', true},
        {&u::XID_CONTINUE, U'-', false},
        {&u::WHITE_SPACE, U'\t', true},
        {&u::WHITE_SPACE, U'\u0085', true},
        {&u::WHITE_SPACE, U'\u180E', false},
        {&u::WHITE_SPACE, U'\u200B', false},
        {&u::WHITE_SPACE, U'\u3000', true},
        {&u::PATTERN_WHITE_SPACE, U'\u200E', true},
        {&u::PATTERN_WHITE_SPACE, U'\u00A0', false},
        {&u::HEX_DIGIT, U'f', true},
        {&u::HEX_DIGIT, U'g', false},
        {&u::HEX_DIGIT, U'\uFF21', true},
        // Contributory properties, and the ones they feed.
        {&u::OTHER_ALPHABETIC, U'\u24B6', true},
        {&u::UPPERCASE, U'\u24B6', true},
        {&u::UPPERCASE_LETTER, U'\u24B6', false},
        // Emoji.
        {&u::EMOJI, U'#', true},
        {&u::EMOJI_PRESENTATION, U'#', false},
        {&u::EMOJI_PRESENTATION, U'\U0001F600', true},
        {&u::EXTENDED_PICTOGRAPHIC, U'\u00A9', true},
        {&u::EMOJI_MODIFIER, U'\U0001F3FB', true},
        {&u::REGIONAL_INDICATOR, U'\U0001F1E5', false},
        {&u::REGIONAL_INDICATOR, U'\U0001F1E6', true},
        {&u::REGIONAL_INDICATOR, U'\U0001F1FF', true},
        {&u::REGIONAL_INDICATOR, U'\U0001F200', false},
        // Range ends of noncharacters, ignorables and variation selectors.
        {&u::NONCHARACTER_CODE_POINT, U'\uFDCF', false},
        {&u::NONCHARACTER_CODE_POINT, U'\uFDD0', true},
        {&u::NONCHARACTER_CODE_POINT, U'\uFDEF', true},
        {&u::NONCHARACTER_CODE_POINT, U'\uFDF0', false},
        {&u::NONCHARACTER_CODE_POINT, U'\U0001FFFF', true},
        {&u::NONCHARACTER_CODE_POINT, U'\U0010FFFF', true},
        {&u::DEFAULT_IGNORABLE_CODE_POINT, U'\u00AD', true},
        {&u::DEFAULT_IGNORABLE_CODE_POINT, U'\U000E0FFF', true},
        {&u::VARIATION_SELECTOR, U'\U000E01EF', true},
        {&u::VARIATION_SELECTOR, U'\U000E01F0', false},
        // Categories, single and grouped.
        {&u::TITLECASE_LETTER, U'\u01C5', true},
        {&u::UPPERCASE_LETTER, U'\u01C5', false},
        {&u::CASED_LETTER, U'\u01C5', true},
        {&u::CASED_LETTER, U'\u02B0', false},
        {&u::LETTER, U'\u02B0', true},
        {&u::LETTER, U'1', false},
        {&u::DECIMAL_NUMBER, U'\u0663', true},
        {&u::DECIMAL_NUMBER, U'\u00B2', false},
        {&u::NUMBER, U'\u00B2', true},
        {&u::UNASSIGNED, U'\u0377', false},
        {&u::UNASSIGNED, U'\u0378', true},
        {&u::UNASSIGNED, U'\U0010FFFF', true},
        {&u::OTHER, U'\u0378', true},
        {&u::OTHER, U'A', false},
        {&u::PRIVATE_USE, U'\uE000', true},
        {&u::PRIVATE_USE, U'\uF8FF', true},
        {&u::PRIVATE_USE, U'\uF900', false},
        {&u::PRIVATE_USE, U'\U00100000', true},
        {&u::PRIVATE_USE, U'\U0010FFFD', true},
        {&u::PRIVATE_USE, U'\U0010FFFE', false},
        // Scripts, including the ranges and scripts that are new in Unicode 15.0.
        {&u::HAN, U'\u3005', true},
        {&u::HAN, U'\u3001', false},
        {&u::COMMON, U'\u3001', true},
        {&u::COMMON, U'\u0378', false},
        {&u::INHERITED, U'\u0300', true},
        {&u::GREEK, U'\u03B1', true},
        {&u::GREEK, U'\u0374', false},
        {&u::HAN, U'\U00031350', true},
        {&u::HAN, U'\U000323AF', true},
        {&u::HAN, U'\U000323B0', false},
        {&u::KAWI, U'\U00011F00', true},
        {&u::NAG_MUNDARI, U'\U0001E4D0', true},
    };
    for (const Row& row : rows) {
        // The predicate's name and the code point in hex identify the failing row, as the rows
        // carry no label.
        EXPECT_EQ(row.predicate(row.c), row.expected)
            << name_of(row.predicate) << " of U+" << std::hex << static_cast<unsigned>(row.c);
    }
}

TEST(UnicodePredicates, SurrogatesAreOnlyOtherAndSurrogate) {
    const std::set<std::string_view> expected = {"OTHER", "SURROGATE"};
    // Both ends of the high and low surrogate ranges, plus the code points just outside, 0xD7FF
    // and 0xE000.
    for (const char32_t c : {0xD7FFU, 0xD800U, 0xDBFFU, 0xDC00U, 0xDFFFU, 0xE000U}) {
        const bool surrogate = c >= 0xD800 && c <= 0xDFFF;
        // Compares two bools, so one line serves both cases: surrogates must have exactly the two
        // properties, and the neighbours must have some other set.
        EXPECT_EQ(properties_of(c) == expected, surrogate) << std::hex << c;
    }
}

TEST(UnicodePredicates, NothingPastTheLastCodePoint) {
    // Starts at the first value past U+10FFFF. These must not even be `UNASSIGNED` or `OTHER`,
    // although U+10FFFF itself is unassigned, and the predicates have to give an answer for values
    // far outside the code space too.
    for (const char32_t c : {0x110000U, 0x1FFFFFU, 0x7FFFFFFFU, 0xFFFFFFFFU}) {
        EXPECT_TRUE(properties_of(c).empty()) << std::hex << c;
    }
}

TEST(UnicodePredicates, WorkWithMatchCharBy) {
    vorn::Position position = vorn::Position::from_start("\xCE\xA9x");  // Ωx
    EXPECT_TRUE(position.match_char_by(u::GREEK));
    EXPECT_EQ(position.pos(), 2U);
    // The failed match must not move the position: the x at offset 2 is still there for the next
    // call, which advances to 3.
    EXPECT_FALSE(position.match_char_by(u::GREEK));
    EXPECT_TRUE(position.match_char_by(&u::LATIN));
    EXPECT_EQ(position.pos(), 3U);
}

}  // namespace
