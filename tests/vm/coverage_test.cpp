// Grammar coverage on the interpreter: which parts of a grammar a set of inputs matched, each
// named by the text at its place. The rows go through every optimizer pass that rewrites a
// part, so a place lost or moved on the way shows as a wrong mark.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "meta/coverage_items.hpp"
#include "meta/front_end.hpp"
#include "vm/interpreter.hpp"
#include "vm/observer.hpp"

namespace {

// Checks the interpreter's coverage marks by running small grammars on chosen inputs and comparing
// text lists of what matched. Each test checks a grammar, lists its coverage items, builds an
// interpreter with them, parses, and only then reads one state per item, paired with the items by
// index. The marks live in the interpreter and add up over its parses, so each case builds its
// own. Besides the marks themselves, the tests hold coverage to leaving parse results and observer
// events unchanged, and to reporting nothing when no items were given.
const char* state_name(std::uint8_t state) {
    // Any value other than the two tested reads as "never", so a further state would show up under
    // that name until it gets a branch here.
    return state == vorn_vm::coverage_matched     ? "matched"
           : state == vorn_vm::coverage_untracked ? "untracked"
                                                  : "never";
}

// Every item of `grammar` as `kind text: state`, after parsing each of `inputs` from `rule`.
std::vector<std::string> coverage_of(std::string_view grammar, std::string_view rule,
                                     const std::vector<std::string>& inputs) {
    // One check supplies both the rules to run and the positioned rules that the items are listed
    // from, so the places refer to the same text that is cut up below.
    const vorn_meta::FrontEndResult checked = vorn_meta::check_grammar(grammar);
    const std::vector<vorn_meta::CoverageItem> items =
        vorn_meta::coverage_items(checked.positioned_rules);
    const vorn_vm::Interpreter vm(checked.rules, checked.used_builtins, items);
    // All inputs go through the same interpreter, so a part counts as matched once any one of them
    // matched it.
    for (const std::string& input : inputs) {
        // The result is dropped because a failing parse is a legitimate case: `("a" | "b") ~ "c"`
        // on "b" fails, yet must leave the alternative "b" marked. `rule` has to name a rule of
        // the grammar, as the lookup is dereferenced directly.
        static_cast<void>(vm.parse(*vm.find_rule(rule), input));
    }
    // Read after the last parse, since the vector is held here as the final tally.
    const std::vector<std::uint8_t> found = vm.coverage();
    std::vector<std::string> out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The place is a half-open range of offsets into the grammar text. In `r = { "a" | "b" |
        // "c" }` the alternative "b" lies at 12..15, so three characters are cut out, quotes
        // included.
        const vorn_meta::SourcePlace place = items[i].place;
        out.push_back(std::string(vorn_meta::coverage_kind_names(items[i].kind).one) + ' ' +
                      std::string(grammar.substr(place.start, place.end - place.start)) + ": " +
                      state_name(found[i]));
    }
    return out;
}

// One case of the table. The parse starts from the rule `r`, so each grammar has to define it.
struct Row {
    const char* name;
    const char* grammar;
    // Order does not affect the marks, but the set does: "a" alone leaves `"b"?` at never, while
    // "a" and "ab" together make it matched.
    std::vector<std::string> inputs;
    // The complete list in item order: rules as the grammar lists them, each followed by its
    // parts, an outer part before those inside it. A missing, extra or moved item fails the row
    // just as a wrong state does.
    std::vector<std::string> expected;
};

// Many grammars appear twice with different inputs, so that a mark stuck at one state fails one of
// the two rows. With `"a"{2,} ~ "b" | "a"`, the input "a" matches a single element, which leaves
// the repetition at never and falls to the second alternative; "aab" turns both marks round.
TEST(Coverage, MarksWhatTheInputsMatchedAtTheirPlaces) {
    // Optionals and repetitions succeed on nothing too, so their mark asks whether the body
    // matched, while an alternative's mark asks only for success. That is why `"b" | "a"?` on the
    // empty input has its alternative matched and its optional never.
    const Row rows[] = {
        {"alternatives of a choice",
         R"(r = { "a" | "b" | "c" })",
         {"a", "c"},
         {"rule r: matched", R"(alternative "a": matched)", R"(alternative "b": never)",
          R"(alternative "c": matched)"}},
        {"nested choices count their alternatives",
         R"(r = { "a" | ("b" | "c") })",
         {"b"},
         {"rule r: matched", R"(alternative "a": never)", R"(alternative "b": matched)",
          R"(alternative "c": never)"}},
        {"an optional that matched nothing",
         R"(r = { "a" ~ "b"? })",
         {"a"},
         {"rule r: matched", R"(optional "b"?: never)"}},
        {"an optional that matched",
         R"(r = { "a" ~ "b"? })",
         {"a", "ab"},
         {"rule r: matched", R"(optional "b"?: matched)"}},
        {"a repetition with no match",
         R"(r = { "a"* ~ "b" })",
         {"b"},
         {"rule r: matched", R"(repetition "a"*: never)"}},
        {"a repetition with a match, in non-atomic context",
         R"(r = { "a"* ~ "b" })",
         {"aab"},
         {"rule r: matched", R"(repetition "a"*: matched)"}},
        {"a failed parse marks what matched on the way",
         R"(r = { ("a" | "b") ~ "c" })",
         {"b"},
         {"rule r: never", R"(alternative "a": never)", R"(alternative "b": matched)"}},
        {"an alternative that is an optional matches empty, its optional does not",
         R"(r = { "b" | "a"? })",
         {""},
         {"rule r: matched", R"(alternative "b": never)", R"(alternative "a"?: matched)",
          R"(optional "a"?: never)"}},
        // Unrolled: `e+` is `e ~ e*`, marked when the whole matched.
        {"one or more, unrolled",
         R"(r = { "a"+ | "b" })",
         {"b"},
         {"rule r: matched", R"(alternative "a"+: never)", R"(repetition "a"+: never)",
          R"(alternative "b": matched)"}},
        {"one or more at the end of a sequence",
         R"(r = { "x" ~ "a"+ })",
         {"xaa"},
         {"rule r: matched", R"(repetition "a"+: matched)"}},
        {"at least two needs two",
         R"(r = { "a"{2,} ~ "b" | "a" })",
         {"a"},
         {"rule r: matched", R"(alternative "a"{2,} ~ "b": never)", R"(repetition "a"{2,}: never)",
          R"(alternative "a": matched)"}},
        {"at least two, matched",
         R"(r = { "a"{2,} ~ "b" | "a" })",
         {"aab"},
         {"rule r: matched", R"(alternative "a"{2,} ~ "b": matched)",
          R"(repetition "a"{2,}: matched)", R"(alternative "a": never)"}},
        {"at most two, unrolled to optionals, with no match",
         R"(r = { "a"{,2} ~ "b" })",
         {"b"},
         {"rule r: matched", R"(repetition "a"{,2}: never)"}},
        {"at most two, with a match",
         R"(r = { "a"{,2} ~ "b" })",
         {"ab"},
         {"rule r: matched", R"(repetition "a"{,2}: matched)"}},
        {"exactly three, inside a choice",
         R"(r = { "a"{3} | "b" })",
         {"aaa"},
         {"rule r: matched", R"(alternative "a"{3}: matched)", R"(repetition "a"{3}: matched)",
          R"(alternative "b": never)"}},
        // Factored: `x ~ a | x ~ b` runs as `x ~ (a | b)`.
        {"factored alternatives keep their places",
         R"(r = { "x" ~ "a" | "x" ~ "b" })",
         {"xb"},
         {"rule r: matched", R"(alternative "x" ~ "a": never)",
          R"(alternative "x" ~ "b": matched)"}},
        {"a factored alternative that is a choice",
         R"(r = { "x" ~ ("a" | "b") | "x" ~ "c" })",
         {"xb"},
         {"rule r: matched", R"(alternative "x" ~ ("a" | "b"): matched)",
          R"(alternative "a": never)", R"(alternative "b": matched)",
          R"(alternative "x" ~ "c": never)"}},
        {"atomic factoring to an optional: the shorter alternative is not tracked",
         R"(r = @{ "x" ~ 'a'..'b' | "x" })",
         {"x", "xa"},
         {"rule r: matched", R"(alternative "x" ~ 'a'..'b': matched)",
          R"(alternative "x": untracked)"}},
        {"atomic factoring, the longer alternative never matched",
         R"(r = @{ "x" ~ 'a'..'b' | "x" })",
         {"x"},
         {"rule r: matched", R"(alternative "x" ~ 'a'..'b': never)",
          R"(alternative "x": untracked)"}},
        {"literals joined before factoring leave both alternatives",
         R"(r = @{ "x" ~ "a" | "x" })",
         {"x"},
         {"rule r: matched", R"(alternative "x" ~ "a": never)", R"(alternative "x": matched)"}},
        // Concatenated: `"a" ~ "b"` in an atomic rule is the literal "ab".
        {"joined literals stand for the sequence",
         R"(r = @{ "a" ~ "b" | "c" })",
         {"ab"},
         {"rule r: matched", R"(alternative "a" ~ "b": matched)", R"(alternative "c": never)"}},
        // Skipped: `(!"*/" ~ ANY)*` is a skip to "*/".
        {"a skip to a string that moved on",
         R"(r = @{ (!"*/" ~ ANY)* ~ "*/" })",
         {"abc*/"},
         {"rule r: matched", R"(repetition (!"*/" ~ ANY)*: matched)"}},
        {"a skip to a string that did not move",
         R"(r = @{ (!"*/" ~ ANY)* ~ "*/" })",
         {"*/"},
         {"rule r: matched", R"(repetition (!"*/" ~ ANY)*: never)"}},
        {"the alternatives of a skip's strings run no more",
         R"(r = @{ (!("a" | "b") ~ ANY)* })",
         {"xa"},
         {"rule r: matched", R"(repetition (!("a" | "b") ~ ANY)*: matched)",
          R"(alternative "a": untracked)", R"(alternative "b": untracked)"}},
        // Listed: `(a ~ ",")* ~ a` runs as `a ~ ("," ~ a)*`.
        {"a listed repetition with one element",
         R"(r = { ("a" ~ ",")* ~ "a" })",
         {"a"},
         {"rule r: matched", R"(repetition ("a" ~ ",")*: never)"}},
        {"a listed repetition with two elements",
         R"(r = { ("a" ~ ",")* ~ "a" })",
         {"a,a"},
         {"rule r: matched", R"(repetition ("a" ~ ",")*: matched)"}},
        // Restored: branches that touch the stack are wrapped.
        {"alternatives wrapped to restore the stack",
         R"(r = { PUSH("a") ~ "b" | "a" ~ "c" })",
         {"ac"},
         {"rule r: matched", R"(alternative PUSH("a") ~ "b": never)",
          R"(alternative "a" ~ "c": matched)"}},
        {"a silent rule and the rule calling it",
         R"(r = { s ~ "b" }
s = _{ "a" | "c" })",
         {"ab"},
         {"rule r: matched", "rule s: matched", R"(alternative "a": matched)",
          R"(alternative "c": never)"}},
        {"whitespace run by the implicit skip",
         R"(r = { "a" ~ "b" }
WHITESPACE = _{ " " | "\t" })",
         {"a b"},
         {"rule r: matched", "rule WHITESPACE: matched", R"(alternative " ": matched)",
          R"(alternative "\t": never)"}},
        {"a rule never called",
         R"(r = { "a" }
unused = { "b" })",
         {"a"},
         {"rule r: matched", "rule unused: never"}},
    };
    for (const Row& row : rows) {
        // An expectation rather than an assertion, so one failing row does not hide the rows after
        // it; the name tells which one failed.
        EXPECT_EQ(coverage_of(row.grammar, "r", row.inputs), row.expected) << row.name;
    }
}

// Runs the same inputs with and without coverage and requires equal outcomes, for successes and
// failures alike.
TEST(Coverage, LeavesTheResultOfAParseAsItIs) {
    // Mixes an optional, a nested repetition, a choice, an atomic rule and implicit whitespace, so
    // that marking happens in several kinds of places during one parse.
    const char* grammar = R"(list = { "[" ~ (item ~ ("," ~ item)*)? ~ "]" }
item = @{ ASCII_DIGIT+ | "x" ~ "y"? }
WHITESPACE = _{ " " })";
    const vorn_meta::FrontEndResult checked = vorn_meta::check_grammar(grammar);
    const std::vector<vorn_meta::CoverageItem> items =
        vorn_meta::coverage_items(checked.positioned_rules);
    const vorn_vm::Interpreter covered(checked.rules, checked.used_builtins, items);
    // Built from the same checked rules, which leaves the items as the only difference between the
    // two interpreters.
    const vorn_vm::Interpreter plain(checked.rules, checked.used_builtins);
    // The first two inputs parse and the other three fail. In "[x y]" the atomic `item` stops
    // after "x", as no space is skipped inside it, and the "y" then stands where a comma or
    // bracket is needed.
    for (const char* input : {"[]", "[1, x, xy]", "[1,", "[x y]", ""}) {
        const vorn_vm::ParseResult with = covered.parse(*covered.find_rule("list"), input);
        const vorn_vm::ParseResult without = plain.parse(*plain.find_rule("list"), input);
        // Has to stop the test on a difference, because the branches below read the value or the
        // error of both results after testing only one.
        ASSERT_EQ(static_cast<bool>(with), static_cast<bool>(without)) << input;
        if (with) {
            EXPECT_EQ(with->to_alternate_string(), without->to_alternate_string()) << input;
        } else {
            EXPECT_EQ(with.error().message(), without.error().message()) << input;
        }
    }
}

// Without items there is no state to report, so indexing the coverage is valid only for an
// interpreter that was given items.
TEST(Coverage, IsEmptyWithoutCoverage) {
    const vorn_vm::Interpreter vm = vorn_vm::Interpreter::from_grammar(R"(r = { "a" })");
    EXPECT_TRUE(vm.coverage().empty());
}

}  // namespace

// An observed parse (a trace, statistics) of an interpreter with coverage counts as well, and
// its observer sees the rules as without coverage.
TEST(Coverage, CountsInObservedParsesToo) {
    // `r` reaches `q` only through the silent `p`, which puts a rule that is observed but silent
    // between two ordinary ones.
    const char* grammar = R"(r = { p ~ ("b" | "c") }
p = _{ q }
q = { "a" })";
    // Records the name of each rule that succeeds, in the order the events arrive, each followed
    // by a space.
    struct Rules final : vorn_vm::Observer {
        void rule_succeeded(vorn_vm::Place place, std::size_t, std::size_t) override {
            seen += std::string(vorn_vm::rule_name(place.rule)) + ' ';
        }
        std::string seen;
    };
    const vorn_meta::FrontEndResult checked = vorn_meta::check_grammar(grammar);
    const std::vector<vorn_meta::CoverageItem> items =
        vorn_meta::coverage_items(checked.positioned_rules);
    const vorn_vm::Interpreter vm(checked.rules, checked.used_builtins, items);
    Rules observed;
    ASSERT_TRUE(vm.parse(*vm.find_rule("r"), "ac", observed));
    // Inner rules finish first: `q` matches "a", then `p` ends, then `r` after "c". Each name
    // appears once, so the marked alternatives add no events of their own.
    EXPECT_EQ(observed.seen, "q p r ");
    const std::vector<std::uint8_t> found = vm.coverage();
    std::string marks;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const vorn_meta::SourcePlace place = items[i].place;
        marks += std::string(grammar).substr(place.start, place.end - place.start) + '=' +
                 state_name(found[i]) + ' ';
    }
    // Marks follow the order of the items, not of the events, so `r` and its alternatives come
    // before `p` and `q`. A rule's place covers just its name, hence `r=matched`.
    EXPECT_EQ(marks, R"(r=matched "b"=never "c"=matched p=matched q=matched )");
}
