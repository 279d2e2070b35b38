// The front end's one run: its stages' findings as values, the same ones its message renders,
// and the checks of a large grammar beside the later stages.

#include "meta/front_end.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/depth_guard.hpp"
#include "base/failure.hpp"
#include "meta/report.hpp"
#include "meta/validator.hpp"

namespace {

// `rules` rules that pass every check, after `head`.
std::string grammar_of(std::string head, int rules) {
    for (int i = 0; i < rules; ++i) {
        head += "r" + std::to_string(i) + " = { \"x\" }\n";
    }
    return head;
}

// The run up to the checks, as an editor asks for it.
vorn_meta::FrontEndResult problems_of(std::string_view text) {
    vorn_meta::FrontEndOptions options;
    options.last = vorn_meta::LastStage::check;
    return vorn_meta::run_front_end(text, options);
}

TEST(FrontEnd, RejectionsHoldTheErrorsTheMessageRenders) {
    struct Row {
        const char* name;
        std::string text;
        std::size_t errors;  // how many errors the rejection holds
        std::size_t warnings;
    };
    const std::vector<Row> rows = {
        {"sound", "a = { \"x\" }\n", 0, 0},
        {"syntax error", "a = { \"x\" ~ }\n", 1, 0},
        {"two undefined rules", "a = { b ~ c }\n", 2, 0},
        {"keyword and duplicate", "ANY = { \"x\" }\nb = { \"y\" }\nb = { \"z\" }\n", 2, 0},
        {"number too large", "a = { \"x\"{99999999999} }\n", 1, 0},
        {"conversion before the checks", "a = { a }\nb = { c{0} }\n", 1, 0},
        {"two expression findings", "a = { (\"x\"?)* }\nb = { b ~ \"x\" }\n", 2, 0},
        {"warning beside an error", "a = { a ~ 'z'..'a' }\n", 1, 1},
        {"warning only", "a = { 'z'..'a' }\n", 0, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const vorn_meta::FrontEndResult result = problems_of(row.text);
        EXPECT_EQ(result.warnings.size(), row.warnings);
        std::string thrown;
        try {
            static_cast<void>(vorn_meta::check_grammar(row.text));
        } catch (const vorn_base::Failure& failure) {
            thrown = failure.what();
        }
        if (row.errors == 0) {
            EXPECT_FALSE(result.rejection);
            EXPECT_EQ(thrown, "");
            continue;
        }
        ASSERT_TRUE(result.rejection);
        const vorn_meta::Rejection& rejection = *result.rejection;
        ASSERT_EQ(rejection.errors.size(), row.errors);
        EXPECT_EQ(thrown, rejection.message);
        if (rejection.message.rfind("error parsing", 0) == 0) {
            EXPECT_FALSE(result.pairs);
            EXPECT_EQ(rejection.message, "error parsing\n" + rejection.errors[0].format());
        } else {
            EXPECT_TRUE(result.pairs);
            EXPECT_EQ(rejection.message, vorn_meta::report(rejection.errors, row.text));
        }
    }
}

TEST(FrontEnd, TheChecksFindEveryExpressionError) {
    const std::string text = "a = { a }\nb = { b ~ \"x\" }\nc = { \"\"* }";
    const vorn_meta::FrontEndResult result = problems_of(text);
    ASSERT_TRUE(result.rejection);
    const vorn_meta::parser::Errors expected =
        vorn_meta::validator::validate_ast(result.positioned_rules);
    ASSERT_GE(expected.size(), 3u);
    ASSERT_EQ(result.rejection->errors.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(result.rejection->errors[i].format(), expected[i].format());
    }
}

TEST(FrontEnd, WhatHasNoPlaceIsAFailureWithoutErrors) {
    // An escape that is no Unicode scalar value.
    const std::string text = "a = { \"\\u{D800}\" }\n";
    const vorn_meta::FrontEndResult result = problems_of(text);
    ASSERT_TRUE(result.rejection);
    EXPECT_TRUE(result.rejection->errors.empty());
    EXPECT_THROW(
        {
            try {
                static_cast<void>(vorn_meta::check_grammar(text));
            } catch (const vorn_base::Failure& failure) {
                EXPECT_EQ(result.rejection->message, failure.what());
                throw;
            }
        },
        vorn_base::Failure);
}

// A walk out of stack after the conversion names the most deeply nested rule, at its name; a
// chain of `~` or `|` nests one level however long. Other failures keep their message.
TEST(FrontEnd, AGrammarTooDeepNamesItsDeepestRule) {
    struct Row {
        const char* name;
        std::string text;
        const char* failure;
        const char* expected;  // in the message; nullptr for a rejection of no place
    };
    const Row rows[] = {
        {"the rule with more operators", "a = { \"a\" }\nb = { !(\"b\")* }\n",
         vorn_base::too_deep_message,
         "--> 2:1\n  |\n2 | b = { !(\"b\")* }\n  | ^\n  |\n  = rule b is nested too deeply"},
        {"a long chain is one level",
         "a = { \"a\" | \"b\" | \"c\" | \"d\" | \"e\" }\nb = { !\"b\" ~ \"c\" ~ \"d\" }\n",
         vorn_base::too_deep_message, "= rule b is nested too deeply"},
        {"the first of equally deep rules", "a = { !\"a\" }\nb = { &\"b\" }\n",
         vorn_base::too_deep_message, "--> 1:1"},
        {"another failure", "a = { !\"a\" }\n", "out of names", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        vorn_meta::FrontEndOptions options;
        options.beside_checks = [&row](vorn_meta::FrontEndResult&) {
            throw vorn_base::Failure(row.failure);
        };
        const vorn_meta::FrontEndResult result = vorn_meta::run_front_end(row.text, options);
        ASSERT_TRUE(result.rejection);
        if (row.expected == nullptr) {
            EXPECT_TRUE(result.rejection->errors.empty());
            EXPECT_EQ(result.rejection->message, row.failure);
        } else {
            EXPECT_EQ(result.rejection->errors.size(), 1u);
            EXPECT_NE(result.rejection->message.find(row.expected), std::string::npos)
                << result.rejection->message;
        }
    }
}

// Each option stops the run where its user needs it, and leaves out what it does not ask for.
TEST(FrontEnd, StopsAtTheLastStageAsked) {
    const std::string text = "a = { b ~ 'z'..'a' }\nb = { \"x\" }\n";
    struct Row {
        const char* name;
        vorn_meta::LastStage last;
        bool optimized;
        bool warned;
    };
    const Row rows[] = {
        {"convert", vorn_meta::LastStage::convert, false, false},
        {"check", vorn_meta::LastStage::check, false, true},
        {"optimize", vorn_meta::LastStage::optimize, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        vorn_meta::FrontEndOptions options;
        options.last = row.last;
        const vorn_meta::FrontEndResult result = vorn_meta::run_front_end(text, options);
        EXPECT_FALSE(result.rejection);
        EXPECT_EQ(result.positioned_rules.size(), 2u);
        EXPECT_EQ(!result.rules.empty(), row.optimized);
        EXPECT_EQ(!result.warnings.empty(), row.warned);
    }
    // Without the name checks an undefined rule still converts.
    vorn_meta::FrontEndOptions unnamed;
    unnamed.check_names = false;
    unnamed.last = vorn_meta::LastStage::convert;
    EXPECT_FALSE(vorn_meta::run_front_end("a = { c }\n", unnamed).rejection);
    EXPECT_TRUE(vorn_meta::run_front_end("a = { c }\n").rejection);
}

// The work beside the checks runs once the rules are optimized; for a small grammar only when
// its checks passed, which it ran first, and for a large one beside them. Whatever it throws is
// the run's outcome only when every check passed.
TEST(FrontEnd, AFailedCheckTakesThePlaceOfWhatTheWorkBesideThrew) {
    constexpr std::string_view bad = "w = { \"\"* }\n";
    enum class Throws { nothing, failure, other };
    struct Row {
        const char* name;
        std::string text;
        Throws throws;
        bool runs_beside;          // the work beside the checks is called
        std::string_view outcome;  // in the rejection's message, or in what reaches the caller
    };
    const Row rows[] = {
        {"small sound", grammar_of("", 4), Throws::nothing, true, ""},
        {"small failing a check", grammar_of(std::string(bad), 4), Throws::other, false,
         "repeat infinitely"},
        {"large sound", grammar_of("", 2048), Throws::nothing, true, ""},
        {"large sound, work failing", grammar_of("", 2048), Throws::failure, true, "work beside"},
        {"large sound, work throwing", grammar_of("", 2048), Throws::other, true, "work beside"},
        {"large failing a check, work failing", grammar_of(std::string(bad), 2048), Throws::failure,
         true, "repeat infinitely"},
        {"large failing a check, work throwing", grammar_of(std::string(bad), 2048), Throws::other,
         true, "repeat infinitely"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        bool ran = false;
        vorn_meta::FrontEndOptions options;
        options.beside_checks = [&row, &ran](vorn_meta::FrontEndResult& result) {
            ran = true;
            EXPECT_EQ(result.rules.size(), result.positioned_rules.size());
            switch (row.throws) {
                case Throws::nothing:
                    return;
                case Throws::failure:
                    throw vorn_base::Failure("work beside");
                case Throws::other:
                    throw std::runtime_error("work beside");
            }
        };
        std::string outcome;
        try {
            const vorn_meta::FrontEndResult result = vorn_meta::run_front_end(row.text, options);
            if (result.rejection) {
                outcome = result.rejection->message;
            }
        } catch (const std::runtime_error& error) {
            outcome = error.what();
        }
        EXPECT_EQ(ran, row.runs_beside);
        if (row.outcome.empty()) {
            EXPECT_EQ(outcome, "");
        } else {
            EXPECT_NE(outcome.find(row.outcome), std::string::npos) << outcome;
        }
    }
}

}  // namespace
