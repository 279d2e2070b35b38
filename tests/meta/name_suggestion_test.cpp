// Which defined name an undefined one is taken to mean.

#include "meta/name_suggestion.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>
#include <vector>

namespace {

using vorn_meta::closest_name;
using vorn_meta::edit_distance;

// The bound of 10 lies above every distance in the table, so the exact value comes back. Swapping
// neighbours counts once: "itme" is 1 from "item", where single-letter edits alone would need 2. A
// swapped pair is not edited again, so "ca" to "abc" is 3 and not 2.
TEST(NameSuggestion, EditDistanceCountsSwapsAsOneEdit) {
    struct Row {
        std::string_view a;
        std::string_view b;
        std::size_t distance;
    };
    const Row rows[] = {
        {"item", "item", 0},  {"itme", "item", 1},      {"tiem", "item", 1}, {"iem", "item", 1},
        {"items", "item", 1}, {"itam", "item", 1},      {"", "abc", 3},      {"abc", "", 3},
        {"ca", "abc", 3},     {"kitten", "sitting", 3},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(edit_distance(row.a, row.b, 10), row.distance) << row.a << " " << row.b;
        // The distance has to be the same in both directions.
        EXPECT_EQ(edit_distance(row.b, row.a, 10), row.distance) << row.b << " " << row.a;
    }
    // Past the bound it only says so.
    EXPECT_GT(edit_distance("kitten", "sitting", 2), 2u);
    // The lengths alone differ by 5, which is already past the bound of 2.
    EXPECT_GT(edit_distance("a", "abcdef", 2), 2u);
}

TEST(NameSuggestion, SuggestsOnlyWhatIsCloseForItsLength) {
    // The order matters: "itemx" is one edit from both "item" and "items", and the one listed
    // first is suggested.
    const std::vector<std::string_view> names = {
        "item", "items", "value", "string", "ab", "WHITESPACE", "ASCII_DIGIT", "ASCII_ALPHA"};
    struct Row {
        const char* why;
        std::string_view name;
        std::optional<std::string_view> meant;
    };
    // Closeness depends on length: two edits are accepted for "strng_" and three refused for
    // "sxrxnx", while "ac" is refused at one edit from "ab". A difference in case alone is
    // accepted even for "AB".
    const Row rows[] = {
        {"a swap", "itme", "item"},
        {"the nearer of two wins", "itemz", "item"},
        {"a tie goes to the name listed first", "itemx", "item"},
        {"case alone", "ascii_digit", "ASCII_DIGIT"},
        {"case and a missing letter", "whitspace", "WHITESPACE"},
        {"two edits in six letters", "strng_", "string"},
        {"three edits in six letters is too far", "sxrxnx", std::nullopt},
        {"a short name gets nothing one edit away", "ac", std::nullopt},
        {"but a short name differing in case does", "AB", "ab"},
        {"nothing close", "number", std::nullopt},
        {"a name is not its own suggestion", "value", std::nullopt},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(closest_name(row.name, names), row.meant) << row.why;
    }
}

}  // namespace
