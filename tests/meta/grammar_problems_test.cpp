// The front end's problems as values: the same findings `check_grammar` puts into its message.

#include "meta/grammar_problems.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/failure.hpp"
#include "meta/front_end.hpp"
#include "meta/unwrap_or_report.hpp"

namespace {

// What `check_grammar` says of `text`: its failure's message, or empty for a sound grammar.
std::string check_message(const std::string& text) {
    // A Failure becomes the returned text; an exception of another type passes through and fails
    // the calling test.
    try {
        static_cast<void>(vorn_meta::check_grammar(text));
    } catch (const vorn_base::Failure& failure) {
        return failure.what();
    }
    return "";
}

// Each grammar goes through both find_problems and check_grammar, so a change that makes one of
// them report something different fails here.
TEST(GrammarProblems, AreTheFindingsOfTheCheck) {
    struct Row {
        const char* name;
        std::string text;
        std::size_t errors;  // how many errors the values hold
        std::size_t warnings;
    };
    // The counts show what is collected in one run: "b ~ c" gives one error for each undefined
    // name, and the keyword ANY and the repeated b give one each. Warnings are counted apart from
    // errors.
    const std::vector<Row> rows = {
        {"sound", "a = { \"x\" }\n", 0, 0},
        {"syntax error", "a = { \"x\" ~ }\n", 1, 0},
        {"two undefined rules", "a = { b ~ c }\n", 2, 0},
        {"keyword and duplicate", "ANY = { \"x\" }\nb = { \"y\" }\nb = { \"z\" }\n", 2, 0},
        {"number too large", "a = { \"x\"{99999999999} }\n", 1, 0},
        {"two expression findings", "a = { (\"x\"?)* }\nb = { b ~ \"x\" }\n", 2, 0},
        {"warning beside an error", "a = { a ~ 'z'..'a' }\n", 1, 1},
        {"warning only", "a = { 'z'..'a' }\n", 0, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const vorn_meta::GrammarProblems problems = vorn_meta::find_problems(row.text);
        // Errors that have a place in the text do not set failure, so it stays empty even for the
        // rows with errors.
        EXPECT_FALSE(problems.failure);
        // This has to be an ASSERT, since errors[0] is read further down and a shorter list would
        // be indexed out of range.
        ASSERT_EQ(problems.errors.size(), row.errors);
        EXPECT_EQ(problems.warnings.size(), row.warnings);
        const std::string message = check_message(row.text);
        if (row.errors == 0) {
            // Warnings alone do not make the check fail, so the "warning only" row has an empty
            // message too.
            EXPECT_EQ(message, "");
        } else if (message.rfind("error parsing", 0) == 0) {
            EXPECT_EQ(message, "error parsing \n" + problems.errors[0].format());
        } else {
            EXPECT_EQ(message, vorn_meta::report(problems.errors, row.text));
        }
    }
}

// U+D800 is a surrogate, so the escape names no character. The outcome is a bare message in
// failure, with no entry in errors.
TEST(GrammarProblems, WhatHasNoPlaceIsAFailure) {
    const std::vector<std::string> texts = {
        // An escape that is no Unicode scalar value.
        "a = { \"\\u{D800}\" }\n",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        const vorn_meta::GrammarProblems problems = vorn_meta::find_problems(text);
        // Stops the test before the optional is dereferenced below.
        ASSERT_TRUE(problems.failure);
        EXPECT_TRUE(problems.errors.empty());
        EXPECT_EQ(*problems.failure, check_message(text));
    }
}

}  // namespace
