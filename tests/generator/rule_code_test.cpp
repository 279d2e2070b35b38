// Rule functions as the generator prints them: each wrapper of a rule's shape as its runtime
// call, outermost first, around the body in the shape's context; the function's head and C++
// name; the layout a user reads. Which wrappers a rule gets, and the context of its body, is
// decided by `vorn_lower::rule_shape` and tested with it (lower/rule_shape_test.cpp).

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "code_test_support.hpp"
#include "emit_test_support.hpp"
#include "lower/rule_shape.hpp"

namespace {

using namespace emit_test;
using code_test::generate_rule;
using vorn::Atomicity;
using vorn_lower::Context;
using vorn_lower::Wrapper;

// The start of a rule function once its layout is folded onto one line. It stops after `return `,
// so callers append the expression and then `; }`. `id` is the emitted identifier, underscore
// included, and not the name in the grammar.
std::string head(const std::string& id) {
    return "static bool " + id + "(::vorn::ParserState<Rule>& state) { return ";
}

std::string closure(const std::string& code) {
    return "[](::vorn::ParserState<Rule>& state) { return " + code + "; }";
}

std::string atomicity_code(Atomicity atomicity) {
    switch (atomicity) {
        case Atomicity::Atomic:
            return "::vorn::Atomicity::Atomic";
        case Atomicity::CompoundAtomic:
            return "::vorn::Atomicity::CompoundAtomic";
        case Atomicity::NonAtomic:
            return "::vorn::Atomicity::NonAtomic";
    }
    return "";
}

// `inner` inside `wrapper`, as Note [rule functions] prints it.
std::string wrapped(const Wrapper& wrapper, const std::string& id, const std::string& inner) {
    switch (wrapper.kind) {
        case Wrapper::Kind::Rule:
            return "state.rule(Rule::" + id + ", " + closure(inner) + ")";
        case Wrapper::Kind::Atomic:
            return "state.atomic(" + atomicity_code(wrapper.atomicity) + ", " + closure(inner) +
                   ")";
    }
    return "";
}

TEST(RuleCode, PrintsTheRuleShapeAroundTheBody) {
    const OptimizedExpr body = seq(lit("x"), id("b"));
    const auto body_code = [](Context context) {
        const std::string skip = context == Context::NonAtomic ? "hidden::skip(state) && " : "";
        return "state.sequence(" +
               closure("state.match_string(\"x\") && " + skip + "visible::b(state)") + ")";
    };
    std::vector<Wrapper> printed;
    for (int type = 0; type <= static_cast<int>(RuleType::NonAtomic); ++type) {
        const auto ty = static_cast<RuleType>(type);
        // The skip rules' names, which change the shape, and a plain one.
        for (const std::string name : {"r", "WHITESPACE", "COMMENT"}) {
            const vorn_lower::RuleShape shape = vorn_lower::rule_shape(ty, name);
            std::string code = body_code(shape.body);
            for (auto wrapper = shape.wrappers.rbegin(); wrapper != shape.wrappers.rend();
                 ++wrapper) {
                code = wrapped(*wrapper, name, code);
                printed.push_back(*wrapper);
            }
            EXPECT_EQ(one_line(generate_rule(rule(name, ty, body))), head(name) + code + "; }")
                << name << " of type " << type;
        }
    }
    // Every wrapper was printed at least once.
    for (const Wrapper wrapper :
         {Wrapper::rule(), Wrapper::atomic(Atomicity::Atomic),
          Wrapper::atomic(Atomicity::CompoundAtomic), Wrapper::atomic(Atomicity::NonAtomic)}) {
        EXPECT_NE(std::find(printed.begin(), printed.end(), wrapper), printed.end()) << wrapper;
    }
}

// The two places are the function's own name and the `Rule::` enumerator passed to `state.rule`.
// The bounds of the range are emitted as `char32_t` literals.
TEST(RuleCode, NamesNeedingAnUnderscoreGetItInBothPlaces) {
    EXPECT_EQ(one_line(generate_rule(rule("char", RuleType::Normal, range("a", "z")))),
              head("char_") +
                  "state.rule(Rule::char_, [](::vorn::ParserState<Rule>& state) { return "
                  "state.match_range(U'a', "
                  "U'z'); }); }");
}

// What a user reads: the function head, then one statement per line in nested blocks.
TEST(RuleCode, LaysOutTheFunction) {
    // Compared without `one_line`, so the line breaks and indentation are part of what is checked
    // here.
    EXPECT_EQ(generate_rule(rule("a", RuleType::Normal, lit("x"))),
              R"(static bool a(::vorn::ParserState<Rule>& state) {
    return state.rule(Rule::a, [](::vorn::ParserState<Rule>& state) {
        return state.match_string("x");
    });
})");
    // The nested `seq` is flattened into one `state.sequence` with a single `&&` chain. The
    // closure of the first operand closes at the indentation of its `return`, and
    // `visible::digit(state)` follows on that same line. The `state.repeat` operand moves to a new
    // line under the chain's first column, which is 16 columns of indentation plus 7 for `return
    // `, and its closure is indented from there.
    EXPECT_EQ(generate_rule(rule("number", RuleType::Atomic,
                                 seq(opt(lit("-")), seq(id("digit"), rep(id("digit")))))),
              R"(static bool number(::vorn::ParserState<Rule>& state) {
    return state.rule(Rule::number, [](::vorn::ParserState<Rule>& state) {
        return state.atomic(::vorn::Atomicity::Atomic, [](::vorn::ParserState<Rule>& state) {
            return state.sequence([](::vorn::ParserState<Rule>& state) {
                return state.optional([](::vorn::ParserState<Rule>& state) {
                    return state.match_string("-");
                }) && visible::digit(state) &&
                       state.repeat([](::vorn::ParserState<Rule>& state) {
                           return visible::digit(state);
                       });
            });
        });
    });
})");
}

}  // namespace
