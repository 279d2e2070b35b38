// The emitted forms compile and parse: sample_parser.hpp is written at build time by
// emit_sample_parser.cpp from the generator's output for a small grammar (shown there), and
// compiled here with the project's warning flags.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "sample_parser.hpp"

namespace {

using sample_parser::parse;
using sample_parser::Rule;

// The pairs of a successful parse in alternate form, or the rendered error.
std::string pairs_of(Rule rule, std::string_view input) {
    const auto result = parse(rule, input);
    if (!result) {
        return "error:\n" + result.error().format();
    }
    return result->to_alternate_string();
}

TEST(SampleParser, ParsesEveryForm) {
    const struct {
        const char* name;
        Rule rule;
        std::string input;
        const char* pairs;
    } rows[] = {
        {"atomic sequence and repetition", Rule::key, "a_1", "[key(0, 3)]"},
        {"optional and atomic repetition", Rule::number, "-12", "[number(0, 3)]"},
        {"compound atomic keeps inner pairs; skip_until", Rule::string, "\"a b\"",
         "[string(0, 5, [text(1, 4)])]"},
        {"insensitive literals and a negative predicate", Rule::flag, "OfF", "[flag(0, 3)]"},
        {"push, peek slices and drop", Rule::heredoc, "<<END\nsome\ntext END", "[heredoc(0, 19)]"},
        // `POP` matches the second `1` as text, so it makes no pair of its own.
        {"restore on error, first alternative", Rule::list, "[1, 1]",
         "[list(0, 6, [number(1, 2)])]"},
        {"restore on error, second alternative", Rule::list, "[1, 2 ,3]",
         "[list(0, 9, [number(1, 2), number(4, 5), number(7, 8)])]"},
        {"positive predicate over a character beyond the BMP", Rule::smiley, "\xF0\x9F\x98\x83",
         "[smiley(0, 4)]"},
        {"a NUL byte followed by a digit", Rule::nul, std::string{'\0', '1'}, "[nul(0, 2)]"},
        {"a rule named after a keyword", Rule::char_, "q", "[char(0, 1)]"},
        {"whitespace and comments between elements", Rule::entry, "k = (* note *)\t x",
         "[entry(0, 17, [key(0, 1), char(16, 17)])]"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(pairs_of(row.rule, row.input), row.pairs) << row.name;
    }
}

TEST(SampleParser, ParsesAFile) {
    const std::string input = "a = 1\n(* lists *)\nb = [on, \"x\"]\n\nc = <<T\nT\n";
    EXPECT_EQ(pairs_of(Rule::file, input),
              "[file(0, 43, [entry(0, 5, [key(0, 1), number(4, 5)]), entry(18, 31, [key(18, 19), "
              "list(22, 31, [flag(23, 25), string(27, 30, [text(28, 29)])])]), entry(33, 42, "
              "[key(33, 34), heredoc(37, 42)]), EOI(43, 43)])]");
}

TEST(SampleParser, AtomicRulesDoNotSkip) {
    // `number` is atomic: no whitespace between its digits, so the parse stops at the space.
    EXPECT_EQ(pairs_of(Rule::number, "1 2"), "[number(0, 1)]");
    // `heredoc` fails when its closing tag differs from the pushed one.
    EXPECT_NE(pairs_of(Rule::heredoc, "<<END\ntext ENF").rfind("error:", 0), std::string::npos);
}

TEST(SampleParser, ReportsWhatWasExpected) {
    EXPECT_EQ(pairs_of(Rule::entry, "k = ?"),
              "error:\n"
              " --> 1:5\n"
              "  |\n"
              "1 | k = ?\n"
              "  |     ^---\n"
              "  |\n"
              "  = expected number, string, flag, heredoc, list, smiley, nul, or char");
}

}  // namespace
