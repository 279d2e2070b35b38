/*
 * Checks spans, which are byte ranges over a text, from construction through to line iteration.
 * The construction test goes through `new_`, which can refuse its offsets, while the line tests
 * build their spans with `new_internal` from offsets known to fit. `lines_of` drains a line range
 * into a vector so that each table row is compared as a whole. The last two tests fix what the
 * line ranges depend on: their own progress and the input text, but not the span object.
 */
#include "vorn/span.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using vorn::Span;

std::vector<std::string_view> lines_of(const Span& span) {
    std::vector<std::string_view> out;
    for (const std::string_view line : span.lines()) {
        out.push_back(line);
    }
    return out;
}

TEST(Span, CheckedConstruction) {
    // The é takes bytes 1 and 2, so the character boundaries in this four-byte text are 0, 1, 3
    // and 4.
    const std::string_view input = "a\xC3\xA9z";
    EXPECT_TRUE(Span::new_(input, 0, 4));
    EXPECT_TRUE(Span::new_(input, 1, 1));
    EXPECT_FALSE(Span::new_(input, 2, 1));  // reversed
    EXPECT_FALSE(Span::new_(input, 0, 2));  // cuts é
    EXPECT_FALSE(Span::new_(input, 2, 4));
    EXPECT_FALSE(Span::new_(input, 0, 5));
}

TEST(Span, AccessorsAndPositions) {
    const std::string_view input = "hello world";
    const Span span = *Span::new_(input, 6, 11);
    EXPECT_EQ(span.as_str(), "world");
    EXPECT_EQ(span.start_pos().pos(), 6U);
    EXPECT_EQ(span.end_pos().pos(), 11U);
    EXPECT_TRUE(span.end_pos().at_end());
    EXPECT_EQ(span, span.start_pos().span(span.end_pos()));
}

TEST(Span, Lines) {
    struct Row {
        const char* name;
        std::string_view input;
        std::size_t start;
        std::size_t end;
        std::vector<std::string_view> expected;
    };
    // A line touched by the span comes out whole: 1..4 starts at the b, yet the first line is
    // "ab\n". A span ending at 3 stops where "cd" begins and does not yield it, while an empty
    // span at 4 does yield the line around it.
    const Row rows[] = {
        {"covering b-newline-c", "ab\ncd\n", 1, 4, {"ab\n", "cd\n"}},
        {"empty span inside", "ab\ncd", 4, 4, {"cd"}},
        {"empty span at end", "ab\ncd", 5, 5, {}},
        {"ends just after a break", "ab\ncd", 0, 3, {"ab\n"}},
        {"whole text", "a\nb\nc", 0, 5, {"a\n", "b\n", "c"}},
        {"crlf lines", "a\r\nb", 0, 4, {"a\r\n", "b"}},
        {"empty input", "", 0, 0, {}},
    };
    for (const Row& row : rows) {
        const Span span = Span::new_internal(row.input, row.start, row.end);
        EXPECT_EQ(lines_of(span), row.expected) << row.name;
    }
}

TEST(Span, LinesSpanYieldsSpansAndIteratingLeavesTheRangeAlone) {
    const std::string_view input = "ab\ncd\n";
    const Span span = Span::new_internal(input, 1, 4);
    vorn::LinesSpan lines = span.lines_span();
    std::vector<std::size_t> starts;
    for (const Span& line : lines) {
        starts.push_back(line.start());
    }
    EXPECT_EQ(starts, (std::vector<std::size_t>{0, 3}));
    const auto first = lines.next();  // the range-for iterated a copy
    ASSERT_TRUE(first);
    EXPECT_EQ(first->end(), 3U);
}

TEST(Span, LinesOutliveTheSpanTheyCameFrom) {
    // The string has a name because the lines are views of it. The span ends at 5, inside "two\n",
    // so that line still comes out in full and the third call finds nothing.
    const std::string input = "one\ntwo\n";
    vorn::Lines lines = Span::new_internal(input, 0, 5).lines();  // the span is a temporary
    EXPECT_EQ(lines.next(), std::optional<std::string_view>("one\n"));
    EXPECT_EQ(lines.next(), std::optional<std::string_view>("two\n"));
    EXPECT_EQ(lines.next(), std::nullopt);
}

}  // namespace
