/*
 * Checks how a parse error is turned into text: the location header, the gutter with the source
 * lines, the underline, and the sentence that lists what was expected or unexpected. Most tests
 * build an error from a position or a span in a small input and compare `format()` with the full
 * expected text, so a single changed space fails them. Offsets passed in are bytes counted from 0,
 * and span ends are exclusive, while lines and columns shown count from 1. Later tests cover lines
 * too long to show whole, renamed rules, and the wording of single tokens.
 */
#include "vorn/error.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "test_rules.hpp"

namespace {

using vorn::Position;
using vorn::Span;
using vorn_test::Rule;
using Error = vorn::error::Error<Rule>;
using Variant = vorn::error::ErrorVariant<Rule>;

Variant custom(const char* message) {
    return Variant::custom(message);
}

TEST(ErrorVariant, Messages) {
    struct Row {
        std::vector<Rule> expected;
        std::vector<Rule> unexpected;
        const char* message;
    };
    // The unexpected part comes first and a semicolon separates it from the expected part. Two
    // names are joined by `or` alone; from three on, commas are added, with one before `or` as
    // well. With both lists empty a fixed sentence takes their place.
    const Row rows[] = {
        {{}, {}, "unknown parsing error"},
        {{Rule::a}, {}, "expected a"},
        {{Rule::a, Rule::b}, {}, "expected a or b"},
        {{Rule::a, Rule::b, Rule::c}, {}, "expected a, b, or c"},
        {{}, {Rule::b}, "unexpected b"},
        {{Rule::a}, {Rule::b}, "unexpected b; expected a"},
        {{Rule::a, Rule::c}, {Rule::b, Rule::d, Rule::e}, "unexpected b, d, or e; expected a or c"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Variant::rule_mismatch(row.expected, row.unexpected).message(), row.message);
    }
    EXPECT_EQ(custom("boom").message(), "boom");
}

TEST(Error, PointRendering) {
    const std::string_view input = "x\ny\na = { b ~ }\n";
    const Error error =
        Error::new_from_pos(custom("expected term"), Position::new_internal(input, 8));
    EXPECT_EQ(error.format(),
              " --> 3:5\n"
              "  |\n"
              "3 | a = { b ~ }\n"
              "  |     ^---\n"
              "  |\n"
              "  = expected term");
    EXPECT_EQ(error.location(), vorn::error::OffsetLocation::point(8));
    EXPECT_EQ(error.line_col(), vorn::error::LineColLocation::point({3, 5}));
    std::ostringstream shown;
    shown << error;
    EXPECT_EQ(shown.str(), error.format());
}

TEST(Error, GutterWidensWithTheLineNumber) {
    const std::string input = std::string(11, '\n') + "    x";
    const Error error = Error::new_from_pos(custom("m"), Position::new_internal(input, 15));
    EXPECT_EQ(error.format(),
              "  --> 12:5\n"
              "   |\n"
              "12 |     x\n"
              "   |     ^---\n"
              "   |\n"
              "   = m");
}

TEST(Error, PathAppearsBeforeTheLineNumber) {
    const Error error =
        Error::new_from_pos(custom("m"), Position::new_internal("ab", 1)).with_path("input.txt");
    // 19 is the length of the whole header line, including its line break.
    EXPECT_EQ(error.format().substr(0, 19), " --> input.txt:1:2\n");
}

TEST(Error, LineBreakAtThePositionIsMadeVisible) {
    // Offset 2 is the `\r` itself. Both characters of the break are then shown as symbols, so that
    // the caret has something to point at; for a position elsewhere on the line the break is cut
    // off.
    const Error on_break = Error::new_from_pos(custom("m"), Position::new_internal("ab\r\ncd", 2));
    EXPECT_EQ(on_break.line(), "ab\xE2\x90\x8D\xE2\x90\x8A");  // ab␍␊
    const Error elsewhere = Error::new_from_pos(custom("m"), Position::new_internal("ab\r\ncd", 1));
    EXPECT_EQ(elsewhere.line(), "ab");
}

TEST(Error, UnderlineCopiesTabs) {
    // Tabs before the error are repeated in the underline, not replaced by spaces, so the caret
    // lines up at whatever width a terminal gives them.
    const Error error = Error::new_from_pos(custom("m"), Position::new_internal("\t\tx", 2));
    EXPECT_NE(error.format().find("  | \t\t^---"), std::string::npos);
}

TEST(Error, SpanOnOneLine) {
    const std::string_view input = "abcdefgh";
    // Bytes 2 up to 6 are columns 3 to 6: a caret at each end and dashes for the two columns
    // between. Width 2 leaves only the carets, and width 1 a single one.
    const Error error = Error::new_from_span(custom("m"), Span::new_internal(input, 2, 6));
    EXPECT_EQ(error.format(),
              " --> 1:3\n"
              "  |\n"
              "1 | abcdefgh\n"
              "  |   ^--^\n"
              "  |\n"
              "  = m");
    EXPECT_FALSE(error.continued_line());
    const Error one = Error::new_from_span(custom("m"), Span::new_internal(input, 2, 3));
    EXPECT_NE(one.format().find("  |   ^\n"), std::string::npos);
    const Error two = Error::new_from_span(custom("m"), Span::new_internal(input, 2, 4));
    EXPECT_NE(two.format().find("  |   ^^\n"), std::string::npos);
}

TEST(Error, SpanEndingAfterALineBreakEndsOnThePreviousLine) {
    const std::string_view input = "ab\ncd";
    const Error error = Error::new_from_span(custom("m"), Span::new_internal(input, 0, 3));
    EXPECT_EQ(error.line_col(), vorn::error::LineColLocation::stretch({1, 1}, {1, 4}));
    EXPECT_FALSE(error.continued_line());
    // An empty span is reported one column wide, from column 1 to 2.
    const Error at_start = Error::new_from_span(custom("m"), Span::new_internal(input, 0, 0));
    EXPECT_EQ(at_start.line_col(), vorn::error::LineColLocation::stretch({1, 1}, {1, 2}));
}

TEST(Error, SpanOverTwoLines) {
    const std::string_view input = "x\nabc\ndef\n";
    const Error error = Error::new_from_span(custom("m"), Span::new_internal(input, 3, 8));
    EXPECT_EQ(error.format(),
              " --> 2:2\n"
              "  |\n"
              "2 | abc\n"
              "3 | def\xE2\x90\x8A\n"
              "  |  ^\n"
              "  |\n"
              "  = m");
}

TEST(Error, SpansOverTwoLinesInTheirLayout) {
    // In the first row the start is column 3 and the last column covered on the end line is 1, so
    // the two are swapped and the underline runs from 1 to 3. In the second the final line keeps
    // its real line break, which is why the expected text has a blank line after `def`.
    const struct {
        const char* name;
        std::string_view input;
        std::size_t start;
        std::size_t end;
        const char* formatted;
    } rows[] = {
        {"end column before the start column", "x\nabc\ndef", 4, 7,
         " --> 2:3\n  |\n2 | abc\n3 | def\n  | ^-^\n  |\n  = m"},
        {"starting on a line break: the last line as it is", "x\nabc\ndef\n", 1, 8,
         " --> 1:2\n  |\n1 | x\xE2\x90\x8A\n  | ...\n3 | def\n\n  |  ^\n  |\n  = m"},
    };
    for (const auto& row : rows) {
        const Error error =
            Error::new_from_span(custom("m"), Span::new_internal(row.input, row.start, row.end));
        EXPECT_EQ(error.format(), row.formatted) << row.name;
    }
}

TEST(Error, SpanOverFourLinesElidesTheMiddle) {
    const std::string input = "x\nab\ncd\nef\ngh\n";
    const Error error = Error::new_from_span(custom("m"), Span::new_internal(input, 2, 13));
    EXPECT_EQ(error.format(),
              " --> 2:1\n"
              "  |\n"
              "2 | ab\n"
              "  | ...\n"
              "5 | gh\xE2\x90\x8A\n"
              "  | ^^\n"
              "  |\n"
              "  = m");
}

TEST(Error, EmptySpanAtTheEndHasAnEmptyLine) {
    // No text is left after offset 2, so the source line is shown empty and the caret stands at
    // its first column, while the header still gives column 3.
    const Error error = Error::new_from_span(custom("m"), Span::new_internal("ab", 2, 2));
    EXPECT_EQ(error.line(), "");
    EXPECT_EQ(error.format(),
              " --> 1:3\n"
              "  |\n"
              "1 | \n"
              "  | ^\n"
              "  |\n"
              "  = m");
}

// A line whose character at 1-based column `c` is 'a' + (c - 1) % 26, so that a window of it
// shows which columns it holds.
std::string lettered(std::size_t length) {
    std::string line;
    for (std::size_t i = 0; i < length; ++i) {
        line += static_cast<char>('a' + i % 26);
    }
    return line;
}

// Columns `from` to `to` (1-based, inclusive) of a `lettered` line.
std::string columns(std::size_t from, std::size_t to) {
    // Building the line from column 1 and then cutting its front off keeps the letters in step
    // with the full line: columns 27 to 28 give `ab`.
    return lettered(to).substr(from - 1);
}

std::string spaces(std::size_t n) {
    return std::string(n, ' ');
}

// A window holds 240 columns. For a point at column 500 it starts 119 columns earlier, at 381, and
// ends at 620. The caret follows the 3 dots and those 119 columns, hence 122 spaces. Near either
// end of the line the window is moved to stay inside it, and dots appear only on a side where text
// was cut.
TEST(Error, LongLinesAreShownAsAWindowAroundTheError) {
    const std::string line = lettered(1000);
    // In the row over two lines the span ends at offset 1301, column 301 of the second line. The
    // underline's ends are therefore columns 300 and 500, again swapped, and the first line is cut
    // around both. The second line gets one window of its own around column 301, from 182 to 421.
    const std::string two_lines = line + "\n" + line;
    struct Row {
        const char* name;
        // A reference is enough because both strings outlive the table.
        const std::string& input;
        std::size_t start;
        std::optional<std::size_t> end;  // a span when set
        std::string location;
        std::string shown;
        std::string underline;
    };
    // A short span is centred: columns 401 to 410 have 115 columns on each side. One wider than
    // the window gets two pieces of 120 columns, each around one end. For columns 101 to 900 the
    // underline covers 60 columns of the first piece, the 3 dots and 60 columns of the second: 123
    // characters, or two carets and 121 dashes.
    const Row rows[] = {
        {"point at the start", line, 0, {}, "1:1", columns(1, 240) + "...", "^---"},
        {"point in the middle",
         line,
         499,
         {},
         "1:500",
         "..." + columns(381, 620) + "...",
         spaces(122) + "^---"},
        {"point on the last character",
         line,
         999,
         {},
         "1:1000",
         "..." + columns(761, 1000),
         spaces(242) + "^---"},
        {"point past the end",
         line,
         1000,
         {},
         "1:1001",
         "..." + columns(762, 1000),
         spaces(242) + "^---"},
        {"short span", line, 400, 410, "1:401", "..." + columns(286, 525) + "...",
         spaces(118) + "^" + std::string(8, '-') + "^"},
        {"span wider than the window", line, 100, 900, "1:101",
         "..." + columns(41, 160) + "..." + columns(841, 960) + "...",
         spaces(63) + "^" + std::string(121, '-') + "^"},
        {"span over two lines", two_lines, 499, 1301, "1:500",
         "..." + columns(240, 359) + "..." + columns(441, 560) + "...\n2 | ..." +
             columns(182, 421) + "...",
         spaces(63) + "^" + std::string(121, '-') + "^"},
    };
    for (const Row& row : rows) {
        const Error error =
            row.end
                ? Error::new_from_span(custom("m"),
                                       Span::new_internal(row.input, row.start, *row.end))
                : Error::new_from_pos(custom("m"), Position::new_internal(row.input, row.start));
        EXPECT_EQ(error.format(), " --> " + row.location + "\n  |\n1 | " + row.shown + "\n  | " +
                                      row.underline + "\n  |\n  = m")
            << row.name;
    }
}

TEST(Error, LineWindowsCutBetweenCharacters) {
    std::string euros;
    for (int i = 0; i < 1000; ++i) {
        euros += "\xE2\x82\xAC";
    }
    // Each euro sign takes 3 bytes, so this is column 500 again, and the window and caret match
    // those of the plain line. Counting the window in bytes would show fewer characters and could
    // split one.
    const Error error = Error::new_from_pos(custom("m"), Position::new_internal(euros, 3 * 499));
    std::string shown;
    for (int i = 0; i < 240; ++i) {
        shown += "\xE2\x82\xAC";
    }
    EXPECT_EQ(error.format(),
              " --> 1:500\n  |\n1 | ..." + shown + "...\n  | " + spaces(122) + "^---\n  |\n  = m");
}

TEST(Error, ErrorsInAMegabyteLineRenderShort) {
    const std::string input = std::string(1 << 20, 'x') + "\n" + std::string(1 << 20, 'y');
    const Error point =
        Error::new_from_pos(custom("m"), Position::new_internal(input, std::size_t{1} << 19));
    // Columns count from 1, so offset 524288 is column 524289.
    EXPECT_EQ(point.line_col(), vorn::error::LineColLocation::point({1, (1 << 19) + 1}));
    EXPECT_LT(point.format().size(), 1000U);
    const Error span =
        Error::new_from_span(custom("m"), Span::new_internal(input, 10, input.size()));
    // The bound is larger than for a point because the span ends on the second line, so two long
    // lines are shown.
    EXPECT_LT(span.format().size(), 1500U);
}

TEST(Error, RenamedRulesTurnsAMismatchIntoACustomMessage) {
    const Error error = Error::new_from_pos(Variant::rule_mismatch({Rule::a, Rule::b}, {}),
                                            Position::new_internal("q", 0));
    EXPECT_EQ(error.message(), "expected a or b");
    const Error renamed =
        error.renamed_rules([](Rule r) { return "`" + std::string(rule_name(r)) + "`"; });
    ASSERT_TRUE(renamed.variant().if_custom());
    EXPECT_EQ(renamed.message(), "expected `a` or `b`");
    // The first renaming turned the rules into finished text, so a second one finds no rules to
    // rename and leaves the message alone.
    const Error again = renamed.renamed_rules([](Rule) { return std::string("?"); });
    EXPECT_EQ(again.message(), "expected `a` or `b`");
}

TEST(Error, RenamingListsEachNameOnce) {
    const Error error =
        Error::new_from_pos(Variant::rule_mismatch({Rule::a, Rule::b, Rule::c, Rule::d}, {}),
                            Position::new_internal("q", 0));
    // Three of the four rules get the same name, which is listed once, at the place where it first
    // came up.
    const Error renamed =
        error.renamed_rules([](Rule r) { return r == Rule::c ? "a term" : "an operator"; });
    EXPECT_EQ(renamed.message(), "expected an operator or a term");
    EXPECT_EQ(error.renamed_rules([](Rule) { return "x"; }).message(), "expected x");
}

TEST(DescribeToken, WritesTerminalsAsTheGrammarDoes) {
    using vorn::ParsingToken;
    // A control character is written by its code point, and a byte that is not valid UTF-8 by its
    // value, in the `\x{..}` form. A range escapes the single quote that delimits it, while a
    // printable letter outside ASCII stays as it is.
    const std::pair<ParsingToken, const char*> rows[] = {
        {ParsingToken::text(","), R"(",")"},
        {ParsingToken::text("a\"b\\c\n\r\t\x01"), R"("a\"b\\c\n\r\t\u{01}")"},
        {ParsingToken::text("\xC2\x9B\xFF"), R"("\u{9b}\x{ff}")"},
        {ParsingToken::insensitive_text("e"), R"(^"e")"},
        {ParsingToken::range(U'0', U'9'), "'0'..'9'"},
        {ParsingToken::range(U'\'', U'\xE9'), "'\\''..'\xC3\xA9'"},
        {ParsingToken::built_in(), "BUILTIN"},
    };
    for (const auto& [token, text] : rows) {
        EXPECT_EQ(vorn::error::describe_token(token), text) << text;
        std::ostringstream stream;
        stream << token;
        EXPECT_EQ(stream.str(), text) << text;
    }
}

TEST(ErrorVariant, AttemptsMismatchListsTerminalsBeforeRules) {
    using vorn::ParsingToken;
    using Attempts = vorn::error::AttemptsMismatch<Rule>;
    // The four lists are expected tokens, expected rules, unexpected tokens and unexpected rules,
    // in that order.
    const Attempts both{{ParsingToken::text(","), ParsingToken::text("]")},
                        {Rule::a},
                        {ParsingToken::text("x")},
                        {Rule::b}};
    EXPECT_EQ(Variant(both).message(), R"(unexpected "x" or b; expected ",", "]", or a)");
    EXPECT_EQ(Variant(Attempts{{}, {Rule::a}, {}, {}}).message(), "expected a");
    const Error error = Error::new_from_pos(both, Position::new_internal("q", 0));
    // Only rules pass through the callback; the tokens keep their quoted form.
    EXPECT_EQ(error.renamed_rules([](Rule r) { return r == Rule::a ? "A" : "B"; }).message(),
              R"(unexpected "x" or B; expected ",", "]", or A)");
}

// A choice of thousands of keywords: the sentence lists the first ones, each once, and says
// how many more there are; exactly the limit is listed whole.
TEST(ErrorVariant, AttemptsMismatchListsAFewDozenAndCountsTheRest) {
    using vorn::ParsingToken;
    using Attempts = vorn::error::AttemptsMismatch<Rule>;
    const std::size_t limit = vorn::error::max_listed_attempts;
    // Returns 2n tokens of which n are distinct, because `k0` follows each keyword. A message that
    // counted repeats would give a wrong remainder.
    auto keywords = [](std::size_t n) {
        std::vector<ParsingToken> tokens;
        for (std::size_t i = 0; i < n; ++i) {
            tokens.push_back(ParsingToken::text("k" + std::to_string(i)));
            tokens.push_back(ParsingToken::text("k0"));  // tried again: listed once
        }
        return tokens;
    };
    auto listing = [](std::size_t n) {
        std::string out;
        for (std::size_t i = 0; i < n; ++i) {
            out += "\"k" + std::to_string(i) + "\", ";
        }
        return out;
    };
    // 20000 distinct keywords and the rule `a` make 20001 entries. The first `limit` are written
    // out and the rest become the number at the end, so `a` is counted there but not named.
    EXPECT_EQ(Variant(Attempts{keywords(20000), {Rule::a}, {}, {}}).message(),
              "expected " + listing(limit) + "or " + std::to_string(20000 + 1 - limit) + " more");
    const std::string whole = Variant(Attempts{keywords(limit), {}, {}, {}}).message();
    // With exactly `limit` entries nothing is left to count, and the last keyword follows `or` in
    // the usual way.
    EXPECT_EQ(whole,
              "expected " + listing(limit - 1) + "or \"k" + std::to_string(limit - 1) + "\"");
}

}  // namespace
