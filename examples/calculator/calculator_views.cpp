// The calculator again, through the typed views that the parser's header declares beside the
// pairs: each child of an `expr` is visited as the view of its rule (an overload per rule in
// place of a switch over the pair's rule), which turns the flat run of operands and operators
// into a list that precedence climbing folds.
//
// Usage: calculator_views EXPRESSION...   (or one expression per line on standard input)

#include <cmath>
#include <cstddef>
#include <iostream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "Calculator.hpp"

namespace calculator {

namespace {

// One item of an expression's flat run: an operand's value or an operator.
struct Item {
    enum class Kind { operand, prefix, infix, postfix };
    Kind kind;
    double value;  // of an operand
    char op;       // of an operator: + - * / ^ for infix, - prefix, ! postfix
};

double evaluate(const views::expr& expr);

// Appends the item of each child of an `expr`, by the child's view type.
class Flatten {
  public:
    explicit Flatten(std::vector<Item>& items) : items_(items) {}

    void operator()(const views::number& number) {
        items_.push_back({Item::Kind::operand, std::stod(std::string(number.text())), 0});
    }
    // A parenthesized expression: its value.
    void operator()(const views::expr& expr) {
        items_.push_back({Item::Kind::operand, evaluate(expr), 0});
    }
    void operator()(const views::add& /*op*/) { infix('+'); }
    void operator()(const views::sub& /*op*/) { infix('-'); }
    void operator()(const views::mul& /*op*/) { infix('*'); }
    void operator()(const views::div& /*op*/) { infix('/'); }
    void operator()(const views::pow& /*op*/) { infix('^'); }
    void operator()(const views::neg& /*op*/) { items_.push_back({Item::Kind::prefix, 0, '-'}); }
    void operator()(const views::fac& /*op*/) { items_.push_back({Item::Kind::postfix, 0, '!'}); }
    // `visit_view` takes every view type of the grammar; no `expr` holds an `EOI`.
    void operator()(const views::EOI& /*end*/) {}

  private:
    void infix(char op) { items_.push_back({Item::Kind::infix, 0, op}); }

    std::vector<Item>& items_;
};

// Folds a flat run by precedence: `+ -` loosest, then `* /`, then `^` (right-associative); the
// prefix `-` binds tighter than any infix operator and the postfix `!` tighter still.
class Folder {
  public:
    explicit Folder(const std::vector<Item>& items) : items_(items) {}

    double fold(int least) {
        double left = unary();
        while (at_ < items_.size() && items_[at_].kind == Item::Kind::infix &&
               precedence(items_[at_].op) >= least) {
            const char op = items_[at_++].op;
            const double right = fold(op == '^' ? precedence(op) : precedence(op) + 1);
            left = apply(left, op, right);
        }
        return left;
    }

  private:
    static int precedence(char op) { return op == '^' ? 3 : op == '*' || op == '/' ? 2 : 1; }

    static double apply(double left, char op, double right) {
        switch (op) {
            case '+':
                return left + right;
            case '-':
                return left - right;
            case '*':
                return left * right;
            case '/':
                return left / right;
            default:
                return std::pow(left, right);
        }
    }

    double unary() {
        if (items_[at_].kind == Item::Kind::prefix) {
            ++at_;
            return -unary();
        }
        double value = items_[at_++].value;
        while (at_ < items_.size() && items_[at_].kind == Item::Kind::postfix) {
            ++at_;
            value = std::tgamma(value + 1);
        }
        return value;
    }

    const std::vector<Item>& items_;
    std::size_t at_ = 0;
};

double evaluate(const views::expr& expr) {
    std::vector<Item> items;
    vorn::visit_children(expr, Flatten(items));
    return Folder(items).fold(1);
}

// Parses and evaluates one expression; prints its value or the rendered error.
bool run(std::string_view text, std::ostream& out) {
    const auto parsed = Calculator::parse(Rule::calculation, text);
    if (!parsed) {
        out << parsed.error() << "\n";
        return false;
    }
    // `calculation = _{ SOI ~ expr ~ EOI }` is silent: its first pair is the expression's.
    out << text << " = " << evaluate(views::expr(*parsed->peek())) << "\n";
    return true;
}

}  // namespace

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
