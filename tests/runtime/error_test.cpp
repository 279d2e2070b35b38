#include "vorn/error.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>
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
    EXPECT_EQ(error.format().substr(0, 19), " --> input.txt:1:2\n");
}

TEST(Error, LineBreakAtThePositionIsMadeVisible) {
    const Error on_break = Error::new_from_pos(custom("m"), Position::new_internal("ab\r\ncd", 2));
    EXPECT_EQ(on_break.line(), "ab\xE2\x90\x8D\xE2\x90\x8A");  // ab␍␊
    const Error elsewhere = Error::new_from_pos(custom("m"), Position::new_internal("ab\r\ncd", 1));
    EXPECT_EQ(elsewhere.line(), "ab");
}

TEST(Error, UnderlineCopiesTabs) {
    const Error error = Error::new_from_pos(custom("m"), Position::new_internal("\t\tx", 2));
    EXPECT_NE(error.format().find("  | \t\t^---"), std::string::npos);
}

TEST(Error, SpanOnOneLine) {
    const std::string_view input = "abcdefgh";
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

TEST(Error, RenamedRulesTurnsAMismatchIntoACustomMessage) {
    const Error error = Error::new_from_pos(Variant::rule_mismatch({Rule::a, Rule::b}, {}),
                                            Position::new_internal("q", 0));
    EXPECT_EQ(error.message(), "expected a or b");
    const Error renamed =
        error.renamed_rules([](Rule r) { return "`" + std::string(rule_name(r)) + "`"; });
    ASSERT_TRUE(renamed.variant().if_custom());
    EXPECT_EQ(renamed.message(), "expected `a` or `b`");
    const Error again = renamed.renamed_rules([](Rule) { return std::string("?"); });
    EXPECT_EQ(again.message(), "expected `a` or `b`");
}

}  // namespace
