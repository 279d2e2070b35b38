// The code of docs/runtime.md, compiled and run: walking pairs, a positioned error of one's
// own, escaped rule names and a recursive Pratt parser, over the calculator example's grammar.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "Calculator.hpp"
#include "Escaping.hpp"
#include "vorn/pratt_parser.hpp"

namespace calculator {
namespace {

using Pair = vorn::iterators::Pair<Rule>;
using vorn::pratt_parser::Associativity;
using vorn::pratt_parser::Op;

TEST(RuntimeGuide, WalkingPairs) {
    // Kept in a named string because the pairs are views into the input and must not outlive it.
    const std::string text = "1 + 2 * (3 - 4)";
    const auto result = Calculator::parse(Rule::calculation, text);
    ASSERT_TRUE(result) << result.error();
    const Pair expr = *result->peek();  // `calculation` is silent: `expr` is on top
    EXPECT_EQ(expr.as_rule(), Rule::expr);
    EXPECT_EQ(expr.as_str(), text);

    std::vector<std::string_view> operands;
    // of_rule looks only at the direct children, so the 3 and 4 inside the parentheses are not
    // among the operands.
    for (const Pair& number : expr.into_inner().of_rule(Rule::number)) {
        operands.push_back(number.as_str());
    }
    EXPECT_EQ(operands, (std::vector<std::string_view>{"1", "2"}));

    const auto children = expr.into_inner();
    EXPECT_EQ(children.size(), 5U);  // 1 + 2 * expr, the last one inside the parentheses
    // The parentheses make no pair of their own: "(" is at column 9 and the nested expr starts
    // after it, at column 10. Columns count from 1, while nth counts from 0.
    EXPECT_EQ(children.nth(4)->line_col(), (std::pair<std::size_t, std::size_t>{1, 10}));

    // flatten also walks into nested pairs, so it finds all four numbers where of_rule found two.
    const auto numbers = expr.into_inner().flatten();
    EXPECT_EQ(std::count_if(numbers.begin(), numbers.end(),
                            [](const Pair& pair) { return pair.as_rule() == Rule::number; }),
              4);
}

TEST(RuntimeGuide, ErrorOfOnesOwn) {
    const std::string text = "1 / 0";
    const auto result = Calculator::parse(Rule::calculation, text);
    ASSERT_TRUE(result);
    // The children are 1, the operator and 0, so index 2 is the divisor. Its span starts at byte
    // 4, which the message shows as column 5.
    const Pair zero = *result->peek()->into_inner().nth(2);
    const auto error = vorn::error::Error<Rule>::new_from_span(
        vorn::error::ErrorVariant<Rule>::custom("division by zero"), zero.as_span());
    EXPECT_EQ(error.with_path("input.txt").format(),
              " --> input.txt:1:5\n"
              "  |\n"
              "1 | 1 / 0\n"
              "  |     ^\n"
              "  |\n"
              "  = division by zero");
}

TEST(RuntimeGuide, EscapedRuleNames) {
    using gen::escaping::Rule;
    // The enumerators carry an underscore because `class` is a keyword and NULL a macro; rule_name
    // gives back the grammar's spelling. The unqualified call finds gen::escaping::rule_name
    // through the type of its argument.
    EXPECT_EQ(rule_name(Rule::class_), "class");
    EXPECT_EQ(rule_name(Rule::NULL_), "NULL");
}

// The guide's evaluator: one Pratt parser, built once in a variable, folding each `expr` and,
// through `evaluate`, the parenthesised ones inside it.
double evaluate(const Pair& expr) {
    // Initialised on the first call and then shared by every nested call. Building it does not
    // call evaluate, so the recursion never re-enters the initialisation.
    static const auto pratt = [] {
        vorn::pratt_parser::PrattParser<Rule> parser;
        // Operators joined with | share one precedence level, and each later call to op binds
        // tighter than the ones before. The order of these calls is therefore the precedence
        // table: sums, products, powers, then negation.
        parser.op(Op<Rule>::infix(Rule::add, Associativity::Left) |
                  Op<Rule>::infix(Rule::sub, Associativity::Left));
        parser.op(Op<Rule>::infix(Rule::mul, Associativity::Left) |
                  Op<Rule>::infix(Rule::div, Associativity::Left));
        // Right associativity makes 2 ^ 3 ^ 2 mean 2 ^ 9 = 512; grouping from the left would give
        // 8 ^ 2 = 64.
        parser.op(Op<Rule>::infix(Rule::pow, Associativity::Right));
        parser.op(Op<Rule>::prefix(Rule::neg));
        return parser;
    }();
    return pratt
        .map_primary([](const Pair& operand) {
            // as_str gives a view and std::stod needs a string, hence the copy. An operand that is
            // not a number is taken to be a nested expr, whose children are folded by a new call.
            return operand.as_rule() == Rule::number ? std::stod(std::string(operand.as_str()))
                                                     : evaluate(operand);  // a nested expr
        })
        .map_prefix([](const Pair&, double value) { return -value; })
        .map_infix([](double left, const Pair& op, double right) {
            switch (op.as_rule()) {
                case Rule::add:
                    return left + right;
                case Rule::sub:
                    return left - right;
                case Rule::mul:
                    return left * right;
                case Rule::div:
                    return left / right;
                // Reached for Rule::pow, the one registered infix operator without a case. A new
                // infix operator needs its own case, or it would be computed as a power.
                default:
                    return std::pow(left, right);
            }
        })
        .parse(expr.into_inner());
}

TEST(RuntimeGuide, RecursivePrattParser) {
    // Each row tests one property: precedence, parentheses, right associativity, and a prefix on a
    // nested expr. In the last, (2 - 5) gives -3, the prefix turns it into 3, and times 2 that is
    // 6.
    const struct {
        const char* text;
        double value;
    } rows[] = {{"1 + 2 * 3", 7}, {"(1 + 2) * 3", 9}, {"2 ^ 3 ^ 2", 512}, {"-(2 - 5) * 2", 6}};
    for (const auto& row : rows) {
        const auto result = Calculator::parse(Rule::calculation, row.text);
        ASSERT_TRUE(result) << row.text;
        EXPECT_EQ(evaluate(*result->peek()), row.value) << row.text;
    }
}

}  // namespace
}  // namespace calculator
