// A calculator: a parser written by hand on the vorn runtime (in the shape `vorn generate`
// gives its output) that leaves expressions flat, and a Pratt parser that folds them by
// precedence.
//
// The grammar, in vorn's grammar language:
//
//     calculation = _{ SOI ~ expr ~ EOI }
//     expr        =  { prefix* ~ primary ~ postfix* ~ (infix ~ prefix* ~ primary ~ postfix*)* }
//     primary     = _{ number | "(" ~ expr ~ ")" }
//     number      = @{ ASCII_DIGIT+ ~ ("." ~ ASCII_DIGIT+)? }
//     infix       = _{ add | sub | mul | div | pow }
//     add = { "+" }  sub = { "-" }  mul = { "*" }  div = { "/" }  pow = { "^" }
//     prefix      = _{ neg }
//     neg         =  { "-" }
//     postfix     = _{ fac }
//     fac         =  { "!" }
//     WHITESPACE  = _{ " " | "\t" }
//
// Usage: calculator EXPRESSION...   (or one expression per line on standard input)

#include <array>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <ostream>
#include <string>
#include <string_view>

#include "vorn/pratt_parser.hpp"
#include "vorn/vorn.hpp"

namespace calculator {

enum class Rule : std::uint8_t { expr, number, add, sub, mul, div, pow, neg, fac, EOI };

constexpr std::string_view rule_name(Rule rule) noexcept {
    constexpr std::array<std::string_view, 10> names = {"expr", "number", "add", "sub", "mul",
                                                        "div",  "pow",    "neg", "fac", "EOI"};
    return names[static_cast<std::size_t>(rule)];
}

std::ostream& operator<<(std::ostream& out, Rule rule) {
    return out << rule_name(rule);
}

using State = vorn::ParserState<Rule>;

struct rules {
    struct hidden {
        static bool skip(State& state) {
            if (state.atomicity() == vorn::Atomicity::NonAtomic) {
                return state.repeat([](auto& state) { return visible::WHITESPACE(state); });
            }
            return true;
        }
    };

    struct visible {
        static bool calculation(State& state) {
            return state.sequence([](auto& state) {
                return SOI(state) && hidden::skip(state) && expr(state) && hidden::skip(state) &&
                       EOI(state);
            });
        }

        // prefix* ~ primary ~ postfix*
        static bool operand(State& state) {
            return state.sequence([](auto& state) {
                return repeated(state, prefix) && hidden::skip(state) && primary(state) &&
                       hidden::skip(state) && repeated(state, postfix);
            });
        }

        static bool expr(State& state) {
            return state.rule(Rule::expr, [](auto& state) {
                return state.sequence([](auto& state) {
                    return operand(state) && hidden::skip(state) &&
                           repeated(state, [](State& state) {
                               return state.sequence([](auto& state) {
                                   return infix(state) && hidden::skip(state) && operand(state);
                               });
                           });
                });
            });
        }

        static bool primary(State& state) {
            return (number(state) || state.sequence([](auto& state) {
                return state.match_string("(") && hidden::skip(state) && expr(state) &&
                       hidden::skip(state) && state.match_string(")");
            }));
        }

        static bool number(State& state) {
            return state.rule(Rule::number, [](auto& state) {
                return state.atomic(vorn::Atomicity::Atomic, [](auto& state) {
                    return state.sequence([](auto& state) {
                        return ASCII_DIGIT(state) && state.repeat([](auto& state) {
                            return ASCII_DIGIT(state);
                        }) && state.optional([](auto& state) {
                            return state.sequence([](auto& state) {
                                return state.match_string(".") && ASCII_DIGIT(state) &&
                                       state.repeat([](auto& state) { return ASCII_DIGIT(state); });
                            });
                        });
                    });
                });
            });
        }

        static bool infix(State& state) {
            return (symbol(state, Rule::add, "+") || symbol(state, Rule::sub, "-") ||
                    symbol(state, Rule::mul, "*") || symbol(state, Rule::div, "/") ||
                    symbol(state, Rule::pow, "^"));
        }
        static bool prefix(State& state) { return symbol(state, Rule::neg, "-"); }
        static bool postfix(State& state) { return symbol(state, Rule::fac, "!"); }

        static bool WHITESPACE(State& state) {
            return state.atomic(vorn::Atomicity::Atomic, [](auto& state) {
                return (state.match_string(" ") || state.match_string("\t"));
            });
        }

        static bool SOI(State& state) { return state.start_of_input(); }
        static bool EOI(State& state) {
            return state.rule(Rule::EOI, [](auto& state) { return state.end_of_input(); });
        }
        static bool ASCII_DIGIT(State& state) { return state.match_range(U'0', U'9'); }

        // The generated form of `e*`: a first match, then further matches after a skip.
        template <class F>
        static bool repeated(State& state, F element) {
            return state.sequence([element](auto& state) {
                return state.optional([element](auto& state) {
                    return element(state) && state.repeat([element](auto& state) {
                        return state.sequence([element](auto& state) {
                            return hidden::skip(state) && element(state);
                        });
                    });
                });
            });
        }

        // A one-symbol operator rule such as `add = { "+" }`.
        static bool symbol(State& state, Rule rule, std::string_view text) {
            return state.rule(rule, [text](auto& state) { return state.match_string(text); });
        }
    };
};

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
    const auto parsed =
        vorn::state<Rule>(text, [](State& state) { return rules::visible::calculation(state); });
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
