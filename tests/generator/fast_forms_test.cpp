// The fast forms of rule functions and of the skip function: which expressions get them, the
// code they print, and what stays in the plain forms.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "emit_test_support.hpp"
#include "generator/fast_forms.hpp"
#include "generator/layout.hpp"
#include "generator/rule_code.hpp"
#include "generator/skip_code.hpp"
#include "lower/char_sets.hpp"

namespace {

using namespace emit_test;

// `" " | "\t"`
OptimizedExpr blank() {
    return choice(lit(" "), lit("\t"));
}

// A width at which nothing breaks but the statements of a function.
constexpr std::size_t wide = 100000;

// One case for the rule functions: a small grammar and the whole function expected for its first
// rule, as `one_line` leaves it.
struct FastRow {
    const char* name;
    // The order matters for the first rule alone. The others are there for the lowering to look up
    // when the first refers to them, and their own functions are not compared.
    std::vector<OptimizedRule> rules;  // the first is printed
    const char* code;
};

// Lowers the whole grammar with the fast forms on, then prints the function of its first rule on
// one line. The vector must not be empty, since `front()` is called on it.
std::string fast_code(const std::vector<OptimizedRule>& rules) {
    // Built from all the rules, because the code of one rule can depend on another: a silent
    // rule's characters are merged into the caller's set, and a guard needs the first bytes of the
    // rule it protects. It is a named local so that it outlives the calls below, which take its
    // address.
    const vorn_lower::Lowering grammar(rules, vorn_lower::Forms::Fast);
    return one_line(
        vorn_generator::render(vorn_generator::rule_doc(rules.front(), &grammar), 0, wide));
}

// Sets and guards are defined at the top of the function as `static constexpr` objects, numbered
// from 0 separately for each kind, and the closures below refer to them by name. The rows also fix
// the nesting order: an atomic rule puts the atomic call inside `state.rule`, a compound atomic
// one puts it outside, and a silent rule has no `state.rule` at all.
TEST(FastForms, RuleFunctions) {
    // Take the second row, x | y | b | z | b. The run x, y has two members and becomes `set_0`,
    // while z stands alone between two references and stays a `match_string`. Rule b starts with
    // the byte b, so both calls to it are guarded by the same `fails_0`, defined once. In the
    // fourth row the silent rule d adds its two characters and ASCII_HEX_DIGIT its three ranges,
    // giving one set of five members used on both sides of the skip.
    const FastRow rows[] = {
        {"a choice of characters is one set, its members in order",
         {rule("a", RuleType::Normal, choice(lit("x"), choice(insens("y"), range("0", "9"))))},
         "static bool a(::vorn::ParserState<Rule>& state) { static constexpr "
         "::vorn::SetMember "
         "set_0_members[] = {::vorn::SetMember::literal('x'), ::vorn::SetMember::insensitive('y'), "
         "::vorn::SetMember::range(U'0', U'9')}; static constexpr ::vorn::ByteSet "
         "set_0{set_0_members}; return state.rule(Rule::a, [](::vorn::ParserState<Rule>& state) { "
         "return "
         "state.match_set(set_0); }); }"},
        {"runs of two or more set alternatives become sets; a rule is tried only where the next "
         "byte may start it",
         {rule("a", RuleType::Silent,
               choice(lit("x"), choice(lit("y"), choice(id("b"), choice(lit("z"), id("b")))))),
          rule("b", RuleType::Normal, lit("bb"))},
         "static bool a(::vorn::ParserState<Rule>& state) { static constexpr "
         "::vorn::SetMember set_0_members[] = {::vorn::SetMember::literal('x'), "
         "::vorn::SetMember::literal('y')}; static constexpr ::vorn::ByteSet "
         "set_0{set_0_members}; static constexpr ::vorn::NextSymbols fails_0 = "
         "::vorn::NextSymbols::all_but(\"b\"); return (state.match_set(set_0) || "
         "(!state.fails_at(fails_0) && visible::b(state)) || state.match_string(\"z\") || "
         "(!state.fails_at(fails_0) && visible::b(state))); }"},
        {"a guarded sequence",
         {rule("a", RuleType::Normal, choice(id("s"), lit("x"))),
          rule("s", RuleType::Silent, seq(lit("("), lit(")")))},
         "static bool a(::vorn::ParserState<Rule>& state) { static constexpr "
         "::vorn::NextSymbols fails_0 = ::vorn::NextSymbols::all_but(\"(\"); return "
         "state.rule(Rule::a, [](::vorn::ParserState<Rule>& state) { return "
         "((!state.fails_at(fails_0) && "
         "visible::s(state)) || state.match_string(\"x\")); }); }"},
        {"silent rules and ASCII classes are followed, and an equal set is defined once",
         {rule("a", RuleType::Silent,
               seq(choice(id("d"), id("ASCII_HEX_DIGIT")), choice(id("d"), id("ASCII_HEX_DIGIT")))),
          rule("d", RuleType::Silent, blank())},
         "static bool a(::vorn::ParserState<Rule>& state) { static constexpr "
         "::vorn::SetMember "
         "set_0_members[] = {::vorn::SetMember::literal(' '), ::vorn::SetMember::literal('\\011'), "
         "::vorn::SetMember::range(U'0', U'9'), ::vorn::SetMember::range(U'a', U'f'), "
         "::vorn::SetMember::range(U'A', U'F')}; static constexpr ::vorn::ByteSet "
         "set_0{set_0_members}; return state.sequence([](::vorn::ParserState<Rule>& state) { "
         "return "
         "state.match_set(set_0) && hidden::skip(state) && state.match_set(set_0); }); }"},
        {"set* in atomic context is a loop over bytes",
         {rule("a", RuleType::Atomic, rep(id("ASCII_DIGIT")))},
         "static bool a(::vorn::ParserState<Rule>& state) { static constexpr "
         "::vorn::SetMember "
         "set_0_members[] = {::vorn::SetMember::range(U'0', U'9')}; static "
         "constexpr "
         "::vorn::ByteSet set_0{set_0_members}; return state.rule(Rule::a, "
         "[](::vorn::ParserState<Rule>& state) { "
         "return state.bare_atomic(::vorn::Atomicity::Atomic, [](::vorn::ParserState<Rule>& state) "
         "{ return "
         "state.repeat_set(set_0); }); }); }"},
        {"sequences and options of terminals alone are bare, also through a silent rule",
         {rule("a", RuleType::Atomic, seq(opt(lit("-")), seq(id("d"), lit("x")))),
          rule("d", RuleType::Silent, seq(lit("1"), lit("2")))},
         "static bool a(::vorn::ParserState<Rule>& state) { return state.rule(Rule::a, "
         "[](::vorn::ParserState<Rule>& "
         "state) { return state.atomic(::vorn::Atomicity::Atomic, [](::vorn::ParserState<Rule>& "
         "state) { return "
         "state.bare_sequence([](::vorn::ParserState<Rule>& state) { return "
         "state.bare_optional([](::vorn::ParserState<Rule>& state) { "
         "return state.match_string(\"-\"); }) && visible::d(state) && "
         "state.match_string(\"x\"); }); }); }); }"},
        {"(!set ~ ANY)* in atomic context is a loop over bytes",
         {rule("a", RuleType::CompoundAtomic, rep(seq(neg(blank()), id("ANY"))))},
         "static bool a(::vorn::ParserState<Rule>& state) { static constexpr "
         "::vorn::SetMember "
         "set_0_members[] = {::vorn::SetMember::literal(' '), "
         "::vorn::SetMember::literal('\\011')}; "
         "static constexpr ::vorn::ByteSet set_0{set_0_members}; return "
         "state.atomic(::vorn::Atomicity::CompoundAtomic, [](::vorn::ParserState<Rule>& state) { "
         "return "
         "state.rule(Rule::a, [](::vorn::ParserState<Rule>& state) { return "
         "state.repeat_not_set(set_0); }); }); }"},
        {"the loop through a silent rule keeps the other alternatives in that rule's context",
         {rule("a", RuleType::Atomic, rep(id("c"))),
          rule("c", RuleType::Silent,
               choice(seq(neg(lit("\"")), id("ANY")), seq(lit("\\"), blank())))},
         "static bool a(::vorn::ParserState<Rule>& state) { static constexpr "
         "::vorn::SetMember "
         "set_0_members[] = {::vorn::SetMember::literal('\"')}; static constexpr "
         "::vorn::ByteSet "
         "set_0{set_0_members}; static constexpr ::vorn::SetMember "
         "set_1_members[] = "
         "{::vorn::SetMember::literal(' '), ::vorn::SetMember::literal('\\011')}; "
         "static constexpr "
         "::vorn::ByteSet set_1{set_1_members}; return state.rule(Rule::a, "
         "[](::vorn::ParserState<Rule>& state) { "
         "return state.atomic(::vorn::Atomicity::Atomic, [](::vorn::ParserState<Rule>& state) { "
         "return "
         "state.repeat_not_set_or(set_0, [](::vorn::ParserState<Rule>& state) { return "
         "state.sequence([](::vorn::ParserState<Rule>& state) "
         "{ return state.match_string(\"\\\\\") && hidden::skip(state) && state.match_set(set_1); "
         "}); }); }); }); }"},
        {"outside atomic context the loop runs only where the state is atomic, the own form "
         "elsewhere; no loop through a rule with a pair of its own, nor for characters past "
         "ASCII",
         {rule("a", RuleType::Normal, rep(id("ASCII_DIGIT"))),
          rule("b", RuleType::Atomic, rep(id("d"))), rule("d", RuleType::Normal, blank()),
          rule("e", RuleType::Atomic, rep(choice(lit("\xC3\xA9"), range("a", "\xC3\xBF"))))},
         "static bool a(::vorn::ParserState<Rule>& state) { static constexpr "
         "::vorn::SetMember set_0_members[] = {::vorn::SetMember::range(U'0', U'9')}; "
         "static constexpr ::vorn::ByteSet set_0{set_0_members}; return "
         "state.rule(Rule::a, [](::vorn::ParserState<Rule>& state) { return "
         "(state.atomic_fast_paths() ? "
         "state.repeat_set(set_0) : state.sequence([](::vorn::ParserState<Rule>& state) { return "
         "state.optional([](::vorn::ParserState<Rule>& state) { return visible::ASCII_DIGIT(state) "
         "&& "
         "state.repeat([](::vorn::ParserState<Rule>& state) { return "
         "state.sequence([](::vorn::ParserState<Rule>& state) { return "
         "hidden::skip(state) && visible::ASCII_DIGIT(state); }); }); }); })); }); }"},
    };
    // Each row prints its first rule only, so what the last row says about its rules b and e is
    // checked after the loop.
    for (const FastRow& row : rows) {
        EXPECT_EQ(fast_code(row.rules), row.code) << row.name;
    }
    // The other rules of the last row stay plain too.
    const std::vector<OptimizedRule> rules = {rule("b", RuleType::Atomic, rep(id("d"))),
                                              rule("d", RuleType::Normal, blank())};
    // Rule d holds the same two characters that make a set elsewhere, but it is a normal rule and
    // produces a pair for each match. A loop over bytes would lose those pairs, so the repetition
    // has to keep calling d.
    EXPECT_EQ(fast_code(rules).find("repeat_set"), std::string::npos);
    // From here to the end of the test this vector hides the width constant of the same name.
    // `fast_code` is defined outside the test and still renders at the constant.
    const std::vector<OptimizedRule> wide = {
        rule("e", RuleType::Atomic, rep(choice(lit("\xC3\xA9"), range("a", "\xC3\xBF"))))};
    // Both alternatives reach past ASCII: C3 A9 and C3 BF are two-byte characters in UTF-8.
    // Numbering starts at 0, so the absence of `set_0` means that no set was defined at all.
    EXPECT_EQ(fast_code(wide).find("set_0"), std::string::npos);
}

// Prints one rule with and without a lowering. The second expectation is the control: it shows
// that this rule does qualify for a set loop, so the missing set in the plain code comes from
// leaving out the lowering and not from the choice of rule.
TEST(FastForms, PlainFormsHaveNoneOfThem) {
    const OptimizedRule a = rule("a", RuleType::Atomic, rep(blank()));
    // Rendered without `one_line`, which is fine because the name searched for contains no space
    // at which a line could break.
    const std::string plain = vorn_generator::render(vorn_generator::rule_doc(a));
    EXPECT_EQ(plain.find("set_0"), std::string::npos);
    EXPECT_NE(fast_code({a}).find("state.repeat_set(set_0)"), std::string::npos);
}

// Checks which fast path the skip function hands to `implicit_skip_with`. Silent whitespace gets a
// path of its own, from a set or from a list of literals, and a guarded comment can join it.
// Whitespace that produces pairs, or a comment that may match nothing, falls back to `nothing_at`,
// which takes just a guard.
TEST(FastForms, SkipFunction) {
    struct Row {
        const char* name;
        std::vector<OptimizedRule> rules;
        const char* fast;  // the fast path, the call's last argument
    };
    // A choice of one-byte literals such as blank gives a set. Two spaces in one literal, or
    // "\r\n" beside " ", do not fit a set of single bytes and give `literals_0` instead.
    const Row rows[] = {
        {"a silent set",
         {rule("WHITESPACE", RuleType::Silent, blank())},
         "::vorn::fast_skip::whitespace(set_0)"},
        {"with pairs of its own",
         {rule("WHITESPACE", RuleType::Normal, blank())},
         "::vorn::fast_skip::nothing_at(fails_0)"},
        {"one literal",
         {rule("WHITESPACE", RuleType::Silent, lit("  "))},
         "::vorn::fast_skip::whitespace(literals_0)"},
        {"literals",
         {rule("WHITESPACE", RuleType::Silent, choice(lit("\r\n"), lit(" ")))},
         "::vorn::fast_skip::whitespace(literals_0)"},
        {"a skip that cannot start at the end",
         {rule("COMMENT", RuleType::Silent, id("undefined"))},
         "::vorn::fast_skip::nothing_at(fails_0)"},
        {"with COMMENT",
         {rule("WHITESPACE", RuleType::Silent, blank()),
          rule("COMMENT", RuleType::Silent, lit("#"))},
         "::vorn::fast_skip::whitespace_and_comments(set_0, fails_0)"},
        {"COMMENT alone",
         {rule("COMMENT", RuleType::Silent, lit("#"))},
         "::vorn::fast_skip::comments(fails_0)"},
        {"a COMMENT that may be empty",
         {rule("WHITESPACE", RuleType::Silent, blank()),
          rule("COMMENT", RuleType::Silent, id("PEEK"))},
         "::vorn::fast_skip::nothing_at(fails_0)"},
    };
    for (const Row& row : rows) {
        const vorn_lower::Lowering grammar(row.rules, vorn_lower::Forms::Fast);
        const std::string code = one_line(
            vorn_generator::render(vorn_generator::skip_doc(row.rules, &grammar), 0, wide));
        // An assertion, not an expectation: if the call is absent the test stops here with the
        // printed code, as looking at the last argument would mean nothing.
        ASSERT_NE(code.find("return state.implicit_skip_with("), std::string::npos)
            << row.name << ": " << code;
        // The closing text ties the match to the last argument: `);` ends the call and `}` ends
        // the function.
        const std::string end = ", " + std::string(row.fast) + "); }";
        // A test for a suffix: in code of 500 characters with an ending of 40, the last occurrence
        // must start at 460. The definitions and arguments before it are left unchecked.
        EXPECT_EQ(code.rfind(end), code.size() - end.size()) << row.name << ": " << code;
    }
}

}  // namespace
