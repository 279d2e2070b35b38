// A calculator: a parser generated from calculator.vorn that leaves expressions flat, and a
// Pratt parser that folds them by precedence.
//
// Usage: calculator EXPRESSION...   (or one expression per line on standard input)

#include <cmath>
#include <iostream>
#include <ostream>
#include <string>
#include <string_view>

#include "Calculator.hpp"
#include "vorn/pratt_parser.hpp"

namespace calculator {

using Pair = vorn::iterators::Pair<Rule>;
using vorn::pratt_parser::Associativity;
using vorn::pratt_parser::Op;

/// Operators from loosest to tightest: `+ -`, `* /`, `^` (right-associative), unary `-`, `!`.
const vorn::pratt_parser::PrattParser<Rule>& operators() {
    static const auto parser = vorn::pratt_parser::PrattParser<Rule>()
                                   .op(Op<Rule>::infix(Rule::add, Associativity::Left) |
                                       Op<Rule>::infix(Rule::sub, Associativity::Left))
                                   .op(Op<Rule>::infix(Rule::mul, Associativity::Left) |
                                       Op<Rule>::infix(Rule::div, Associativity::Left))
                                   .op(Op<Rule>::infix(Rule::pow, Associativity::Right))
                                   .op(Op<Rule>::prefix(Rule::neg))
                                   .op(Op<Rule>::postfix(Rule::fac));
    return parser;
}

/// The value of an `expr` pair.
double evaluate(const Pair& expr) {
    return operators()
        .map_primary([](const Pair& operand) {
            return operand.as_rule() == Rule::number ? std::stod(std::string(operand.as_str()))
                                                     : evaluate(operand);
        })
        .map_prefix([](const Pair&, double value) { return -value; })
        .map_postfix([](double value, const Pair&) { return std::tgamma(value + 1); })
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
                default:
                    return std::pow(left, right);
            }
        })
        .parse(expr.into_inner());
}

/// Parses and evaluates one expression; prints its value or the rendered error.
bool run(std::string_view text, std::ostream& out) {
    const auto parsed = Calculator::parse(Rule::calculation, text);
    if (!parsed) {
        out << parsed.error() << "\n";
        return false;
    }
    out << text << " = " << evaluate(*parsed->peek()) << "\n";
    return true;
}

}  // namespace calculator

int main(int argc, char** argv) {
    bool ok = true;
    if (argc > 1) {
        for (int i = 1; i < argc; ++i) {
            ok = calculator::run(argv[i], std::cout) && ok;
        }
        return ok ? 0 : 1;
    }
    std::string line;
    while (std::getline(std::cin, line)) {
        ok = calculator::run(line, std::cout) && ok;
    }
    return ok ? 0 : 1;
}
