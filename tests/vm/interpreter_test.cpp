// The interpreter on its own: rule names and order, calls, limits and contract violations.
// Agreement with generated parsers is the differential test's business.

#include "settings_guard.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/failure.hpp"
#include "meta/validator.hpp"
#include "vm/interpreter.hpp"
#include "vorn/settings.hpp"

namespace {

using vorn_vm::Interpreter;
using vorn_vm::Rule;
using vorn_vm::rule_name;

// The name must be one that `find_rule` knows, because its result is dereferenced straight away.
// Success and failure both become one string, so a test can check either with a single comparison.
std::string outcome(const Interpreter& vm, std::string_view rule, std::string_view input) {
    const vorn_vm::ParseResult result = vm.parse(*vm.find_rule(rule), input);
    return result ? result->to_alternate_string() : "error: " + result.error().message();
}

std::vector<std::string> names(const Interpreter& vm) {
    std::vector<std::string> out;
    for (const Rule rule : vm.rules()) {
        out.emplace_back(rule_name(rule));
    }
    return out;
}

using vm_test::SettingsGuard;

TEST(Interpreter, ParsesWithTheGrammarsRules) {
    const Interpreter vm = Interpreter::from_grammar(
        "list = { SOI ~ item ~ (\",\" ~ item)* ~ EOI }\n"
        "item = @{ ASCII_DIGIT+ }\n"
        "WHITESPACE = _{ \" \" }\n");
    // Spans are half-open byte offsets: in `1, 22 ,3` the digits of 22 sit at 3 and 4, giving
    // item(3, 5). The spaces at 2 and 5 are skipped between parts of the sequence and leave no
    // pair, since WHITESPACE is silent.
    EXPECT_EQ(outcome(vm, "list", "1, 22 ,3"),
              "[list(0, 8, [item(0, 1), item(3, 5), item(7, 8), EOI(8, 8)])]");
    // EOI is also tried, at 1, once the repetition gives up the comma, but the attempt at `item`
    // got further, to 2, so the message names `item` alone.
    EXPECT_EQ(outcome(vm, "list", "1,"), "error: expected item");
}

TEST(Interpreter, RulesComeInTheOrderOfTheGeneratedEnumeration) {
    // `EOI` first when called, then definition order; errors list rules in that order.
    const Interpreter vm = Interpreter::from_grammar(
        "top = { SOI ~ \"-\" ~ (zeta | alpha) ~ EOI }\nzeta = { \"z\" }\nalpha = { \"a\" }\n");
    EXPECT_EQ(names(vm), (std::vector<std::string>{"EOI", "top", "zeta", "alpha"}));
    // Rule handles compare in the same order as the list that holds them.
    EXPECT_TRUE(vm.rules()[0] < vm.rules()[1] && vm.rules()[2] < vm.rules()[3]);
    // Both alternatives fail at 1, and the message puts `zeta` first because it is defined first,
    // not by alphabet.
    EXPECT_EQ(outcome(vm, "top", "-b"), "error: expected zeta or alpha");
    EXPECT_EQ(outcome(vm, "EOI", ""), "[EOI(0, 0)]");
    EXPECT_FALSE(vm.find_rule("missing"));

    // A grammar that never calls EOI gets no rule for it, so `find_rule` comes back empty.
    const Interpreter without_eoi = Interpreter::from_grammar("a = { \"a\" }");
    EXPECT_EQ(names(without_eoi), std::vector<std::string>{"a"});
    EXPECT_FALSE(without_eoi.find_rule("EOI"));
}

TEST(Interpreter, SilentRulesCallingSilentRulesResolveToTheLastOne) {
    // Chains of silent rules defined in any order, and a grammar rule overriding a built-in.
    const Interpreter vm = Interpreter::from_grammar(
        "a = _{ b }\nb = _{ c }\nc = { ASCII_DIGIT }\nASCII_DIGIT = { \"x\" }\n");
    // `a` and `b` leave no pairs of their own, so the result starts at `c`. The inner pair exists
    // because the grammar's ASCII_DIGIT is a normal rule that matches `x`.
    EXPECT_EQ(outcome(vm, "a", "x"), "[c(0, 1, [ASCII_DIGIT(0, 1)])]");
    // The built-in would take this digit; the error shows that the grammar's definition has
    // replaced it.
    EXPECT_EQ(outcome(vm, "a", "1"), "error: expected ASCII_DIGIT");
}

TEST(Interpreter, RulesOfAnotherGrammarAreRejected) {
    const Interpreter first = Interpreter::from_grammar("a = { \"a\" }");
    const Interpreter second = Interpreter::from_grammar("b = { \"b\" }");
    // Both handles are the first rule of their grammar, yet they differ, which is how an
    // interpreter can tell that a handle is not its own.
    EXPECT_NE(first.rules()[0], second.rules()[0]);
    EXPECT_THROW(static_cast<void>(first.parse(second.rules()[0], "b")), std::invalid_argument);
    // One state serves both calls: the rejected run throws, and the same state must still parse
    // `b` from the start with the interpreter that owns the rule.
    vorn_vm::State state("b");
    EXPECT_THROW(first.run(second.rules()[0], state), std::invalid_argument);
    EXPECT_TRUE(second.run(second.rules()[0], state));
}

TEST(Interpreter, BadGrammarsFailWithTheFrontEndsMessage) {
    // The failure is caught by hand so that its text can be examined. FAIL covers the case where
    // nothing is thrown.
    try {
        static_cast<void>(Interpreter::from_grammar("a = { b }"));
        FAIL() << "expected a failure";
    } catch (const vorn_base::Failure& failure) {
        EXPECT_NE(std::string(failure.what()).find("rule b is undefined"), std::string::npos)
            << failure.what();
    }
}

// Every name the front end accepts as a built-in is one the interpreter can run.
TEST(Interpreter, RunsEveryBuiltinTheFrontEndAccepts) {
    // The names come from the validator's own list, so a name added there is tried here without an
    // edit. Building the interpreter is the check; no input is parsed.
    for (const std::string_view name : vorn_meta::validator::builtins()) {
        const std::string grammar = "a = { " + std::string(name) + " }";
        EXPECT_NO_THROW(static_cast<void>(Interpreter::from_grammar(grammar))) << name;
    }
}

TEST(Interpreter, MovingKeepsTheRulesNamed) {
    Interpreter vm = Interpreter::from_grammar("word = { \"w\" }");
    // The handle is taken before the move and used after it, so the names must not depend on the
    // address of the interpreter object.
    const Rule word = vm.rules()[0];
    Interpreter moved = std::move(vm);
    EXPECT_EQ(rule_name(word), "word");
    EXPECT_EQ(outcome(moved, "word", "w"), "[word(0, 1)]");
}

TEST(RuleNames, SlotsAreSharedAndGivenBack) {
    const std::vector<std::string> many(40000, "r");
    // The optional lets the test destroy the first set of names partway through, by `reset`.
    std::optional<vorn_vm::RuleNames> first(std::in_place, many);
    EXPECT_EQ(rule_name(first->rule(39999)), "r");
    // 65,536 slots: a second run of 40,000 does not fit while the first is held.
    EXPECT_THROW(vorn_vm::RuleNames{many}, vorn_base::Failure);
    // A handle may outlive its names; it then reads as an empty name. This is checked before
    // `second` exists, because two runs of 40,000 in 65,536 slots must share at least 14,464 of
    // them.
    const Rule stale = first->rule(0);
    first.reset();
    EXPECT_EQ(rule_name(stale), "");
    const vorn_vm::RuleNames second(many);
    EXPECT_EQ(second.size(), 40000U);
}

TEST(Interpreter, DeepInputEndsAtTheDepthLimit) {
    const Interpreter vm = Interpreter::from_grammar("a = { \"[\" ~ a? ~ \"]\" }");
    // One million levels must end in an ordinary parse error instead of exhausting the native
    // stack. The short input afterwards shows that the same interpreter still works.
    const std::string deep = std::string(1000000, '[') + std::string(1000000, ']');
    EXPECT_EQ(outcome(vm, "a", deep), "error: nesting depth limit reached");
    EXPECT_EQ(outcome(vm, "a", "[[]]"), "[a(0, 4, [a(1, 3)])]");
}

TEST(Interpreter, DeepGrammarsWithoutCountedCallsHonourTheStackBudget) {
    // Nested pushes, and choices through a chain of silent rules, recurse without a counted
    // call: they check the budget themselves. (A chain of sets would be one set in the fast
    // forms, so the choices start with two bytes.)
    std::string grammar = "p = { ";
    for (int i = 0; i < 500; ++i) {
        grammar += "PUSH(";
    }
    grammar += "\"x\"" + std::string(500, ')') + " }\nc = { r0 }\n";
    // On `x`, each of r0 to r499 fails its `yy` and moves on to the next rule, so `c` succeeds
    // only after going down the whole chain to r500.
    for (int i = 0; i < 500; ++i) {
        grammar += "r" + std::to_string(i) + " = _{ \"yy\" | r" + std::to_string(i + 1) + " }\n";
    }
    grammar += "r500 = _{ \"x\" }\n";
    const Interpreter vm = Interpreter::from_grammar(grammar);
    const SettingsGuard guard;
    // The budget is lowered only after the grammar is built, since the front end parses on the
    // same runtime and would have to read 500 nested pushes within 4 KiB.
    vorn::set_stack_budget(4 * 1024);
    EXPECT_EQ(outcome(vm, "p", "x"), "error: nesting depth limit reached");
    EXPECT_EQ(outcome(vm, "c", "x"), "error: nesting depth limit reached");
    // The same rules and input now succeed, so the two errors above came from the budget and not
    // from the grammar.
    vorn::set_stack_budget(0);
    EXPECT_EQ(outcome(vm, "p", "x"), "[p(0, 1)]");
    EXPECT_EQ(outcome(vm, "c", "x"), "[c(0, 1)]");
}

TEST(Interpreter, RepetitionsOfStackMatchesThatConsumeNothingEnd) {
    // Each repeated part succeeds without moving: PEEK_ALL on an empty stack, PEEK of a pushed
    // empty string, and the empty slice 1..1. Repeating for as long as the part succeeds would
    // never reach `x`.
    const Interpreter vm = Interpreter::from_grammar(
        "all = { PEEK_ALL* ~ \"x\" }\ntop = { PUSH(\"\") ~ PEEK* ~ \"x\" }\n"
        "slice = { PEEK[1..1]* ~ \"x\" }\n");
    EXPECT_EQ(outcome(vm, "all", "x"), "[all(0, 1)]");
    EXPECT_EQ(outcome(vm, "top", "x"), "[top(0, 1)]");
    EXPECT_EQ(outcome(vm, "slice", "x"), "[slice(0, 1)]");
}

TEST(Interpreter, CallLimitStopsTheParse) {
    const Interpreter vm = Interpreter::from_grammar("a = { (\"a\" ~ \"b\")* ~ \"c\" }");
    const SettingsGuard guard;
    // Four rounds of `ab` and the final `c` need more than five counted calls. Setting 0 below
    // lifts the limit, and the same input matches in full.
    vorn::set_call_limit(5);
    EXPECT_EQ(outcome(vm, "a", "ababababc"), "error: call limit reached");
    vorn::set_call_limit(0);
    EXPECT_EQ(outcome(vm, "a", "ababababc"), "[a(0, 9)]");
}

}  // namespace
