/*
 * Checks how text is escaped and quoted for output. append_escaped spells characters by one of
 * three styles, append_quoted adds double quotes and a limit on length, and
 * append_quoted_character puts one code point between single quotes. These append to a string
 * passed in, while quoted returns a new one.
 */
#include "vorn/detail/quoted_text.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace {

using vorn::detail::EscapeStyle;

struct EscapeRow {
    const char* name;
    EscapeStyle style;
    std::string_view text;
    const char* escaped;
};

TEST(AppendEscaped, SpellsEachCharacterOnceForEachStyle) {
    using namespace std::string_view_literals;
    const EscapeRow rows[] = {
        {"quoted: quote and backslash", EscapeStyle::Quoted, R"(a"b\c)", R"(a\"b\\c)"},
        {"quoted: named controls", EscapeStyle::Quoted, "\n\r\t", R"(\n\r\t)"},
        {"quoted: other C0 controls, two digits", EscapeStyle::Quoted, "\x01\x1b\x7f\b"sv,
         R"(\u{01}\u{1b}\u{7f}\u{08})"},
        {"quoted: NUL", EscapeStyle::Quoted, "\0"sv, R"(\u{00})"},
        {"quoted: C1 control", EscapeStyle::Quoted, "\xC2\x9B", R"(\u{9b})"},
        {"quoted: bytes that are not UTF-8", EscapeStyle::Quoted, "\xFF\xC3", R"(\x{ff}\x{c3})"},
        {"quoted: other characters as they are", EscapeStyle::Quoted, "'\xC3\xA9\xE2\x90\x8A",
         "'\xC3\xA9\xE2\x90\x8A"},
        {"message: line feed and tab kept", EscapeStyle::Message, "a\n\tb\r", "a\n\tb\\r"},
        {"message: quotes and backslashes kept", EscapeStyle::Message, R"("\')", R"("\')"},
        {"message: other controls escaped", EscapeStyle::Message, "\x01\xC2\x9B\xFF",
         R"(\u{01}\u{9b}\x{ff})"},
        {"json: named escapes", EscapeStyle::Json, "\"\\\b\f\n\r\t", R"(\"\\\b\f\n\r\t)"},
        {"json: other controls", EscapeStyle::Json, "\x01\x7f\xC2\x9B", R"(\u0001\u007f\u009b)"},
        {"json: bytes that are not UTF-8", EscapeStyle::Json, "a\xFF", R"(a\ufffd)"},
    };
    for (const EscapeRow& row : rows) {
        std::string out;
        vorn::detail::append_escaped(out, row.text, row.style);
        EXPECT_EQ(out, row.escaped) << row.name;
    }
}

TEST(AppendEscaped, EscapesTheQuoteItStandsBetween) {
    std::string out;
    // The last argument names the surrounding quote: the single quote is escaped and the double
    // quote, escaped in the Quoted rows above, passes unchanged.
    vorn::detail::append_escaped(out, R"('")", EscapeStyle::Quoted, '\'');
    EXPECT_EQ(out, R"(\'")");
}

TEST(AppendQuoted, CutsAfterWholeCharacters) {
    const struct {
        const char* name;
        std::string_view text;
        std::size_t max_chars;
        const char* quoted;
    } rows[] = {
        {"short enough", "ab", 2, R"("ab")"},
        {"cut", "abc", 2, R"("ab"...)"},
        {"cut after a two-byte character", "\xC3\xA9\xC3\xA9", 1, "\"\xC3\xA9\"..."},
        {"nothing shown", "a", 0, R"(""...)"},
        {"escaped after the cut", "\x01\x02", 1, R"("\u{01}"...)"},
    };
    for (const auto& row : rows) {
        std::string out;
        vorn::detail::append_quoted(out, row.text, row.max_chars);
        EXPECT_EQ(out, row.quoted) << row.name;
    }
    EXPECT_EQ(vorn::detail::quoted("a\"\x01"), R"("a\"\u{01}")");
}

TEST(AppendQuotedCharacter, BetweenSingleQuotes) {
    // The input is a code point, not UTF-8, so U'\xE9' has to be encoded as C3 A9. Just the single
    // quote is escaped here, as it is the delimiter.
    const std::pair<char32_t, const char*> rows[] = {
        {U'a', "'a'"},
        {U'\'', R"('\'')"},
        {U'"', R"('"')"},
        {U'\x01', R"('\u{01}')"},
        {U'\x9B', R"('\u{9b}')"},
        {U'\xE9', "'\xC3\xA9'"},
    };
    for (const auto& [character, quoted] : rows) {
        std::string out;
        vorn::detail::append_quoted_character(out, character);
        EXPECT_EQ(out, quoted) << quoted;
    }
}

}  // namespace
