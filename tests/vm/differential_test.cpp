// The differential test: the grammar interpreter against the generated parsers of the same
// grammars, each generated twice, in the plain forms (one call per expression) and in the fast
// forms. Every test grammar (tests/grammars, the inline ones, the install test's), every example
// grammar, the benchmarks' JSON grammar, the grammar of grammars (with its committed meta parser
// too) and the fuzz family (differential_family_test.cpp) run through all of them on the same
// inputs, from the same start rules and under the same process-wide settings, and must agree
// exactly:
// - a success gives the same pairs (their alternate form);
// - a failure gives the same error (its location and rendering);
// - with error detail on, a failure carries the same record of what was tried (expected and
//   unexpected tokens, rule call stacks, farthest position);
// - under a call limit, both end the same way (the same pairs, "call limit reached", or the
//   same error), which holds only if both count the same calls.
//
// The inputs are seeds written for each grammar (valid ones and near misses, whitespace and
// comments everywhere, deep nesting, long literals) and mutations of them: truncations,
// deletions, swaps, duplicated slices, inserted grammar tokens, NUL bytes, invalid UTF-8 and
// multi-byte characters. Everything is deterministic: the mutations come from a fixed-seed
// splitmix64, not from a standard library distribution. Each grammar prints one line with how
// many inputs, comparisons and parses it ran.
//
// The nesting depth limit, which the two reach at different depths, is tested apart at the
// end.
//
// Since every parser must agree with the interpreter, the fast forms must agree with the plain
// ones, under error detail and call limits too (where they take the plain path).
//
// The inputs and the comparison are the harness's (differential_harness.hpp); this file holds
// each grammar with its seeds and the pieces its mutations insert.

#include "differential_harness.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "BuiltinsFast.hpp"
#include "BuiltinsPlain.hpp"
#include "CalculatorFast.hpp"
#include "CalculatorPlain.hpp"
#include "CommentOnlyFast.hpp"
#include "CommentOnlyPlain.hpp"
#include "DocTextFast.hpp"
#include "DocTextPlain.hpp"
#include "EscapingFast.hpp"
#include "EscapingPlain.hpp"
#include "FeaturesFast.hpp"
#include "FeaturesPlain.hpp"
#include "GreetingFast.hpp"
#include "GreetingPlain.hpp"
#include "InlineTextFast.hpp"
#include "InlineTextPlain.hpp"
#include "JsonFast.hpp"
#include "JsonPlain.hpp"
#include "JsonValidateFast.hpp"
#include "JsonValidatePlain.hpp"
#include "MacroNamesFast.hpp"
#include "MacroNamesPlain.hpp"
#include "MetaFast.hpp"
#include "MetaPlain.hpp"
#include "NestingFast.hpp"
#include "NestingPlain.hpp"
#include "PartsFast.hpp"
#include "PartsPlain.hpp"
#include "RawStringsFast.hpp"
#include "RawStringsPlain.hpp"
#include "RuleTypesFast.hpp"
#include "RuleTypesPlain.hpp"
#include "WsAndCommentFast.hpp"
#include "WsAndCommentPlain.hpp"
#include "WsNoneFast.hpp"
#include "WsNonePlain.hpp"
#include "WsOnlyFast.hpp"
#include "WsOnlyPlain.hpp"
#include "meta/parser/grammar.hpp"
#include "meta/parser/parser.hpp"
#include "vm/interpreter.hpp"

namespace {

using namespace differential_test;
using namespace std::string_literals;

// ---- the grammars ------------------------------------------------------------------------

// Pieces shared by the grammars with implicit whitespace and comments.
const std::vector<std::string> layout_pieces = {" ",    "  ", "\t", "\n",   "\r\n",   "#",
                                                "#x\n", "/*", "*/", "/**/", "/* c */"};

// The inline sources of InlineText (tests/CMakeLists.txt), which are not in a generated
// parser's list of grammar texts.
const std::string inline_text_grammar =
    "marks = { \";\" ~ \"[\" ~ \"$<\" ~ \"\\\\;\" }\n"
    "list = { marks ~ (\";\" ~ marks)* ~ EOI }";

std::vector<std::string> with_layout(std::vector<std::string> pieces) {
    pieces.insert(pieces.end(), layout_pieces.begin(), layout_pieces.end());
    return pieces;
}

TEST(Differential, RuleTypes) {
    Grammar g;
    g.name = "rule_types";
    g.text = joined(DIFF_GRAMMAR_TEXT(rule_types, RuleTypes));
    g.main_rule = "counted";
    g.seeds = {"a x",
               "ax",
               "a  x",
               " a x",
               "a x ",
               "a\tx",
               "s x",
               "sx",
               "tx",
               "t x",
               "tx ",
               "cx",
               "c x",
               "c  x",
               "nx",
               "n x",
               "n\tx",
               "[n x]",
               "[nx]",
               "[n  x]",
               "[ n x]",
               "[n x ]",
               "x x",
               "x x x",
               "x x x ! x",
               "x x!",
               "x x !",
               "x x ! ! x",
               "xx",
               "xx!x",
               "x x ! x x x x",
               "x",
               "x x x x x x x x x x",
               repeated("x ", 150) + "x",
               repeated("x", 180),
               "x x " + repeated("! ", 40)};
    g.pieces = with_layout({"a", "s", "t", "c", "n", "x", "[", "]", "!", "x ", " x", "[n"});
    g.all_rules_every = 3;
    run_differential(g, DIFF_BOTH_FORMS(rule_types, RuleTypes));
}

TEST(Differential, Features) {
    Grammar g;
    g.name = "features";
    g.text = joined(DIFF_GRAMMAR_TEXT(features, Features));
    g.main_rule = "raw";
    const std::string escapes =
        "\"\\\t\xF0\x9F\x98\x80"
        "A";
    g.seeds = {"r\"\"",
               "r\"abc\"",
               "r#\"a\"b\"#",
               "r##\"a\"#b\"##",
               "r##\"a\"#",
               "r#\"\"\"#",
               "r" + repeated("#", 40) + "\"" + repeated("a\"#", 30) + "\"" + repeated("#", 40),
               "r\"" + repeated("long contents ", 12) + "\"",
               "r\"\xC3\xA9\xF0\x9F\x98\x80\"",
               "ab",
               "abba",
               "abab",
               "aba",
               "abb",
               "abcbcabcba",
               "abcbcabcb",
               "abcbcabca",
               "abcbcabcbc",
               "abcabcba",
               "y",
               "x",
               "yy",
               "yx",
               " y",
               "\xCE\xB1",
               "SeLeCtfrom",
               "selectfrom",
               "SELECTFROM",
               "select from",
               "selectFRO",
               "s\xC3\xA9lectfrom",
               "\xC3\xA9t\xC3\xA9_1",
               "abc",
               "_a",
               "a1",
               "1a",
               "a-b",
               "\xE6\x97\xA5\xE6\x9C\xAC",
               "x\xD9\xA3",
               "\xE2\x84\xAA",
               "\xCE\xB1\xCE\xB2",
               repeated("\xCE\xB1\xCE\xB2\xCE\xB3", 50),
               "\xCE\xB1"
               "b",
               escapes + "~",
               escapes + "\0"s,
               escapes + "\x7F",
               escapes + "\xC2\x80",
               escapes,
               "\"\\\t\xF0\x9F\x98\x80",
               repeated("a", 150)};
    g.pieces = {"r", "#",      "\"",   "a",        "b",        "c",        "x",  "y",
                "^", "select", "FROM", "from",     "_",        "1",        "\\", "\t",
                "~", "A",      "\x7F", "\xCE\xB1", "\xCE\xA9", "\xC3\xA9", " "};
    g.all_rules_every = 3;
    run_differential(g, DIFF_BOTH_FORMS(features, Features));
}

TEST(Differential, Escaping) {
    Grammar g;
    g.name = "escaping";
    g.text = joined(DIFF_GRAMMAR_TEXT(escaping, Escaping));
    g.main_rule = "NULL";
    g.seeds = {"cr",
               "c",
               "r",
               "crr",
               "ccr",
               "#x\ncr",
               "c#x\nr",
               "cr#x\n",
               "c#x",
               "#\n#\ncr",
               "c #\nr",
               " cr",
               "c\nr",
               "#" + repeated("comment ", 20) + "\ncr",
               repeated("#\n", 60) + "c" + repeated("#a\n", 30) + "r",
               "c#\xC3\xA9\nr"};
    g.pieces = {"c", "r", "#", "\n", " ", "#\n", "x"};
    g.all_rules_every = 2;
    run_differential(g, DIFF_BOTH_FORMS(escaping, Escaping));
}

TEST(Differential, WsNone) {
    Grammar g;
    g.name = "ws_none";
    g.text = joined(DIFF_GRAMMAR_TEXT(ws_none, WsNone));
    g.main_rule = "pair";
    g.seeds = {"ab", "a b", "a", "b", "ba", "abab", " ab", "ab ", "a\tb", "a#\nb", "a/**/b"};
    g.pieces = with_layout({"a", "b"});
    run_differential(g, DIFF_BOTH_FORMS(ws_none, WsNone));
}

TEST(Differential, WsOnly) {
    Grammar g;
    g.name = "ws_only";
    g.text = joined(DIFF_GRAMMAR_TEXT(ws_only, WsOnly));
    g.main_rule = "pair";
    g.seeds = {"ab",    "a b",    "a  b",
               " ab",   "ab ",    "a\tb",
               "a\nb",  " a b ",  "a" + repeated(" ", 150) + "b",
               "a#\nb", "a/**/b", "abab"};
    g.pieces = with_layout({"a", "b"});
    run_differential(g, DIFF_BOTH_FORMS(ws_only, WsOnly));
}

TEST(Differential, CommentOnly) {
    Grammar g;
    g.name = "comment_only";
    g.text = joined(DIFF_GRAMMAR_TEXT(comment_only, CommentOnly));
    g.main_rule = "pair";
    g.seeds = {"ab",
               "a#x\nb",
               "a#\nb",
               "a#x\n#y\nb",
               "a#x",
               "a #x\nb",
               "#x\nab",
               "ab#x\n",
               "a#" + repeated("long comment ", 12) + "\nb",
               "a#\xC3\xA9\nb",
               "a b",
               "a##\n\nb",
               "a" + repeated("#\n", 80) + "b"};
    g.pieces = with_layout({"a", "b"});
    run_differential(g, DIFF_BOTH_FORMS(comment_only, CommentOnly));
}

TEST(Differential, WsAndComment) {
    Grammar g;
    g.name = "ws_and_comment";
    g.text = joined(DIFF_GRAMMAR_TEXT(ws_and_comment, WsAndComment));
    g.main_rule = "pair";
    g.seeds = {"ab",
               "a b",
               "a /*c*/\nb",
               "a/**/b",
               "a /* x */ /* y */ b",
               "a\n\nb",
               "a /*/ b",
               "a /* unterminated b",
               "a/*/**/*/b",
               " a b ",
               "a /*\n*/ b",
               "/**/ab/**/",
               "a" + repeated(" /* c */\n", 20) + "b",
               "a/*" + repeated("*", 100) + "/b",
               "a/*\xC3\xA9\xF0\x9F\x98\x80*/b",
               "a#\nb"};
    g.pieces = with_layout({"a", "b", "*", "/"});
    run_differential(g, DIFF_BOTH_FORMS(ws_and_comment, WsAndComment));
}

TEST(Differential, Parts) {
    Grammar g;
    g.name = "parts";
    g.text = joined(DIFF_GRAMMAR_TEXT(parts, Parts), "c = { a ~ \"z\" }");
    g.main_rule = "c";
    g.seeds = {"xyz", "xy", "x", "xz", "y", "z", "xyzz", "x yz", "xyxyz", "yz", " xyz"};
    g.pieces = {"x", "y", "z", " "};
    run_differential(g, DIFF_BOTH_FORMS(parts, Parts));
}

TEST(Differential, Nesting) {
    Grammar g;
    g.name = "nesting";
    g.text = joined(DIFF_GRAMMAR_TEXT(nesting, Nesting));
    g.main_rule = "a";
    g.seeds = {"[]",
               "[[]]",
               "[[[]]]",
               "[",
               "]",
               "[[]",
               "[]]",
               "[][]",
               "[ ]",
               "[[]][]",
               nested("[", "", "]", deep),
               nested("[", "", "]", deep) + "]",
               nested("[", "x", "]", 40)};
    g.pieces = {"[", "]", "[]", " "};
    g.inputs = 1000;
    run_differential(g, DIFF_BOTH_FORMS(nesting, Nesting));
}

TEST(Differential, DocText) {
    Grammar g;
    g.name = "doc_text";
    g.text = joined(DIFF_GRAMMAR_TEXT(doc_text, DocText));
    g.main_rule = "g";
    g.seeds = {"abcdef", "abcde", "bcdef", "abdcef", "abcdefg", "a", "g", " abcdef", "aabcdef"};
    g.pieces = {"a", "b", "c", "d", "e", "f", "g"};
    g.inputs = 1000;
    run_differential(g, DIFF_BOTH_FORMS(doc_text, DocText));
}

TEST(Differential, InlineText) {
    Grammar g;
    g.name = "inline_text";
    g.text = inline_text_grammar;
    g.main_rule = "list";
    const std::string marks = ";[$<\\;";
    g.seeds = {marks,
               marks + ";" + marks,
               marks + ";" + marks + ";" + marks,
               marks + ";",
               marks + marks,
               ";[$<",
               ";[$<\\",
               ";[$<;",
               "[$<\\;",
               marks + " ",
               repeated(marks + ";", 30) + marks};
    g.pieces = {";", "[", "$", "<", "\\", "$<", "\\;", marks};
    g.inputs = 1000;
    run_differential(g, DIFF_BOTH_FORMS(inline_text, InlineText));
}

TEST(Differential, MacroNames) {
    Grammar g;
    g.name = "macro_names";
    g.text = joined(DIFF_GRAMMAR_TEXT(macro_names, MacroNames));
    g.main_rule = "_m_";
    g.seeds = {"x", "xx", "X", "y", " x", "x "};
    g.pieces = {"x", "X", " "};
    g.inputs = 200;
    run_differential(g, DIFF_BOTH_FORMS(macro_names, MacroNames));
}

// Every built-in, alone and after a push (tests/vm/write_builtins_grammar.cpp): the generated
// code and the interpreter, both made from the built-ins' lowered nodes, match the same
// characters: every ASCII byte, the line breaks, and characters of one to four bytes.
TEST(Differential, Builtins) {
    Grammar g;
    g.name = "builtins";
    g.text = joined(DIFF_GRAMMAR_TEXT(builtins, Builtins));
    g.main_rule = "alone_ANY";
    for (int byte = 0; byte < 0x80; ++byte) {
        g.seeds.emplace_back(1, static_cast<char>(byte));
    }
    g.seeds.insert(g.seeds.end(),
                   {"", "\r\n", "\n\r", "1a", "12", "1\r\n", "\u00e9", "\u0391", "\u05d0", "\u0661",
                    "\u4e2d", "\U0001f600", "\U00010400", "1\u00e9", "1\u4e2d"});
    g.pieces = {"1", "a", "Z", "\r", "\n", " ", "\u00e9", "\u4e2d"};
    g.inputs = 300;
    g.all_truncations_up_to = 8;
    g.truncations = 4;
    run_differential(g, DIFF_BOTH_FORMS(builtins, Builtins));
}

// A JSON grammar's run: its seeds (valid texts, deep nesting, long strings and near misses)
// and pieces.
Grammar json_grammar(std::string name, std::string text) {
    Grammar g;
    g.name = std::move(name);
    g.text = std::move(text);
    g.main_rule = "json";
    std::string numbers = "[";
    for (int i = 0; i < 60; ++i) {
        numbers += (i > 0 ? "," : "") + std::to_string(i * 37 - 500);
    }
    numbers += "]";
    g.seeds = {read_source("examples/json/sample.json"),
               read_source("examples/json/broken.json"),
               "{}",
               "[]",
               "\"\"",
               "\"abc\"",
               "0",
               "-0",
               "1.5e10",
               "-12.34E-5",
               "1e+3",
               "0.0",
               "true",
               "false",
               "null",
               " \t\r\n{ \"a\" : [ 1 , 2 , { } , [ ] ] , \"b\" : null } \n",
               "{\"a\":1,\"b\":[true,false,null],\"c\":{\"d\":\"e\"}}",
               numbers,
               nested("[", "", "]", deep),
               nested("[", "1", "]", deep),
               nested(" [ ", " 1 ", " ] ", 40),
               nested("{\"a\":", "0", "}", deep),
               nested("[{\"k\":", "null", "}]", deep / 2),
               "\"" + repeated("long string \\n\\u00e9 ", 9) + "\"",
               "\"\\u00e9\\n\\t\\\"\\\\\\/\\b\\f\\r\"",
               "\"\xC3\xA9\xF0\x9F\x98\x80\"",
               "01",
               "1.",
               ".5",
               "[1,]",
               "{\"a\"}",
               "\"\\x\"",
               "\"\\u12\"",
               "\"\\u12G4\"",
               "\"a\tb\"",
               "[1 2]",
               "{\"a\":1,}",
               "tru",
               "nul",
               "-",
               "+1",
               "1e",
               "1E-",
               "{ \"a\" : }",
               "[",
               "{",
               "\"unterminated",
               "[] []",
               "\xEF\xBB\xBF{}",
               "{\"a\" 1}",
               "[\"a\",,\"b\"]",
               "{1:2}",
               "[-]",
               "[--1]",
               "\"\\uD83D\\uDE00\""};
    g.pieces = {"{", "}",  "[",  "]",  ",",       ":",   "\"",     "\\",   "u",     "0",
                "1", "9",  "-",  "+",  ".",       "e",   "E",      "true", "false", "null",
                " ", "\n", "\t", "\r", "\\u00e9", "\\n", "\"a\":", "[]",   "{}",    "\x1F"};
    g.all_rules_every = 6;
    g.truncations = 16;
    g.every_rule_on_seeds = false;
    return g;
}

TEST(Differential, Json) {
    run_differential(json_grammar("json", joined(DIFF_GRAMMAR_TEXT(json, Json))),
                     DIFF_BOTH_FORMS(json, Json));
}

// The benchmarks' JSON grammar: the example's rules, nearly all silent.
TEST(Differential, JsonValidate) {
    run_differential(
        json_grammar("json_validate", joined(DIFF_GRAMMAR_TEXT(json_validate, JsonValidate))),
        DIFF_BOTH_FORMS(json_validate, JsonValidate));
}

TEST(Differential, Greeting) {
    Grammar g;
    g.name = "greeting";
    g.text = joined(DIFF_GRAMMAR_TEXT(greeting, Greeting));
    g.main_rule = "greeting";
    g.seeds = {"hello world", "hello  world", "helloworld", "hello",   "hello 1",
               "hello w0rld", " hello x",     "hello x ",   "Hello x", "hello \xC3\xA9"};
    g.pieces = {"hello", " ", "a", "Z", "1", "\t"};
    g.inputs = 1000;
    run_differential(g, DIFF_BOTH_FORMS(greeting, Greeting));
}

TEST(Differential, Calculator) {
    Grammar g;
    g.name = "calculator";
    g.text = joined(DIFF_GRAMMAR_TEXT(calculator, Calculator));
    g.main_rule = "calculation";
    g.seeds = {"1 + 2 * 3",
               "2 ^ 3 ^ 2",
               "-2 ^ 2",
               "(1 + 2) * 3!",
               "10 - 4 - 3",
               "1 + * 2",
               "3.14",
               "1.",
               "--1",
               "5!!",
               "-(-(-1))!",
               nested("(", "1", ")", deep),
               nested("(", "1 + 2", ") * 3", deep / 3),
               nested("-(", "2", ")!", deep / 3),
               "12345678901234567890.0987654321",
               "1\t+\t2",
               " 1 ",
               "1 +",
               "()",
               "(1",
               "1)",
               "1 2",
               "1/0",
               "2^-3",
               "1+2-3*4/5^6!",
               repeated("1 + ", 60) + "1",
               "- - - 1",
               ".5",
               "1..2",
               "1 . 5",
               "\t(\t1\t)\t",
               "1\n+ 2",
               "((1)",
               "(((1 + 2) * (3 - 4)) / 5)"};
    g.pieces = {"0", "1", "9", "+", "-",  "*",  "/",   "^",  "!",
                "(", ")", ".", " ", "\t", "\n", "(1)", "1.5"};
    g.all_rules_every = 6;
    g.truncations = 16;
    g.every_rule_on_seeds = false;
    run_differential(g, DIFF_BOTH_FORMS(calculator, Calculator));
}

TEST(Differential, RawStrings) {
    Grammar g;
    g.name = "raw_strings";
    g.text = joined(DIFF_GRAMMAR_TEXT(raw_strings, RawStrings));
    g.main_rule = "raw_strings";
    g.seeds = {"r\"plain\"",
               "r#\"say \"hi\"\"#",
               "r##\"a \"# inside\"## r\"second\"",
               "r\"second\"",
               "r\"a\" r#\"b\"# r##\"c\"##",
               "r#\"unterminated\"",
               "r##\"a \"# inside\"#",
               "r\"\"",
               "r#\"\"#",
               "r" + repeated("#", 50) + "\"x\"" + repeated("#", 49) + "\"" + repeated("#", 50),
               "r\"" + repeated("long contents ", 13) + "\"",
               "r\"a\"\nr\"b\"\n",
               "\tr\"a\"\t",
               " r\"a\" ",
               "r\"multi\nline\"",
               "r#\"\"##",
               "r#\"\"",
               "r\"\xC3\xA9\xF0\x9F\x98\x80\"",
               "R\"x\"",
               "r \"x\"",
               "r# \"x\"#",
               "r\"a\"r\"b\"",
               repeated("r\"x\" ", 40),
               "r",
               "r#",
               "\"x\""};
    g.pieces = {"r", "#", "\"", " ", "\n", "\t", "x", "##", "r\"", "\"#", "r#\""};
    g.all_rules_every = 2;
    run_differential(g, DIFF_BOTH_FORMS(raw_strings, RawStrings));
}

TEST(Differential, MetaGrammar) {
    Grammar g;
    g.name = "meta";
    g.text = read_source("src/meta/parser/vorn.vorn");
    g.main_rule = "grammar_rules";
    g.seeds = {
        // Every test and example grammar, and this one.
        joined(DIFF_GRAMMAR_TEXT(rule_types, RuleTypes)),
        joined(DIFF_GRAMMAR_TEXT(features, Features)),
        joined(DIFF_GRAMMAR_TEXT(escaping, Escaping)), joined(DIFF_GRAMMAR_TEXT(ws_none, WsNone)),
        joined(DIFF_GRAMMAR_TEXT(ws_only, WsOnly)),
        joined(DIFF_GRAMMAR_TEXT(comment_only, CommentOnly)),
        joined(DIFF_GRAMMAR_TEXT(ws_and_comment, WsAndComment)),
        joined(DIFF_GRAMMAR_TEXT(parts, Parts), "c = { a ~ \"z\" }"),
        joined(DIFF_GRAMMAR_TEXT(json, Json)), joined(DIFF_GRAMMAR_TEXT(calculator, Calculator)),
        joined(DIFF_GRAMMAR_TEXT(raw_strings, RawStrings)),
        joined(DIFF_GRAMMAR_TEXT(nesting, Nesting)), joined(DIFF_GRAMMAR_TEXT(doc_text, DocText)),
        inline_text_grammar, joined(DIFF_GRAMMAR_TEXT(macro_names, MacroNames)),
        joined(DIFF_GRAMMAR_TEXT(json_validate, JsonValidate)),
        joined(DIFF_GRAMMAR_TEXT(greeting, Greeting)),
        read_source("fuzz/corpus/meta_parser_fuzzer/regression_nested_unclosed_comments"),
        read_source("fuzz/corpus/front_end_fuzzer/regression_empty_literal_on_empty_input"),
        read_source("fuzz/corpus/front_end_fuzzer/regression_nested_one_or_more"), g.text,
        // Every construct, alone.
        "a = { \"x\" }", "a = _{ \"x\" }\nb = @{ \"x\" }\nc = ${ \"x\" }\nd = !{ \"x\" }\n",
        "a = { #tag = b ~ #other_1 = c | d }", "a = { &b ~ !c ~ !!d ~ &!e ~ ANY }",
        "a = { b? ~ c* ~ d+ ~ e{3} ~ f{2,} ~ g{,4} ~ h{1,2} ~ i?*+ }",
        "a = { PUSH(\"a\") ~ PUSH_LITERAL(\"b\") ~ PEEK[..] ~ PEEK[1..-1] ~ PEEK[-2..] ~ "
        "PEEK[..3] ~ PEEK ~ PEEK_ALL ~ POP ~ POP_ALL ~ DROP }",
        R"g(a = { "\"\\\r\n\t\0\'\x41\u{1F600}" ~ ^"abc" ~ 'a'..'z' ~ '\u{00}'..'\x7f' ~ '\'' ~ "" })g",
        "// line comment\na = { /* block /* nested */ */ \"x\" } // trailing\n/* between */ b = { "
        "\"y\" }\n",
        "//! grammar doc\n//!no space\n/// rule doc\n///\na = { \"x\" }\n/// another\nb = { a }\n",
        "a = { | \"x\" | \"y\" }", "a = { \"x\" }\r\n/// d\r\nb = { \"y\" }\r\n// c\r\n",
        "a\t=\t{\t\"x\"\t~\tb\t}", "a={\"x\"~b|c}b={\"y\"}c=@{'0'..'9'+}",
        "a = { PEEK[-0001..0] ~ PEEK[00..-10] ~ PEEK[7..] }", "PUSHER = { \"x\" }",
        "PUSH = { \"x\" }", "_a1 = { b_2 ~ __ }", "a = { PUSH(b | c) ~ POP }",
        "a = { \"\xC3\xA9\xF0\x9F\x98\x80\" ~ '\xCE\xB1'..'\xCF\x89' }",
        "/// \xC3\xA9\na = { \"x\" } // \xF0\x9F\x98\x80", "a = { ((\"x\") ~ (b | (c ~ d))) }",
        // Deep nesting and long literals.
        "a = { " + nested("(", "\"x\"", ")", deep) + " }",
        nested("/*", " ", "*/", deep) + "\na = { \"x\" }",
        "a = { " + nested("!", "\"x\"", "", deep) + " }",
        "a = { \"x\"" + repeated("?", deep) + " }",
        "a = { " + repeated("\"x\" | ", 100) + "\"y\" }", "a = { " + repeated("b ~ ", 100) + "c }",
        "a = { \"" + repeated("long literal ", 14) + "\" }",
        "a = { ^\"" + repeated("\\u{1F600}\\x41\\n", 16) + "\" }",
        // Near misses.
        "a = { }", "a = \"x\"", "a = { \"x\" ", "= { \"x\" }", "a { \"x\" }",
        "a = { \"unterminated }", "a = { 'ab' }", "a = { \"x\" ~ }", "a = { ( \"x\" }",
        "a = { \"\\q\" }", "a = { \"\\u{}\" }", "a = { x{} }", "a = { x{,} }", "a = { #tag x }",
        "a = { PEEK[1] }", "a = { PUSH_LITERAL(b) }", "a = { 'a'.. }", "a = { PEEK[-0..] }",
        "//! d\na = { \"x\" }\n//! e\n", "a = { \"x\" } }", "a = ?{ \"x\" }", "1a = { \"x\" }",
        // Layout alone.
        "   \n\t ", "// only a comment", "/* unterminated", "//! doc only", "/// doc only",
        "/* a */ /* b */\n// c\n"};
    g.pieces = {"=",
                "{",
                "}",
                "(",
                ")",
                "[",
                "]",
                "_",
                "@",
                "$",
                "!",
                "#",
                "~",
                "|",
                "?",
                "*",
                "+",
                "&",
                ",",
                "..",
                "\"",
                "'",
                "\\",
                "^",
                "PUSH",
                "PEEK",
                "POP",
                "DROP",
                "PUSH_LITERAL",
                "//",
                "/*",
                "*/",
                "///",
                "//!",
                "\n",
                "\r\n",
                " ",
                "\t",
                "a",
                "0",
                "-",
                "x",
                "u{",
                "EOI",
                "ANY",
                "SOI",
                "\\u{41}",
                "\\x4",
                "{1,2}",
                "#t = "};
    g.inputs = 2500;
    g.all_rules_every = 24;
    g.call_count_every = 32;
    g.all_truncations_up_to = 16;
    g.truncations = 12;
    g.every_rule_on_seeds = false;
    std::vector<Parser> parsers = DIFF_BOTH_FORMS(meta, Meta);
    parsers.push_back(parser("committed meta parser", vorn_meta::parser::grammar::all_rules(),
                             &vorn_meta::parser::parse));
    run_differential(g, parsers);
}

// ---- findings -------------------------------------------------------------------------------
// Disagreements the differential runs found, each as its smallest failing case. They fail until
// the interpreter (or the contract it claims) changes.

// The nesting depth limit is a budget of machine stack (see Note [nesting depth limit]), and
// the interpreter spends several times the stack per nesting level that generated code spends
// (a frame per node of the grammar, against a frame per rule), so it reaches the limit at a
// fraction of the depth: on an 8 MiB main thread with the automatic budget, JSON arrays nest
// some 6,760 levels deep interpreted and 39,000 generated at -O2, 324 and 1,960 under the
// sanitizers at -O0. Below both limits the two agree (the seeds nest 200 deep); past both they
// end in the same error; and the interpreter keeps to at least an eighth of the generated
// parser's depth, so that a change that makes its frames much larger shows here.
TEST(Differential, NestingPastBothDepthLimitsEndsAlike) {
    const std::string grammar = joined(DIFF_GRAMMAR_TEXT(json, Json));
    const vorn_vm::Interpreter vm = vorn_vm::Interpreter::from_grammar(grammar);
    const vorn_vm::Rule vm_json = *vm.find_rule("json");

    const std::string input = nested("[", "", "]", 1000000);
    const auto interpreted = vm.parse(vm_json, input);
    const auto generated = diff_plain::json::JsonPlain::parse(diff_plain::json::Rule::json, input);
    ASSERT_FALSE(interpreted);
    ASSERT_FALSE(generated);
    EXPECT_EQ(interpreted.error().message(), "nesting depth limit reached");
    EXPECT_EQ(generated.error().message(), "nesting depth limit reached");

    const std::size_t vm_depth = deepest(
        "[", "", "]", [&](const std::string& text) { return vm.parse(vm_json, text).has_value(); });
    const std::size_t generated_depth = deepest("[", "", "]", [](const std::string& text) {
        return diff_plain::json::JsonPlain::parse(diff_plain::json::Rule::json, text).has_value();
    });
    std::cout << "[differential] deepest JSON arrays: interpreted " << vm_depth << ", generated "
              << generated_depth << '\n';
    EXPECT_GE(vm_depth * 8, generated_depth);
}

}  // namespace
