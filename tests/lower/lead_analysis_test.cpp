// Next-symbol leads of chosen rules of small grammars and of JSON: where each may succeed,
// where its failure is known, and the rule attempts that failure records in either
// atomicity.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/depth_guard.hpp"
#include "base/failure.hpp"
#include "lead_test_support.hpp"

namespace {

using lead_test::AnalysedGrammar;
using lead_test::shapes_grammar;
using lead_test::skip_grammar;
using lead_test::symbols;
using vorn_lower::Context;
using vorn_lower::Lead;
using vorn_lower::LeadAnalysis;
using vorn_meta::optimizer::OptimizedExpr;
using vorn_meta::optimizer::OptimizedRule;
using Names = std::vector<std::string>;

struct Row {
    const char* name;  // the rule
    const char* may_start;
    const char* fails_known;
    Names if_non_atomic;
    Names if_atomic;
};

void check_rows(const AnalysedGrammar& grammar, const std::vector<Row>& rows) {
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Lead& lead = grammar.analysis.rule_lead(row.name);
        EXPECT_EQ(lead.may_start, symbols(row.may_start));
        EXPECT_EQ(lead.fails_known, symbols(row.fails_known));
        EXPECT_EQ(lead.if_non_atomic, row.if_non_atomic);
        EXPECT_EQ(lead.if_atomic, row.if_atomic);
        EXPECT_EQ(lead.may_start, lead.empty_start | lead.consume_start);
        EXPECT_TRUE(is_subset(lead.fails_known, lead.may_start.complement()));
        EXPECT_TRUE(is_subset(lead.passes_known, lead.empty_start));
    }
}

TEST(LeadAnalysis, RulesOfEveryShape) {
    const AnalysedGrammar grammar(shapes_grammar);
    check_rows(grammar,
               {
                   // An atomic rule: its nested rules record nothing, it records itself.
                   {"a", "a", "all but a", {"a"}, {}},
                   // An atomic rule at the start of a normal one: its record stays.
                   {"outer", "a", "all but a", {"a"}, {}},
                   // Two alternatives recording one rule each: the rule records itself.
                   {"pick", "b c", "all but b c", {"pick"}, {}},
                   // One nested record: it stays instead of the rule.
                   {"one_of", "b z", "all but b z", {"b"}, {}},
                   {"eoi", "end", "bytes", {"EOI"}, {}},
                   // Where the optional first term fails, the second one is tried there.
                   {"opt", "x y", "all but x y", {"opt"}, {}},
                   {"pred", "p", "all but p", {"pred"}, {}},
                   // A negation fails where what it negates certainly matches; it records
                   // nothing there if that calls no recording rule.
                   {"neg", "all but n end", "n end", {"neg"}, {}},
                   {"neg_rule", "all but b end", "", {}, {}},
                   // Silent rules calling each other record nothing.
                   {"neg_quiet", "bytes", "end", {"neg_quiet"}, {}},
                   {"not_a", "all but A", "A", {}, {}},
                   {"ins", "i I 0", "all but i I 0", {"ins"}, {}},
                   {"digits", "0-9 a-f A-F", "all but 0-9 a-f A-F", {"digits"}, {}},
                   // Lead bytes of U+00E9 and of U+03B1 to U+03C9.
                   {"letters", "0xc3 0xce-0xcf", "all but 0xc3 0xce-0xcf", {"letters"}, {}},
                   {"wide", "0x78-0x7f 0xc2-0xe2", "all but 0x78-0x7f 0xc2-0xe2", {"wide"}, {}},
                   // A non-atomic rule records in atomic state too, and through an atomic one.
                   {"na", "q", "all but q", {"na"}, {"na"}},
                   {"at", "q", "all but q", {"na"}, {"na"}},
                   {"nl", "0x0a 0x0d", "all but 0x0a 0x0d", {"nl"}, {}},
                   {"greek", "0xc2-0xf4", "all but 0xc2-0xf4", {"greek"}, {}},
                   // A silent rule has no record of its own.
                   {"silent", "b c", "all but b c", {"b", "c"}, {}},
                   {"calls_silent", "b c", "all but b c", {"calls_silent"}, {}},
                   // Failures after different runs of terms that record different lists:
                   // only the first run's symbols are known.
                   {"eoi_then", "", "bytes", {"EOI"}, {}},
                   {"choice_pass", "c x", "end", {}, {}},
                   // A term that passes where its inner expression fails, recording it.
                   {"opt_eoi", "b", "all but b end", {"EOI", "b"}, {}},
               });
}

TEST(LeadAnalysis, ImplicitSkipBetweenTerms) {
    const AnalysedGrammar grammar(skip_grammar);
    check_rows(grammar,
               {
                   // After a term that never consumes, the skip may consume first.
                   {"start", "a sp #", "", {}, {}},
                   {"start_atomic", "a", "", {}, {}},
                   // The skip after a term that matched nothing records nothing where
                   // neither skip rule matches.
                   {"maybe", "- 1 sp #", "all but - 1 sp #", {"maybe"}, {}},
                   {"maybe_then_empty", "- 1 sp #", "all but - 1 sp #", {"maybe_then_empty"}, {}},
                   {"many", "all", "", {}, {}},
                   // The skip rules run atomically and, being silent, record nothing.
                   {"WHITESPACE", "sp", "all but sp", {}, {}},
               });
    EXPECT_EQ(grammar.analysis.skip_start(), symbols("sp #"));
    // The same expression in the two contexts.
    // A repetition consumes where the skip after a first round that matched nothing does
    // (the validator lets such rounds through only with the stack built-ins, which consume
    // anything: hence a tree made by hand).
    const OptimizedExpr repeat = OptimizedExpr::Repeat{OptimizedExpr(
        OptimizedExpr::PositivePredicate{OptimizedExpr(OptimizedExpr::Literal{"c"})})};
    EXPECT_EQ(grammar.analysis.lead(repeat, Context::NonAtomic).consume_start, symbols("sp #"));
    EXPECT_TRUE(grammar.analysis.lead(repeat, Context::Atomic).never_consumes());
    const OptimizedExpr& body = grammar.rule("start").expr;
    EXPECT_EQ(grammar.analysis.lead(body, Context::NonAtomic).may_start, symbols("a sp #"));
    EXPECT_EQ(grammar.analysis.lead(body, Context::Atomic).may_start, symbols("a"));
}

TEST(LeadAnalysis, JsonValueAlternativesStartApart) {
    const AnalysedGrammar grammar(lead_test::read_source("examples/json/json.vorn"));
    check_rows(grammar, {
                            {"object", "{", "all but {", {"object"}, {}},
                            {"array", "[", "all but [", {"array"}, {}},
                            // Compound-atomic: recorded whatever the caller's atomicity.
                            {"string", "\"", "all but \"", {"string"}, {"string"}},
                            {"number", "- 0-9", "all but - 0-9", {"number"}, {}},
                            {"true", "t", "all but t", {"true"}, {}},
                            {"false", "f", "all but f", {"false"}, {}},
                            {"null", "n", "all but n", {"null"}, {}},
                            {"value",
                             "{ [ \" - 0-9 t f n",
                             "all but { [ \" - 0-9 t f n",
                             {"object", "array", "string", "number", "true", "false", "null"},
                             {"string"}},
                            {"member", "\"", "all but \"", {"string"}, {"string"}},
                            {"json", "{ [ \" - 0-9 t f n sp 0x09 0x0a 0x0d", "", {}, {}},
                            {"contents", "all", "", {}, {}},
                            // A string's characters end certainly, recording nothing, at its quote.
                            {"char", "all but \" 0x00-0x1f end", "\" 0x00-0x1f end", {}, {}},
                        });
    // No two alternatives of `value` may start at the same symbol.
    const auto* body = grammar.rule("value").expr.get_if<OptimizedExpr::Choice>();
    ASSERT_NE(body, nullptr);
    vorn_lower::SymbolSet seen;
    for (const OptimizedExpr* alternative : vorn_meta::optimizer::choice_alternatives(*body)) {
        const Lead lead = grammar.analysis.lead(*alternative, Context::NonAtomic);
        EXPECT_TRUE((seen & lead.may_start).none()) << *alternative;
        seen |= lead.may_start;
    }
}

TEST(LeadAnalysis, BuiltInsAndUndefinedNames) {
    const LeadAnalysis analysis(std::vector<OptimizedRule>{});
    EXPECT_EQ(analysis.rule_lead("ANY").may_start, symbols("bytes"));
    EXPECT_EQ(analysis.rule_lead("ANY").fails_known, symbols("end"));
    EXPECT_EQ(analysis.rule_lead("SOI").may_start, symbols("all"));
    EXPECT_TRUE(analysis.rule_lead("SOI").never_consumes());
    EXPECT_EQ(analysis.rule_lead("POP").may_start, symbols("all"));
    EXPECT_EQ(analysis.rule_lead("ASCII_ALPHA").may_start, symbols("a-z A-Z"));
    // ASCII letters have the property, and so may every multi-byte character.
    EXPECT_EQ(analysis.rule_lead("ALPHABETIC").may_start, symbols("a-z A-Z 0xc2-0xf4"));
    EXPECT_EQ(analysis.rule_lead("no_such_rule"), Lead::unknown());
}

TEST(LeadAnalysis, RuleThatCallsItselfFirstSaysNothing) {
    // The validator rejects left recursion; the analysis must still end, and say nothing.
    std::vector<OptimizedRule> rules;
    rules.push_back(
        OptimizedRule{"r", vorn_meta::ast::RuleType::Normal,
                      OptimizedExpr::Choice{OptimizedExpr(OptimizedExpr::Identifier{"r"}),
                                            OptimizedExpr(OptimizedExpr::Literal{"x"})}});
    const LeadAnalysis analysis(rules);
    EXPECT_EQ(analysis.rule_lead("r").may_start, symbols("all"));
    EXPECT_TRUE(analysis.rule_lead("r").fails_known.none());
}

// Long sequences and choices are walked in loops, and their records gathered without copying
// them per term; nesting beyond the thread's stack ends the analysis with a failure.
TEST(LeadAnalysis, LongChainsAndTooDeepNesting) {
    using vorn_meta::ast::RuleType;
    constexpr int length = 100000;
    const auto literal = [](std::string text) {
        return OptimizedExpr(OptimizedExpr::Literal{std::move(text)});
    };
    OptimizedExpr terms = literal("y");
    OptimizedExpr alternatives = literal("z");
    OptimizedExpr nested = literal("n");
    for (int i = 0; i < length; ++i) {
        OptimizedExpr maybe_b =
            OptimizedExpr::Optional{OptimizedExpr(OptimizedExpr::Identifier{"b"})};
        terms = OptimizedExpr::Sequence{std::move(maybe_b), std::move(terms)};
        alternatives = OptimizedExpr::Choice{
            literal(std::string(1, static_cast<char>('a' + i % 3))), std::move(alternatives)};
        nested = OptimizedExpr::Optional{std::move(nested)};
    }
    std::vector<OptimizedRule> rules;
    rules.push_back(OptimizedRule{"b", RuleType::Normal, literal("b")});
    rules.push_back(OptimizedRule{"terms", RuleType::Normal, std::move(terms)});
    rules.push_back(OptimizedRule{"alternatives", RuleType::Silent, std::move(alternatives)});
    const LeadAnalysis analysis(rules);
    EXPECT_EQ(analysis.rule_lead("terms").may_start, symbols("b y"));
    EXPECT_EQ(analysis.rule_lead("terms").fails_known, symbols("all but b y"));
    EXPECT_EQ(analysis.rule_lead("terms").if_non_atomic, Names{"terms"});
    EXPECT_EQ(analysis.rule_lead("alternatives").may_start, symbols("a-c z"));

    rules.push_back(OptimizedRule{"nested", RuleType::Normal, std::move(nested)});
    try {
        const LeadAnalysis deep(rules);
        ADD_FAILURE() << "no failure";
    } catch (const vorn_base::Failure& failure) {
        EXPECT_STREQ(failure.what(), vorn_base::too_deep_message);
    }
}

}  // namespace
