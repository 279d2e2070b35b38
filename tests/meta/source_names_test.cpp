/*
 * Checks how an error found in several grammar sources joined into one text is shown in terms of
 * the source it starts in. Each row builds an error from offsets into the joined text, passes it
 * with a list of source names and start offsets through `in_source`, and compares the formatted
 * result. Lines and columns are expected to count from the start of that source.
 */
#include "meta/source_names.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "vorn/position.hpp"
#include "vorn/span.hpp"

namespace {

using vorn_meta::SourceNames;
using Error = vorn::error::Error<vorn_meta::parser::grammar::Rule>;
using Variant = vorn::error::ErrorVariant<vorn_meta::parser::grammar::Rule>;

// Two sources, the first ending in a line break the joining added.
constexpr std::string_view joined = "a = { b }\n// one\nc = { d\n  ~ e }\n";
// The second source begins at 17: ten bytes for the first line and seven for `// one`, line breaks
// included.
const SourceNames two = {{"one.vorn", 0}, {"<inline 1>", 17}};

Error point(std::size_t at) {
    return Error::new_from_pos(Variant::custom("m"), vorn::Position::new_internal(joined, at));
}

Error stretch(std::size_t start, std::size_t end) {
    return Error::new_from_span(Variant::custom("m"), vorn::Span::new_internal(joined, start, end));
}

TEST(InSource, RenderingInTheSourceAnErrorStartsIn) {
    struct Row {
        const char* name;
        Error error;
        // Start offsets ascend from 0; an empty list leaves the error without a name.
        SourceNames sources;
        const char* shown;
    };
    // Offset 23 is `d`, at 3:7 in the joined text but 1:7 in the second source. The stretch from
    // 10 to 24 crosses the boundary at 17 and is cut to the six characters of `// one`, without
    // the line break.
    const Row rows[] = {
        {"no sources: as it is",
         point(23),
         {},
         " --> 3:7\n"
         "  |\n"
         "3 | c = { d\n"
         "  |       ^---\n"
         "  |\n"
         "  = m"},
        {"one source: its path, its lines",
         point(23),
         {{"g.vorn", 0}},
         " --> g.vorn:3:7\n"
         "  |\n"
         "3 | c = { d\n"
         "  |       ^---\n"
         "  |\n"
         "  = m"},
        {"in the first of two", point(6), two,
         " --> one.vorn:1:7\n"
         "  |\n"
         "1 | a = { b }\n"
         "  |       ^---\n"
         "  |\n"
         "  = m"},
        {"in the second, counted from its start", point(23), two,
         " --> <inline 1>:1:7\n"
         "  |\n"
         "1 | c = { d\n"
         "  |       ^---\n"
         "  |\n"
         "  = m"},
        {"a source's start is in that source", point(17), two,
         " --> <inline 1>:1:1\n"
         "  |\n"
         "1 | c = { d\n"
         "  | ^---\n"
         "  |\n"
         "  = m"},
        {"the end of the text is in the last source", point(joined.size()), two,
         " --> <inline 1>:3:1\n"
         "  |\n"
         "3 | \n"
         "  | ^---\n"
         "  |\n"
         "  = m"},
        {"a stretch over lines of the second", stretch(23, 30), two,
         " --> <inline 1>:1:7\n"
         "  |\n"
         "1 | c = { d\n"
         "2 |   ~ e }␊\n"
         "  |     ^-^\n"
         "  |\n"
         "  = m"},
        {"a stretch into the next source ends with its own", stretch(10, 24), two,
         " --> one.vorn:2:1\n"
         "  |\n"
         "2 | // one\n"
         "  | ^----^\n"
         "  |\n"
         "  = m"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(vorn_meta::in_source(row.error, joined, row.sources).format(), row.shown);
    }
}

}  // namespace
