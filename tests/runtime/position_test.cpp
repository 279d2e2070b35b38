/*
 * Pins down the behaviour of Position, a byte offset into a text that moves by whole UTF-8
 * characters. Tests make positions with new_, which refuses bad offsets, with new_internal, which
 * takes the offset as given, or at the start of the input. They then read line information, or
 * move the cursor and compare both the returned bool and pos(), since a failed match or skip must
 * leave the offset alone. skip_until differs: on failure it moves to the end. Its last test
 * compares it with skip_until_basic.
 */
#include "vorn/position.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vorn/internal_error.hpp"
#include "vorn/span.hpp"

namespace {

using vorn::Position;
using LineCol = std::pair<std::size_t, std::size_t>;

TEST(Position, CheckedConstructionRejectsOutOfBoundsAndMidCharacter) {
    const std::string_view input = "a\xC3\xA9";  // "aé", 3 bytes
    EXPECT_TRUE(Position::new_(input, 0));
    EXPECT_TRUE(Position::new_(input, 1));
    EXPECT_FALSE(Position::new_(input, 2));  // inside é
    EXPECT_TRUE(Position::new_(input, 3));   // the end
    EXPECT_FALSE(Position::new_(input, 4));
}

// Lines and columns count from 1, and columns count characters, not bytes: offset 2 in "\xC3\xA9x"
// is column 2.
TEST(Position, LineCol) {
    struct Row {
        const char* name;
        std::string_view input;
        std::size_t pos;
        LineCol expected;
    };
    // A CR LF pair breaks the line once its LF lies before the position. In "a\r\nb", offset 3 is
    // therefore {2, 1}, while at offset 2 the CR still counts as a character and gives {1, 3}.
    const Row rows[] = {
        {"start", "abc", 0, {1, 1}},
        {"after newline", "ab\n", 3, {2, 1}},
        {"crlf is one break", "a\r\nb", 3, {2, 1}},
        {"lone cr is a character", "a\rb", 2, {1, 3}},
        {"between cr and lf", "a\r\nb", 2, {1, 3}},
        {"two-byte character is one column", "\xC3\xA9x", 2, {1, 2}},
        {"tab is one column", "\tx", 1, {1, 2}},
        {"third line", "a\nb\ncd", 5, {3, 2}},
        {"empty input", "", 0, {1, 1}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Position::new_internal(row.input, row.pos).line_col(), row.expected) << row.name;
    }
}

TEST(Position, LineOf) {
    struct Row {
        std::string_view input;
        std::size_t pos;
        std::string_view expected;
    };
    // The returned line keeps its terminator, LF or CR LF. An offset just after the final newline
    // belongs to a new, empty line, so "ab\n" at 3 gives "" and not "ab\n".
    const Row rows[] = {
        {"ab\ncd", 3, "cd"},   {"ab\ncd", 1, "ab\n"},
        {"ab\ncd", 2, "ab\n"},  // on the line break itself
        {"ab\n", 3, ""},       {"a\r\nb", 1, "a\r\n"},
        {"", 0, ""},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Position::new_internal(row.input, row.pos).line_of(), row.expected)
            << "input " << row.input << " at " << row.pos;
    }
}

TEST(Position, OutOfBoundsIsAContractViolation) {
    // Construction accepts 3 for a two-byte input; the error appears when the line is computed.
    // Offset 2, the end, would still be in bounds.
    const Position beyond = Position::new_internal("ab", 3);
    EXPECT_THROW(static_cast<void>(beyond.line_col()), vorn::InternalError);
    try {
        static_cast<void>(beyond.line_of());
        FAIL();
    } catch (const vorn::InternalError& e) {
        EXPECT_STREQ(e.what(), "position out of bounds");
    }
}

TEST(Position, SpanOfDifferentInputsIsAContractViolation) {
    // Equal contents in two separate buffers: the check must go by which input a position belongs
    // to, not by comparing text. With a single shared string the first span would be valid and the
    // test would reach FAIL().
    const std::string one = "abc";
    const std::string two = "abc";
    const Position a = Position::from_start(one);
    try {
        static_cast<void>(a.span(Position::from_start(two)));
        FAIL();
    } catch (const vorn::InternalError& e) {
        EXPECT_STREQ(e.what(), "span created from positions from different inputs");
    }
    const vorn::Span span = a.span(Position::new_internal(one, 2));
    EXPECT_EQ(span.as_str(), "ab");
}

TEST(Position, SkipAndSkipBackMoveByCharactersOrNotAtAll) {
    // Characters start at bytes 0, 1, 3 and 7, and the input is 8 bytes long. Skipping three from
    // the start lands on 7, and going back two from there passes 3 and lands on 1.
    const std::string_view input = "a\xC3\xA9\xF0\x9F\x98\x80z";  // a é 😀 z
    Position p = Position::from_start(input);
    EXPECT_TRUE(p.skip(0));
    EXPECT_TRUE(p.skip(3));
    EXPECT_EQ(p.pos(), 7U);
    EXPECT_FALSE(p.skip(2));  // one character left
    EXPECT_EQ(p.pos(), 7U);
    EXPECT_TRUE(p.skip_back(2));
    EXPECT_EQ(p.pos(), 1U);
    // One character precedes offset 1, so a request for two fails without taking the one step that
    // was possible.
    EXPECT_FALSE(p.skip_back(2));
    EXPECT_EQ(p.pos(), 1U);
    Position start = Position::from_start(input);
    EXPECT_FALSE(start.skip_back(1));
}

TEST(Position, MatchString) {
    Position p = Position::from_start("abc");
    EXPECT_TRUE(p.match_string(""));
    EXPECT_FALSE(p.match_string("abcd"));  // runs past the end
    EXPECT_EQ(p.pos(), 0U);
    EXPECT_TRUE(p.match_string("ab"));
    EXPECT_EQ(p.pos(), 2U);
    EXPECT_FALSE(p.match_string("x"));
    EXPECT_EQ(p.pos(), 2U);

    // Views without storage: an empty input, an empty literal (the sanitizers check that no
    // null pointer reaches memcmp).
    Position none = Position::from_start(std::string_view());
    EXPECT_TRUE(none.match_string(std::string_view()));
    EXPECT_TRUE(none.match_string(""));
    EXPECT_FALSE(none.match_string("a"));
    EXPECT_TRUE(p.match_string(std::string_view()));
}

TEST(Position, MatchInsensitiveFoldsAsciiOnly) {
    Position p = Position::from_start("SeLeCt \xC3\x89");  // "SeLeCt É"
    EXPECT_TRUE(p.match_insensitive("select "));
    // The second bytes, 0x89 and 0xA9, differ by 0x20, the same bit that separates ASCII cases.
    // Folding that bit without checking for an ASCII letter would make this match.
    EXPECT_FALSE(p.match_insensitive("\xC3\xA9"));  // é is not folded to É
    EXPECT_TRUE(p.match_insensitive("\xC3\x89"));
    EXPECT_TRUE(p.at_end());
}

TEST(Position, MatchRangeAndChar) {
    Position p = Position::from_start("z\xC3\xA9");
    // match_char tests the next character without consuming it, unlike match_range: the z is still
    // there for the next line, which moves past it.
    EXPECT_TRUE(p.match_char(U'z'));
    EXPECT_TRUE(p.match_range(U'a', U'z'));
    // The position is now at é, outside a to z. The failure leaves it there for the range U+00E0
    // to U+00FF, which holds é (U+00E9).
    EXPECT_FALSE(p.match_range(U'a', U'z'));
    EXPECT_TRUE(p.match_range(U'\u00E0', U'\u00FF'));
    EXPECT_TRUE(p.at_end());
    EXPECT_FALSE(p.match_range(U'\0', U'\U0010FFFF'));
    EXPECT_FALSE(p.match_char(U'z'));
}

TEST(Position, BytesThatAreNotUtf8AreNeverReadPastTheEnd) {
    // A lead byte announcing four bytes with only one present: every step stays inside.
    const std::string input = "\xF0";
    Position p = Position::from_start(input);
    EXPECT_FALSE(p.match_range(U'\0', U'\U0010FFFF'));
    // U'\xF0' is the code point U+00F0, encoded in UTF-8 as C3 B0, so a raw F0 byte is not that
    // character.
    EXPECT_FALSE(p.match_char(U'\xF0'));
    // Skipping treats the truncated sequence as a one-byte step, so malformed input can still be
    // crossed in both directions, even though no range matches it.
    EXPECT_TRUE(p.skip(1));
    EXPECT_TRUE(p.at_end());
    EXPECT_TRUE(p.skip_back(1));
    EXPECT_EQ(p.pos(), 0U);
    const std::string continuations = "\x80\x80\x80\x80\x80";
    Position q = Position::new_internal(continuations, 5);
    EXPECT_TRUE(q.skip_back(1));
    // Stepping back looks for a lead byte across at most four bytes, the longest UTF-8 sequence.
    // With none to be found it goes from 5 to 1 instead of running on to 0.
    EXPECT_EQ(q.pos(), 1U);
}

TEST(Position, SkipUntil) {
    struct Row {
        const char* name;
        std::string_view input;
        std::size_t from;
        std::vector<std::string_view> strings;
        bool found;
        std::size_t expected;
    };
    // On success the position is at the earliest match; otherwise it is at the end of the input.
    // In "aXab" the a at 0 is not followed by b, so the answer is 2. Empty strings depend on the
    // list length: alone, "" is found even at the end, but among several it is not, because there
    // the search tries no match at the end offset.
    const Row rows[] = {
        {"quote or backslash", "ab\"c\\", 0, {"\"", "\\"}, true, 2},
        {"no occurrence", "abcdef", 0, {"\"", "\\"}, false, 6},
        {"empty list", "abc", 1, {}, false, 3},
        {"earliest whatever the order", "..ab..z", 0, {"xy", "z", "ab"}, true, 2},
        {"first byte alone is not enough", "aXab", 0, {"ab", "zz"}, true, 2},
        {"one string", "hello world", 0, {"wor"}, true, 6},
        {"one string, partial match at end", "abcab", 1, {"abx"}, false, 5},
        {"one empty string at end", "ab", 2, {""}, true, 2},
        {"empty among several", "ab", 0, {"x", ""}, true, 0},
        {"empty among several at end", "ab", 2, {"x", ""}, false, 2},
        {"empty without storage among several", "ab", 0, {"x", std::string_view()}, true, 0},
        {"four strings", "----d-", 0, {"a", "b", "c", "d"}, true, 4},
        {"three strings", "0123456789abcdefghij?", 3, {"?", "x", "y"}, true, 20},
        {"multi-byte needle", "a\xC3\xA9\xC3\xA8", 0, {"\xC3\xA8", "q"}, true, 3},
        {"from current position", "ab ab", 1, {"ab"}, true, 3},
    };
    for (const Row& row : rows) {
        Position p = Position::new_internal(row.input, row.from);
        EXPECT_EQ(p.skip_until(row.strings.data(), row.strings.size()), row.found) << row.name;
        EXPECT_EQ(p.pos(), row.expected) << row.name;
    }
}

TEST(Position, SkipUntilFastFormsAgreeWithTheBasicForm) {
    // Long enough to run the vectorised loops, with matches at every alignment.
    std::string text;
    for (int i = 0; i < 300; ++i) {
        // 7 and 23 share no factor, so the letters cycle through a to w. In that order k is
        // followed by r and w by g, unless an é falls between, so "kq" and "wd" give first-byte
        // hits that must be rejected, while "zz" and "yy" have no candidates at all.
        text += static_cast<char>('a' + (i * 7) % 23);
        if (i % 37 == 0) {
            text += "\xC3\xA9";
        }
    }
    const std::vector<std::vector<std::string_view>> lists = {
        {"k"}, {"kq"}, {"\xC3\xA9"}, {"e", "w"}, {"wd", "v"}, {"zz", "yy", "s"}, {"q", "r", "t"},
    };
    for (const auto& list : lists) {
        for (std::size_t from = 0; from <= text.size(); ++from) {
            // Starting offsets inside é are left out, as a position belongs on a character
            // boundary. The end offset is kept, and the size check keeps it from being tested as a
            // byte.
            if (from < text.size() && vorn::detail::is_continuation(text[from])) {
                continue;
            }
            Position fast = Position::new_internal(text, from);
            const bool found = fast.skip_until(list.data(), list.size());
            const std::size_t basic = vorn::detail::skip_until_basic(text.data(), text.size(), from,
                                                                     list.data(), list.size());
            ASSERT_EQ(fast.pos(), basic) << "from " << from << " first " << list[0];
            // The needles here are non-empty, so a match has to start before the end, and the
            // basic form's offset alone tells whether one was found.
            ASSERT_EQ(found, basic < text.size());
        }
    }
}

}  // namespace
