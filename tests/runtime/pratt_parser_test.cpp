/*
 * Tests the Pratt parser, which folds a flat sequence of pairs into one value by operator
 * precedence. Rules are registered with op(), where later calls bind tighter; map_primary,
 * map_prefix, map_postfix and map_infix supply the functions that build the value, and parse()
 * runs the fold. flat_pairs makes the input from a string without a grammar, and bracket turns the
 * fold into a parenthesised string so that grouping can be compared as text. Further tests cover
 * binding powers, stateful functions, very long inputs, error messages and other ranges.
 */
#include "vorn/pratt_parser.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "vorn/internal_error.hpp"
#include "vorn/iterators/pairs.hpp"

namespace calc {

// The enumerator order is also the index into the names in rule_name, so a new rule has to be
// added at the same place in both.
enum class Rule : std::uint8_t { num, add, sub, mul, pow, neg, fac, x, y };

// Being in the same namespace as Rule lets an unqualified rule_name(rule) call find it by
// argument-dependent lookup. The index is not checked, so a value outside the enumerators would
// read past the array.
constexpr std::string_view rule_name(Rule rule) noexcept {
    constexpr std::array<std::string_view, 9> names = {"num", "add", "sub", "mul", "pow",
                                                       "neg", "fac", "x",   "y"};
    return names[static_cast<std::size_t>(rule)];
}

}  // namespace calc

namespace {

using calc::Rule;
using vorn::pratt_parser::Associativity;
using vorn::pratt_parser::Op;
using vorn::pratt_parser::PrattParser;
using Pair = vorn::iterators::Pair<Rule>;
using Pairs = vorn::iterators::Pairs<Rule>;

// One flat pair per character: digits are operands, the rest operators ('~' is prefix neg).
Pairs flat_pairs(std::string_view text) {
    std::vector<vorn::QueueableToken<Rule>> queue;
    for (std::size_t i = 0; i < text.size(); ++i) {
        Rule rule = Rule::num;
        switch (text[i]) {
            case '+':
                rule = Rule::add;
                break;
            case '-':
                rule = Rule::sub;
                break;
            case '*':
                rule = Rule::mul;
                break;
            case '^':
                rule = Rule::pow;
                break;
            case '~':
                rule = Rule::neg;
                break;
            case '!':
                rule = Rule::fac;
                break;
            case 'x':
                rule = Rule::x;
                break;
            case 'y':
                rule = Rule::y;
                break;
            // Characters without a case of their own, not just digits, keep Rule::num and become
            // operands.
            default:
                break;
        }
        // Each character adds two tokens: a start holding the index of its end token, and an end
        // holding the rule. In "1+2" the + gets tokens 2 and 3, so its start points to 3 and its
        // text runs from byte 1 to 2. The index must be taken before the first push_back, or the
        // start would point one token too far.
        const std::size_t at = queue.size();
        queue.push_back(vorn::QueueableToken<Rule>::start(at + 1, i));
        queue.push_back(vorn::QueueableToken<Rule>::end(rule, i + 1));
    }
    return Pairs::new_(std::move(queue), text);
}

const PrattParser<Rule>& arithmetic() {
    // Built on first use and then shared by the tests that call it. Levels run from loosest to
    // tightest: add and sub, mul, pow, neg, fac. Joining two ops with | puts them on one level,
    // which is why "1-2+3" groups from the left.
    static const PrattParser<Rule> parser =
        PrattParser<Rule>()
            .op(Op<Rule>::infix(Rule::add, Associativity::Left) |
                Op<Rule>::infix(Rule::sub, Associativity::Left))
            .op(Op<Rule>::infix(Rule::mul, Associativity::Left))
            .op(Op<Rule>::infix(Rule::pow, Associativity::Right))
            .op(Op<Rule>::prefix(Rule::neg))
            .op(Op<Rule>::postfix(Rule::fac));
    return parser;
}

// Fully parenthesised form of the fold.
std::string bracket(std::string_view text) {
    // The functions receive operands that are already folded, so the parentheses show the
    // grouping. For "1+2*3" the * is folded first to "(2*3)", and + then yields "(1+(2*3))".
    return arithmetic()
        .map_primary([](const Pair& p) { return std::string(p.as_str()); })
        .map_prefix(
            [](const Pair& op, std::string r) { return "(" + std::string(op.as_str()) + r + ")"; })
        .map_postfix(
            [](std::string l, const Pair& op) { return "(" + l + std::string(op.as_str()) + ")"; })
        .map_infix([](std::string l, const Pair& op, std::string r) {
            return "(" + l + std::string(op.as_str()) + r + ")";
        })
        .parse(flat_pairs(text));
}

TEST(PrattParser, PrecedenceAndAssociativity) {
    struct Row {
        std::string_view input;
        std::string_view expected;
    };
    // The last row uses four levels: 6! is taken first, ^ groups from the right into 4^(5^(6!)), *
    // takes that as its right operand, and + joins it to the (1-2) already folded on the left.
    const Row rows[] = {
        {"1", "1"},
        {"1-2-3", "((1-2)-3)"},
        {"1+2*3", "(1+(2*3))"},
        {"1*2+3", "((1*2)+3)"},
        {"2^3^4", "(2^(3^4))"},
        {"~1^2", "((~1)^2)"},  // neg is registered after ^, so it binds tighter
        {"~1*2", "((~1)*2)"},
        {"1!^2", "((1!)^2)"},
        {"~1!", "(~(1!))"},
        {"~~1", "(~(~1))"},
        {"1-2+3*4^5^6!", "((1-2)+(3*(4^(5^(6!)))))"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(bracket(row.input), row.expected) << row.input;
    }
}

TEST(PrattParser, EachOpCallOpensATighterLevel) {
    PrattParser<Rule> parser;
    parser.op(Op<Rule>::infix(Rule::x, Associativity::Left));
    parser.op(Op<Rule>::infix(Rule::y, Associativity::Left));
    // The second member is the binding power. The first op() call gives 20 and each further call
    // adds 10; a rule that was not registered gives an empty result.
    EXPECT_EQ(parser.get(Rule::x)->second, 20U);
    EXPECT_EQ(parser.get(Rule::y)->second, 30U);
    EXPECT_FALSE(parser.get(Rule::num));
    // Holds the parser by reference, so a later op() call would change how this lambda groups.
    // Both uses come before x is registered again.
    auto fold = [&parser](std::string_view text) {
        return parser.map_primary([](const Pair& p) { return std::string(p.as_str()); })
            .map_infix([](std::string l, const Pair& op, std::string r) {
                return "(" + l + std::string(op.as_str()) + r + ")";
            })
            .parse(flat_pairs(text));
    };
    // y, at 30, binds tighter than x, at 20, so 2y3 is grouped first here, and 1y2 in the next
    // line.
    EXPECT_EQ(fold("1x2y3"), "(1x(2y3))");
    EXPECT_EQ(fold("1y2x3"), "((1y2)x3)");
    parser.op(Op<Rule>::infix(Rule::x, Associativity::Left));  // re-registering replaces
    // Registering again does not reuse the old level: the third op() call moves x from 20 to 40,
    // now above y's 30.
    EXPECT_EQ(parser.get(Rule::x)->second, 40U);
}

TEST(PrattParser, FunctionsMayKeepState) {
    std::vector<std::string> calls;
    const std::string result =
        arithmetic()
            .map_primary([&calls](const Pair& p) {
                calls.push_back(std::string(p.as_str()));
                return std::string(p.as_str());
            })
            .map_infix([&calls, n = 0](std::string l, const Pair& op, std::string r) mutable {
                calls.push_back(std::string(op.as_str()) + std::to_string(++n));
                return l + r;
            })
            .parse(flat_pairs("1+2*3"));
    EXPECT_EQ(result, "123");
    // An infix function runs after both of its operands are folded: the three primaries come
    // first, then the tighter *, then +.
    EXPECT_EQ(calls, (std::vector<std::string>{"1", "2", "3", "*1", "+2"}));
}

TEST(PrattParser, ASingleOperandNeedsNoOperatorFunctions) {
    // The result type comes from the primary function, here int. Operator functions are needed
    // when their operator occurs, not when parse() is called.
    const int value =
        arithmetic().map_primary([](const Pair&) { return 7; }).parse(flat_pairs("5"));
    EXPECT_EQ(value, 7);
}

TEST(PrattParser, LongRunsDoNotDeepenTheStack) {
    // Each of the 500,000 prefixes waits for the operand behind it. A parser that called itself
    // once per prefix would need as many stack frames.
    const std::string prefixes = std::string(500'000, '~') + "1";
    const int negations = arithmetic()
                              .map_primary([](const Pair&) { return 0; })
                              .map_prefix([](const Pair&, int r) { return r + 1; })
                              .parse(flat_pairs(prefixes));
    EXPECT_EQ(negations, 500'000);
    std::string powers = "1";
    // Right-associative ^ nests to the right, the other shape that makes a recursive parser go
    // deep. The fold adds 1 per nested level, so 200,000 operators in a chain give 200,000.
    for (int i = 0; i < 200'000; ++i) {
        powers += "^1";
    }
    const int depth = arithmetic()
                          .map_primary([](const Pair&) { return 0; })
                          .map_infix([](int l, const Pair&, int r) { return std::max(l, r) + 1; })
                          .parse(flat_pairs(powers));
    EXPECT_EQ(depth, 200'000);
}

TEST(PrattParser, StopsWhenPairsDoNotAlternate) {
    struct Row {
        std::string_view input;
        std::string_view message;
    };
    // "1-" gives the same message as the empty input because the operand after - is looked for
    // where no pairs are left. In "12" the 2 stands where an operator is due; + and ~ are
    // registered, but not for the place where they occur. "1x2" parses as infix and stops when the
    // missing function is needed.
    const Row rows[] = {
        {"", "Pratt parsing expects non-empty Pairs"},
        {"1-", "Pratt parsing expects non-empty Pairs"},
        {"12", "Expected operator, found 2"},
        {"+1", "Expected prefix or primary expression, found +"},
        {"1~2", "Expected postfix or infix expression, found ~"},
        {"1x2", "Could not map x, no `.map_infix(...)` specified"},
    };
    PrattParser<Rule> parser;
    parser.op(Op<Rule>::infix(Rule::add, Associativity::Left));
    parser.op(Op<Rule>::infix(Rule::sub, Associativity::Left) | Op<Rule>::prefix(Rule::neg));
    parser.op(Op<Rule>::infix(Rule::x, Associativity::Left));
    for (const Row& row : rows) {
        try {
            static_cast<void>(parser.map_primary([](const Pair&) { return 0; })
                                  .map_prefix([](const Pair&, int r) { return r; })
                                  .parse(flat_pairs(row.input)));
            // ADD_FAILURE records the failure and goes on to the next row, where FAIL would leave
            // the test.
            ADD_FAILURE() << row.input << " did not stop";
        } catch (const vorn::InternalError& e) {
            EXPECT_EQ(std::string_view(e.what()), row.message) << row.input;
        }
    }
    // Takes the map as auto because each chain of map_ calls can have its own type. "no stop"
    // comes back if parse() succeeds, so the comparison fails with readable text.
    auto message = [](auto map, std::string_view text) {
        try {
            static_cast<void>(map.parse(flat_pairs(text)));
        } catch (const vorn::InternalError& e) {
            return std::string(e.what());
        }
        return std::string("no stop");
    };
    // A copy gets the postfix operator, leaving parser as it was. Without fac registered, ! would
    // not count as an operator and the missing map_postfix would not be reached.
    PrattParser<Rule> with_postfix = parser;
    with_postfix.op(Op<Rule>::postfix(Rule::fac));
    EXPECT_EQ(message(parser.map_primary([](const Pair&) { return 0; }), "~1"),
              "Could not map ~, no `.map_prefix(...)` specified");
    EXPECT_EQ(message(with_postfix.map_primary([](const Pair&) { return 0; }), "1!"),
              "Could not map !, no `.map_postfix(...)` specified");
}

TEST(PrattParser, ParsesAnyRangeOfPairs) {
    // Kept in a variable because begin() and end() must come from the same Pairs object.
    const Pairs pairs = flat_pairs("1+2");
    std::vector<Pair> vector(pairs.begin(), pairs.end());
    const std::string text =
        arithmetic()
            .map_primary([](const Pair& p) { return std::string(p.as_str()); })
            .map_infix([](std::string l, const Pair&, std::string r) { return l + "|" + r; })
            .parse(vector);
    EXPECT_EQ(text, "1|2");
}

}  // namespace
