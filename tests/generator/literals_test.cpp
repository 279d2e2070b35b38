// Literals in emitted code: string literals that denote exactly their bytes, split pieces,
// `char32_t` bounds and integers.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "generator/literals.hpp"

namespace {

using vorn_generator::char32_literal;
using vorn_generator::integer_literal;
using vorn_generator::string_literal;
using vorn_generator::string_literal_pieces;

TEST(StringLiteral, EscapesAllButPrintableAscii) {
    const struct {
        const char* name;
        // A `std::string`, because the NUL rows hold a zero byte, at which a plain C string would
        // end.
        std::string text;
        const char* literal;
    } rows[] = {
        {"empty", "", R"("")"},
        {"printable ASCII", "a Z~!{}'", R"("a Z~!{}'")"},
        {"quote", "\"", R"("\"")"},
        {"backslash", "\\", R"("\\")"},
        {"line feed, carriage return, tab", "\n\r\t", R"("\012\015\011")"},
        {"NUL", std::string("\0", 1), R"("\000")"},
        {"a digit after an octal escape stays a digit", std::string{'\0', '1', '2'}, R"("\00012")"},
        {"DEL", "\x7F", R"("\177")"},
        {"non-ASCII bytes", "\xC3\xA9\xF0\x9F\x98\x80", R"("\303\251\360\237\230\200")"},
        {"hex digits after an escape", "\303\251abcdef", R"("\303\251abcdef")"},
        {"no trigraphs", "?\?=?\?/?\?\?", R"("?\?=?\?/?\?\?")"},
        {"a lone question mark", "a?b", R"("a?b")"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(string_literal(row.text), row.literal) << row.name;
    }
}

TEST(StringLiteralPieces, EndsPiecesAfterLineFeedsAndAtTheLimit) {
    using Pieces = std::vector<std::string>;
    // Empty text still gives one piece, an empty literal, and not an empty list.
    EXPECT_EQ(string_literal_pieces(""), Pieces{R"("")"});
    EXPECT_EQ(string_literal_pieces("a = { \"x\" }"), Pieces{R"("a = { \"x\" }")"});
    // A line feed stays at the end of the piece it closes, so the empty line between `b` and `c`
    // becomes a piece holding just `\012`.
    EXPECT_EQ(string_literal_pieces("a\nb\n\nc"),
              (Pieces{R"("a\012")", R"("b\012")", R"("\012")", R"("c")"}));
    EXPECT_EQ(string_literal_pieces("abcdefg", 3), (Pieces{R"("abc")", R"("def")", R"("g")"}));
    // The limit counts the text's bytes, not the escapes that stand for them.
    EXPECT_EQ(string_literal_pieces("\xC3\xA9\xC3\xA9", 2),
              (Pieces{R"("\303\251")", R"("\303\251")"}));
    // A `?` stays escaped after a `?` that ended the piece before.
    EXPECT_EQ(string_literal_pieces("a?\?", 2), (Pieces{R"("a?")", R"("\?")"}));
}

TEST(StringLiteralPieces, KeepsLongTextsWithinTheLimit) {
    // There is no line feed in this text, so the default limit of 4096 bytes alone ends pieces:
    // 4096 + 4096 + 1808.
    const std::string text(10000, 'x');
    const std::vector<std::string> pieces = string_literal_pieces(text);
    // An `ASSERT`, since the lines below index up to `pieces[2]`.
    ASSERT_EQ(pieces.size(), 3U);
    EXPECT_EQ(pieces[0], '"' + std::string(4096, 'x') + '"');
    EXPECT_EQ(pieces[1], pieces[0]);
    EXPECT_EQ(pieces[2], '"' + std::string(10000 - 2 * 4096, 'x') + '"');
}

TEST(Char32Literal, WritesTheFirstCharacter) {
    const struct {
        const char* name;
        std::string text;
        const char* literal;
    } rows[] = {
        {"ASCII letter", "a", "U'a'"},
        {"digit", "0", "U'0'"},
        {"quote", "'", R"(U'\'')"},
        {"backslash", "\\", R"(U'\\')"},
        {"double quote", "\"", R"(U'"')"},
        {"NUL", std::string("\0", 1), R"(U'\000')"},
        {"line feed", "\n", R"(U'\012')"},
        {"DEL", "\x7F", R"(U'\177')"},
        {"two-byte character", "\xC3\xA9", R"(U'\u00E9')"},
        {"last of the BMP", "\xEF\xBF\xBF", R"(U'\uFFFF')"},
        {"beyond the BMP", "\xF0\x9F\x98\x80", R"(U'\U0001F600')"},
        {"only the first character counts", "ab", "U'a'"},
        {"only the first character counts, non-ASCII", "\xC3\xA9x", R"(U'\u00E9')"},
        {"empty", "", R"(U'\000')"},
        {"not UTF-8", "\xFF", R"(U'\uFFFD')"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(char32_literal(row.text), row.literal) << row.name;
    }
}

TEST(IntegerLiteral, IsPlainDecimal) {
    EXPECT_EQ(integer_literal(0), "0");
    EXPECT_EQ(integer_literal(7), "7");
    EXPECT_EQ(integer_literal(-1), "-1");
    EXPECT_EQ(integer_literal(std::numeric_limits<std::int32_t>::max()), "2147483647");
    // `-2147483648` would be a minus applied to 2147483648, which does not fit a 32-bit `int` and
    // so has a wider type. The subtraction stays within `int`.
    EXPECT_EQ(integer_literal(std::numeric_limits<std::int32_t>::min()), "-2147483647 - 1");
}

}  // namespace
