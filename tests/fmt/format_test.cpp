/*
 * Holds the grammar formatter to exact output for chosen inputs, to its refusals, and to
 * properties checked on larger sets of grammars. The layout table compares format_grammar with
 * literal text, then formats the result again, so a layout that is not a fixed point fails. Inputs
 * also go through format_fault, where nullopt means that it found nothing wrong. Failures are
 * turned into strings by failure_of, which lets a test compare messages and name the row at fault.
 * The last test reads its grammars from the source tree, so it depends on the checkout as well as
 * on the code.
 */
#include "fmt/format.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "base/failure.hpp"
#include "format_checks.hpp"
#include "meta/front_end.hpp"

namespace {

namespace fs = std::filesystem;

// The failure message of `f()`, or "" when it succeeds.
template <class F>
std::string failure_of(F&& f) {
    try {
        // The result is dropped on purpose, since callers want only the message; a lambda that
        // needs the value stores it itself, as the layout test does.
        static_cast<void>(f());
    } catch (const vorn_base::Failure& failure) {
        // Only a Failure becomes text. Any other exception passes through and fails the test as an
        // unexpected one.
        return failure.what();
    }
    return "";
}

TEST(Format, Layout) {
    // The views point into string literals or into the two long strings below, so those strings
    // must be declared before the table and outlive it.
    struct Row {
        const char* name;
        std::string_view input;
        std::string_view expected;
    };
    // Too wide for one line of 100 columns, so each alternative must move to its own line with a
    // leading |, while the sequence inside the last alternative still fits and stays whole.
    const std::string long_choice =
        "a = { \"aaaaaaaaaaaaaaaa\" | \"bbbbbbbbbbbbbbbbbbbb\" | \"cccccccccccccccccccc\" | "
        "\"dddddddddddddddddddd\" ~ e }";
    // Too wide together with its header, but not alone. Moving the body to its own line drops the
    // ten columns of the header and the two of the closing brace and adds four of indentation,
    // which saves eight, just enough to avoid one term per line.
    const std::string long_sequence =
        "word = @{ \"aaaaaaaaaaaaaaaaaaaa\" ~ \"bbbbbbbbbbbbbbbbbbbb\" ~ \"cccccccccccccccccccc\" "
        "~ "
        "\"dddddddddddddd\" }";
    // Each row gives a name, the input and the exact output. The row of exactly 100 columns sits
    // on the limit, so changing the length of any name in it moves it off the boundary it tests.
    // The line break rows differ by place: CRLF becomes LF between rules and in comments, but
    // stays inside a string, where it is part of what the string matches.
    const Row rows[] = {
        // Spacing.
        {"spaces around infix operators and inside braces", "a={\"x\"~b|c}",
         "a = { \"x\" ~ b | c }\n"},
        {"modifiers against the brace", "a = _ {b}\nb=@{c}\nc=${d}\nd=!{e}\ne = {f}",
         "a = _{ b }\nb = @{ c }\nc = ${ d }\nd = !{ e }\ne = { f }\n"},
        {"prefix and postfix operators tight", "a = { ! & b * ~ c ? ~ ( d ) + }",
         "a = { !&b* ~ c? ~ (d)+ }\n"},
        {"counted repetitions", "a = { b{ 2 } ~ c{ 2 , } ~ d{ , 3 } ~ e{ 2 , 3 } }",
         "a = { b{2} ~ c{2,} ~ d{,3} ~ e{2, 3} }\n"},
        {"parentheses tight", "a = { ( b | c ) ~ ( ( d ) ) }", "a = { (b | c) ~ ((d)) }\n"},
        {"tags, stack operations, ranges, case-insensitive strings",
         "a = { #t   =  b ~ PUSH ( c ) ~ PEEK [ 1 .. -2 ] ~ PEEK[ .. ] ~ ^ \"k\" ~ 'a' .. 'z' }",
         "a = { #t = b ~ PUSH(c) ~ PEEK[1..-2] ~ PEEK[..] ~ ^\"k\" ~ 'a'..'z' }\n"},
        {"literals and numbers as written", "a = { \"\\x41\\u{1F600}\\\"\" ~ '\\''..'z' ~ b{007} }",
         "a = { \"\\x41\\u{1F600}\\\"\" ~ '\\''..'z' ~ b{007} }\n"},
        {"a leading | is dropped on one line", "a = { | b | c }\nd = { | e }",
         "a = { b | c }\nd = { e }\n"},
        // Breaking.
        {"a rule of exactly 100 columns stays on its line",
         "terminal = _{ _push_literal | _push | peek_slice | identifier | string | "
         "insensitive_strin | range }",
         "terminal = _{ _push_literal | _push | peek_slice | identifier | string | "
         "insensitive_strin | range }\n"},
        {"a longer rule: one alternative per line", long_choice,
         "a = {\n    | \"aaaaaaaaaaaaaaaa\"\n    | \"bbbbbbbbbbbbbbbbbbbb\"\n"
         "    | \"cccccccccccccccccccc\"\n    | \"dddddddddddddddddddd\" ~ e\n}\n"},
        {"a long sequence: on its own line if it fits there", long_sequence,
         "word = @{\n    \"aaaaaaaaaaaaaaaaaaaa\" ~ \"bbbbbbbbbbbbbbbbbbbb\" ~ "
         "\"cccccccccccccccccccc\" ~ \"dddddddddddddd\"\n}\n"},
        {"a longer sequence: one term per line",
         "a = { bbbbbbbbbbbbbbbbbbbbbbbbb ~ ccccccccccccccccccccccccc ~ ddddddddddddddddddddddddd "
         "~ eeeeeeeeeeeeeeeeeeeeeeeee ~ f }",
         "a = {\n    bbbbbbbbbbbbbbbbbbbbbbbbb\n    ~ ccccccccccccccccccccccccc\n"
         "    ~ ddddddddddddddddddddddddd\n    ~ eeeeeeeeeeeeeeeeeeeeeeeee\n    ~ f\n}\n"},
        {"a sequence in a broken choice lines up after the |",
         "a = { bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb ~ "
         "ccccccccccccccccccccccccccccccccccccccccccccccccccc | d }",
         "a = {\n    | bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb\n"
         "      ~ ccccccccccccccccccccccccccccccccccccccccccccccccccc\n    | d\n}\n"},
        {"nested parentheses broken likewise",
         "a = { \"(\" ~ (bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb | "
         "ccccccccccccccccccccccccccccccccccccccccccccccccc)* ~ \")\" | d }",
         "a = {\n    | \"(\"\n      ~ (\n          | bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb\n"
         "          | ccccccccccccccccccccccccccccccccccccccccccccccccc\n      )*\n"
         "      ~ \")\"\n    | d\n}\n"},
        // Blank lines, line breaks and the end of the text.
        {"blank lines between rules: at most one", "\n\na = { b }\n\n\n\nc = { d }\ne = { f }\n\n",
         "a = { b }\n\nc = { d }\ne = { f }\n"},
        {"blank lines inside a rule dropped", "a = {\n\n b\n\n |\n\n c }", "a = { b | c }\n"},
        {"no line break at the end", "a = { b }", "a = { b }\n"},
        {"CRLF line breaks become LF", "//! g\r\n\r\n/// d\r\na = { b } // c\r\nc = { d }\r\n",
         "//! g\n\n/// d\na = { b } // c\nc = { d }\n"},
        {"a line break inside a string is kept", "a = { \"x\r\ny\" }",
         "a = {\n    \"x\r\ny\"\n}\n"},
        {"nothing but space", " \n\t\n", ""},
        // Doc comments.
        {"doc comments as written", "//!grammar  \n///  rule\na = { b }\n////x\nc = { d }",
         "//!grammar  \n///  rule\na = { b }\n////x\nc = { d }\n"},
        {"a doc comment after a rule on its line goes to a line of its own",
         "a = { b } /// doc\nc = { d }", "a = { b }\n/// doc\nc = { d }\n"},
        // Comments.
        {"a comment at the end of a rule's line", "a = { b }   // note  \n", "a = { b } // note\n"},
        {"comments on lines of their own between rules",
         "// one\n\n\n// two\na = { b }\n  // three\n\nc = { d }",
         "// one\n\n// two\na = { b }\n// three\n\nc = { d }\n"},
        {"a comment after the last rule", "a = { b }\n\n/* end */", "a = { b }\n\n/* end */\n"},
        {"a block comment between = and {", "a = /* c */ { b }", "a = /* c */ { b }\n"},
        {"a line comment between = and {", "a = // c\n{ b }", "a = // c\n{ b }\n"},
        {"a block comment inside a rule stays on the line", "a = { b ~ /* c */ d }",
         "a = { b ~ /* c */ d }\n"},
        {"a line comment inside a choice breaks it", "a = { b // one\n| c /* two */ | d }",
         "a = {\n    | b // one\n    | c /* two */\n    | d\n}\n"},
        {"a comment on a line of its own inside a rule", "a = { b\n  // before c\n  | c }",
         "a = {\n    | b\n    // before c\n    | c\n}\n"},
        {"a comment after a leading | stays after it", "a = { | // lead\nb | c }",
         "a = {\n    | // lead\n    b\n    | c\n}\n"},
        {"comments after a dropped leading | go to lines of their own",
         "a = { | /* x */ /* y */ b }\nc = { | /*\n*/ d }",
         "a = {\n    /* x */ /* y */\n    b\n}\nc = {\n    /*\n*/\n    d\n}\n"},
        {"a comment after a dropped leading | in a long rule",
         "a = { | /* x */ bbbbbbbbbbbbbbbbbbbbbbbbb ~ ccccccccccccccccccccccccc ~ "
         "ddddddddddddddddddddddddd ~ eeeeeeeeeeeeeeeeeeeeeeeee ~ f }",
         "a = {\n    /* x */\n    bbbbbbbbbbbbbbbbbbbbbbbbb\n    ~ ccccccccccccccccccccccccc\n"
         "    ~ ddddddddddddddddddddddddd\n    ~ eeeeeeeeeeeeeeeeeeeeeeeee\n    ~ f\n}\n"},
        {"a comment after an opening parenthesis", "a = { ( // in\n b | c ) ~ d }",
         "a = {\n    ( // in\n        | b\n        | c\n    )\n    ~ d\n}\n"},
        {"a block comment over several lines kept as written",
         "a = { b } /* x\n    y */ c = { d }\n/*\n * z\r\n */\ne = { f }",
         "a = { b } /* x\n    y */\nc = { d }\n/*\n * z\n */\ne = { f }\n"},
        {"nested block comments", "a = { b /* x /* y */ z */ }", "a = { b /* x /* y */ z */ }\n"},
        {"comments that look like operators or strings",
         "a = { \"//\" ~ '/'..'/' /* \" */ ~ b } // }",
         "a = { \"//\" ~ '/'..'/' /* \" */ ~ b } // }\n"},
        {"only comments", "// a\n\n/* b */", "// a\n\n/* b */\n"},
    };
    for (const Row& row : rows) {
        // Declared outside the lambda so that the text of the guarded call is still there for the
        // comparisons after it.
        std::string formatted;
        // An assertion rather than an expectation: when formatting throws there is no text to
        // compare, so the test ends here with the message and the row's name.
        ASSERT_EQ(failure_of([&] { return formatted = vorn_fmt::format_grammar(row.input); }), "")
            << row.name;
        EXPECT_EQ(formatted, row.expected) << row.name;
        // Formatting must be idempotent: text that is already formatted comes back unchanged,
        // including broken rules and comments that were moved to lines of their own.
        EXPECT_EQ(vorn_fmt::format_grammar(formatted), formatted) << row.name << " (again)";
        // This runs on the raw input, not on the formatted text, so the row's odd spacing and
        // comments reach the check too.
        EXPECT_EQ(vorn_fuzz::format_fault(row.input), std::nullopt) << row.name;
    }
}

TEST(Format, IndentationStopsGrowingAtSixtyColumns) {
    // Builds 40 nested groups, a = { (b | (b | ... c)) }. The openings alone take 200 characters,
    // so the rule cannot stay on one line and the nesting has to be broken level by level.
    std::string grammar = "a = { ";
    for (int i = 0; i < 40; ++i) {
        grammar += "(b | ";
    }
    grammar += "c" + std::string(40, ')') + " }";
    const std::string formatted = vorn_fmt::format_grammar(grammar);
    std::size_t deepest = 0;
    // Visits the start of each line. The loop ends only because the formatted text ends with a
    // line break: the last find gives size() - 1, so start becomes size(). Without that break,
    // npos + 1 would wrap to 0 and the scan would start over.
    for (std::size_t start = 0; start < formatted.size(); start = formatted.find('\n', start) + 1) {
        // The distance to the first character that is not a space is the line's indentation. On an
        // empty line that character is the line break itself, which gives 0.
        deepest = std::max(deepest, formatted.find_first_not_of(' ', start) - start);
    }
    // Equality shows both that the limit is reached and that no line goes past it. Even four
    // columns a level would put 40 levels at 160.
    EXPECT_EQ(deepest, 60U) << formatted;
    EXPECT_EQ(vorn_fuzz::format_fault(grammar), std::nullopt);
}

TEST(Format, Refusals) {
    struct Row {
        const char* name;
        std::string_view input;
    };
    // The rows fail at different stages. The first three are not valid text of the language, as
    // the byte FF occurs nowhere in UTF-8. The last two parse, but D800 is a surrogate and no
    // character, and the count of twenty nines is larger than 64 bits can hold.
    const Row rows[] = {
        {"a syntax error", "a = { b ~ }"},
        {"an unclosed block comment", "a = { b } /* c"},
        {"invalid UTF-8", "a = { \"\xff\" }"},
        {"a bad escape, found by the conversion", "a = { \"\\u{D800}\" }"},
        {"a count out of range, found by the conversion",
         "b = { \"x\" }\na = { b{99999999999999999999} }"},
    };
    for (const Row& row : rows) {
        const std::string message = failure_of([&] { return vorn_fmt::format_grammar(row.input); });
        // Needed besides the comparison below: if both calls succeeded, two empty messages would
        // be equal and the row would pass.
        EXPECT_NE(message, "") << row.name;
        // The message `vorn check` shows for the grammar.
        EXPECT_EQ(message, failure_of([&] { return vorn_meta::check_grammar(row.input); }))
            << row.name;
    }
}

TEST(Format, GrammarsThatFailTheChecksStillFormat) {
    // Syntactically sound grammars that break a rule of meaning: a name without a rule, left
    // recursion, a rule defined twice, and a rule with the name of a builtin.
    const std::string_view rows[] = {"a = { undefined }", "a = { a ~ \"x\" }",
                                     "a = { b }\na = { c }", "ANY = { \"x\" }"};
    for (const std::string_view row : rows) {
        // Proves that the row really fails the checks; a row they accept would show nothing about
        // formatting grammars that they reject.
        EXPECT_NE(failure_of([&] { return vorn_meta::check_grammar(row); }), "") << row;
        EXPECT_EQ(vorn_fuzz::format_fault(row), std::nullopt) << row;
    }
}

// Every grammar of the repository: its test, example and benchmark grammars and the fuzz seeds
// that are grammars.
std::vector<fs::path> repository_grammars() {
    const fs::path root(VORN_SOURCE_DIR);
    std::vector<fs::path> paths;
    for (const char* dir : {"bench", "examples", "src", "tests"}) {
        for (const auto& entry : fs::recursive_directory_iterator(root / dir)) {
            // These trees hold other files too, so the extension picks out the grammars.
            if (entry.is_regular_file() && entry.path().extension() == ".vorn") {
                paths.push_back(entry.path());
            }
        }
    }
    for (const char* dir : {"front_end_fuzzer", "meta_parser_fuzzer", "fmt_fuzzer"}) {
        // Corpus entries are taken by directory, whatever their extension, and subdirectories are
        // not entered. A missing directory makes the iterator throw.
        for (const auto& entry : fs::directory_iterator(root / "fuzz" / "corpus" / dir)) {
            paths.push_back(entry.path());
        }
    }
    // Directory iteration has no specified order; sorting makes failures appear in the same order
    // on each machine.
    std::sort(paths.begin(), paths.end());
    return paths;
}

TEST(Format, RepositoryGrammarsKeepTheirRules) {
    const std::vector<fs::path> paths = repository_grammars();
    // Guards against a wrong source directory or moved grammars, with which the loop would check
    // little or nothing and still pass.
    ASSERT_GT(paths.size(), 20U);
    for (const fs::path& path : paths) {
        // Binary mode keeps CRLF breaks as they are stored, so the formatter sees the real bytes
        // on each platform.
        std::ifstream in(path, std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>()};
        // Only files with the grammar extension have to format. A corpus seed without it may be
        // refused, and is held to format_fault alone.
        if (path.extension() == ".vorn") {
            EXPECT_EQ(failure_of([&] { return vorn_fmt::format_grammar(text); }), "") << path;
        }
        EXPECT_EQ(vorn_fuzz::format_fault(text), std::nullopt) << path;
    }
}

}  // namespace
