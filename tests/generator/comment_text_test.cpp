// Grammar text made safe for a `//` comment line: what is escaped and what is kept as written.

#include "generator/comment_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using namespace std::string_view_literals;

TEST(CommentText, EscapesWhatWouldEndOrSpliceTheComment) {
    const struct {
        const char* name;
        // A view carries its length, so the NUL row, written with the `sv` suffix, keeps all three
        // bytes; a plain literal would be cut at the NUL.
        std::string_view text;
        std::string_view written;
    } rows[] = {
        {"ordinary text", "matches a digit", "matches a digit"},
        {"empty", "", ""},
        {"tabs and trailing spaces", "a\tb  ", "a\tb  "},
        {"backslashes inside", R"(\d+ or \\ and "\n")", R"(\d+ or \\ and "\n")"},
        {"UTF-8", "café – 日本 😀", "café – 日本 😀"},
        {"trailing backslash", "matches a \\", "matches a \\x5C"},
        {"trailing backslash, then blanks", "a \\ \t ", "a \\x5C \t "},
        {"two trailing backslashes", "a\\\\", "a\\\\x5C"},
        {"trailing trigraph", "what?\?/", "what??\\x2F"},
        {"trailing trigraph, then a space", "?\?/ ", "??\\x2F "},
        {"trigraph inside", "?\?/ more", "?\?/ more"},
        {"carriage return", "one\rint oops;", "one\\x0Dint oops;"},
        {"line feed", "a\nb", "a\\x0Ab"},
        {"NUL", "a\0b"sv, "a\\x00b"},
        {"form feed, vertical tab, escape", "\f\v\x1B", "\\x0C\\x0B\\x1B"},
        {"DEL", "\x7F", "\\x7F"},
        {"escaped carriage return before a trailing backslash", "\r\\", "\\x0D\\x5C"},
        {"C1 control", "next\xC2\x85line", "next\\u0085line"},
        {"line separator", "a\u2028b", "a\\u2028b"},
        {"paragraph separator", "a\u2029b", "a\\u2029b"},
        {"right-to-left override", "a\u202Eb", "a\\u202Eb"},
        {"isolates", "\u2066\u2069", "\\u2066\\u2069"},
        {"marks", "\u200E\u200F\u061C", "\\u200E\\u200F\\u061C"},
        {"stray continuation byte",
         "a\x80"
         "b",
         "a\\x80b"},
        {"invalid byte", "\xFF", "\\xFF"},
        {"truncated sequence", "a\xE2\x80", "a\\xE2\\x80"},
        {"encoded surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"},
        {"overlong encoding", "\xC0\xAF", "\\xC0\\xAF"},
    };
    for (const auto& row : rows) {
        // The row name is printed on a mismatch, as many of these strings are invisible in a log.
        EXPECT_EQ(vorn_generator::comment_text(row.text), row.written) << row.name;
    }
}

}  // namespace
