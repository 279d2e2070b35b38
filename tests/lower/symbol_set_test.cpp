// Sets of next symbols: the end is a member like any byte and stays apart from 0xff, the
// complement keeps to the 257 symbols, and the printed form names ranges.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "lower/symbol_set.hpp"

namespace {

using vorn_lower::end_symbol;
using vorn_lower::SymbolSet;

std::string printed(const SymbolSet& set) {
    std::ostringstream out;
    out << set;
    return out.str();
}

// The edge values include 63 and 64, on either side of a multiple of 64, where a set kept in
// 64-bit words would change words.
TEST(SymbolSet, MembersAtTheEdges) {
    SymbolSet set;
    set.insert(0);
    set.insert(63);
    set.insert(64);
    set.insert(255);
    set.insert(end_symbol);
    set.insert(-1);   // ignored
    set.insert(257);  // ignored
    std::vector<int> members;
    set.for_each([&members](int symbol) { members.push_back(symbol); });
    // Comparing whole vectors also pins the order: `for_each` visits members ascending, with the
    // end last.
    EXPECT_EQ(members, (std::vector<int>{0, 63, 64, 255, end_symbol}));
    EXPECT_FALSE(set.contains(257));
    // Five inserts count, so 252 symbols remain; had -1 or 257 been stored, the size would differ.
    EXPECT_EQ(set.complement().size(), 257 - 5);
    EXPECT_TRUE((set & set.complement()).none());
    EXPECT_TRUE((set | set.complement()).all());
    EXPECT_EQ(set.complement().complement(), set);
    EXPECT_EQ(SymbolSet::all_bytes().complement(), SymbolSet::of(end_symbol));
}

TEST(SymbolSet, ConstantExpressions) {
    // The lambda runs during compilation, so a set operation that stops being `constexpr` breaks
    // the build instead of failing a run.
    constexpr SymbolSet digits = [] {
        SymbolSet set;
        set.insert_range('0', '9');
        return set;
    }();
    static_assert(digits.size() == 10);
    static_assert(digits.contains('5') && !digits.contains('a'));
    static_assert(is_subset(digits, SymbolSet::all_bytes()));
    static_assert(SymbolSet::all_symbols().all() && SymbolSet().none());
}

TEST(SymbolSet, PrintsRanges) {
    SymbolSet set;
    set.insert_range('a', 'c');
    set.insert(' ');
    set.insert_range(0xF0, 0xFF);
    set.insert(end_symbol);
    // Output follows symbol order, not insertion order: the space goes in after 'a'-'c' yet prints
    // first, in hexadecimal. The end does not merge into the range that stops at 0xff.
    EXPECT_EQ(printed(set), "{0x20, 'a'-'c', 0xf0-0xff, end}");
    EXPECT_EQ(printed(SymbolSet()), "{}");
}

}  // namespace
