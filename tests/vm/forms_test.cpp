// The interpreter's fast forms against its plain forms, on grammars made of the patterns the
// fast forms run on their own paths: sets of characters (literals, either case of a letter,
// ranges, class built-ins, silent rules), runs of set alternatives in a choice, the byte loops
// of atomic repetitions with and without the choice's other alternatives, and a whitespace
// set. Without error detail or call limit the fast paths run; with either, the fast nodes must
// make exactly the plain calls, so the records of attempts and the call counts must agree too.
// (The plain forms are held to the generated parsers by the differential test.) Bytes before a
// digit are written in octal, whose escapes end after three digits.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "differential_harness.hpp"
#include "lower/forms.hpp"
#include "vm/interpreter.hpp"
#include "vorn/settings.hpp"

namespace {

using differential_test::Mode;
using vorn_vm::Interpreter;

struct Row {
    const char* name;
    const char* grammar;
    const char* rule;
    std::vector<std::string> inputs;
};

const std::vector<Row> rows = {
    {"a set or the rest, repeated",
     "w = @{ (ASCII_DIGIT | \"_\" | ^\"x\" | \"ab\" | digit)* ~ \"!\" }\n"
     "digit = _{ '0'..'9' }\n",
     "w",
     {"", "!", "12_xX!", "12abab!", "1a!", "ab1!", "xa", "ab", "\xff", "\303\2511!", "1\xc3"}},
    {"not a set or the rest, repeated",
     "s = @{ \"\\\"\" ~ ((!(\"\\\"\" | \"\\\\\") ~ ANY) | \"\\\\\" ~ ANY)* ~ \"\\\"\" }\n",
     "s",
     {"\"\"", "\"abc\"", "\"a\\\"b\"", "\"a\\", "\"\xc3\xa9\"", "\"\\\xc3\xa9\"", "\"abc", "abc\"",
      "\"\xff\""}},
    // (A negated set of literals alone is a skip to them, not a loop, so this one has a range.)
    {"a set and not a set, repeated",
     "t = @{ ('a'..'f' | \"_\" | ^\"q\")* ~ (!('0'..'9' | \";\") ~ ANY)* ~ ASCII_DIGIT }\n",
     "t",
     {"", "1", "abQ_q1", "abz1", "ab\n;1", "ab\303\2511", "abc", "\3771", "fe;fe", "z"}},
    {"runs of sets in a choice",
     "c = { (\"cd\" | \"a\" | \"b\" | digit | \"e\" ~ \"f\" | ^\"g\" | 'h'..'i')+ }\n"
     "digit = _{ ASCII_DIGIT | \"_\" }\n",
     "c",
     {"", "a", "cd", "c", "ab9_ef", "eg", "GhI", "e", "j", "a\xc3\xa9", "\xff"}},
    {"a whitespace set",
     "l = { \"[\" ~ item ~ (\",\" ~ item)* ~ \"]\" }\n"
     "item = { word | l }\n"
     "word = @{ ASCII_ALPHA+ }\n"
     "WHITESPACE = _{ \" \" | \"\\t\" | \"\\n\" }\n",
     "l",
     {"[a]", "[ a , b ]", "[\ta,[b ,c]\n]", "[a b]", "[ ]", "[a,", "[ a ,\xff]", "[a,\xc3\xa9]"}},
    {"a search for strings",
     "t = @{ (!(\"ab\" | \"cd\" | \"e\") ~ ANY)+ ~ (\"ab\" | \"cd\" | \"e\")? }\n",
     "t",
     {"", "x", "xyab", "xycd", "xe", "ab", "xa", "\xc3\xa9xcd", "\xff"}},
    // More strings than the interpreter has array types for.
    {"a search for many strings",
     "t = @{ (!(\"a\" | \"b\" | \"c\" | \"d\" | \"e\" | \"f\" | \"g\" | \"h\" | \"i\" | "
     "\"j\" | \"k\" | \"l\" | \"m\" | \"n\" | \"o\" | \"p\" | \"qq\") ~ ANY)+ ~ ANY? }\n",
     "t",
     {"", "x", "xya", "xyq", "xqqz", "a", "zp", "\xc3\xa9q"}},
    {"a choice of literals",
     "k = { (\"if\" | \"in\" | \"else\" | \"i\" | 'x'..'y')+ }\n",
     "k",
     {"", "if", "in", "i", "ielse", "elsex", "els", "ifz", "\xff"}},
    {"whitespace literals",
     "l = { \"[\" ~ item ~ (\",\" ~ item)* ~ \"]\" }\n"
     "item = @{ ASCII_ALPHA+ }\n"
     "WHITESPACE = _{ \"\\r\\n\" | \" \" | \"\\t\" }\n",
     "l",
     {"[a]", "[ a ,\r\nb ]", "[a\r,b]", "[a\n]", "[ ]", "[a,"}},
    {"whitespace and comments",
     "l = { \"[\" ~ item ~ (\",\" ~ item)* ~ \"]\" }\n"
     "item = @{ ASCII_ALPHA+ }\n"
     "WHITESPACE = _{ \" \" | \"\\n\" }\n"
     "COMMENT = _{ \"#\" ~ (!\"\\n\" ~ ANY)* }\n",
     "l",
     {"[a]", "[ a #x\n, b]", "[a#\n#\n]", "[a #", "[#]", "[ a ,#\xff\nb]"}},
    {"a skip that may start nowhere else",
     "l = { \"[\" ~ item ~ (\",\" ~ item)* ~ \"]\" }\n"
     "item = @{ ASCII_ALPHA+ }\n"
     "WHITESPACE = { \" \" }\n"
     "COMMENT = { \"/*\" ~ (!\"*/\" ~ ANY)* ~ \"*/\" }\n",
     "l",
     {"[a]", "[ a /* x */, b]", "[a/**/]", "[a /*", "[/ a]", "[ a ,/*\xff*/b]"}},
};

TEST(Forms, FastAndPlainFormsGiveTheSameOutcomes) {
    const std::vector<Mode> modes = {{false, 0}, {true, 0},   {false, 1}, {false, 3},
                                     {false, 7}, {false, 20}, {true, 4},  {true, 40}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Interpreter fast = Interpreter::from_grammar(row.grammar, vorn_lower::Forms::Fast);
        const Interpreter plain = Interpreter::from_grammar(row.grammar, vorn_lower::Forms::Plain);
        for (const std::string& input : row.inputs) {
            for (const Mode mode : modes) {
                const differential_test::SettingsGuard guard;
                vorn::set_error_detail(mode.detail);
                vorn::set_call_limit(mode.call_limit);
                const std::string from_fast = differential_test::outcome(
                    [&] { return fast.parse(*fast.find_rule(row.rule), input); });
                const std::string from_plain = differential_test::outcome(
                    [&] { return plain.parse(*plain.find_rule(row.rule), input); });
                EXPECT_EQ(from_fast, from_plain) << "input " << differential_test::escaped(input)
                                                 << ", " << differential_test::describe(mode);
            }
        }
    }
}

}  // namespace
