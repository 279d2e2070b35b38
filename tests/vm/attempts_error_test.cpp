// Errors rebuilt from the record of parse attempts (`vorn::error::from_attempts`), on the json
// example grammar and small grammars through the interpreter.

#include "vorn/attempts_error.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "vm/interpreter.hpp"
#include "vorn/settings.hpp"

namespace {

using vorn_vm::Interpreter;

std::string read_source(const std::string& relative) {
    // Binary mode keeps line breaks as stored. A file that cannot be opened gives an empty string,
    // not an error here, so a wrong path shows up later, when the grammar is used.
    std::ifstream in(std::string(VORN_SOURCE_DIR) + "/" + relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Turns error detail on for a test, and off again after it.
class ErrorDetail : public ::testing::Test {
  protected:
    ErrorDetail() { vorn::set_error_detail(true); }
    // The setting outlives the fixture object; left on, it would give later tests a record they
    // expect to be missing, as FromAttempts.WithoutTheRecordTheErrorStays does.
    ~ErrorDetail() override { vorn::set_error_detail(false); }
};

// "LINE:COLUMN MESSAGE" of the error rebuilt from the attempts of a failed parse.
std::string attempts_error(const Interpreter& vm, std::string_view rule, std::string_view input) {
    // The rule must exist in the grammar: the lookup result is dereferenced as is.
    const vorn_vm::ParseResult result = vm.parse(*vm.find_rule(rule), input);
    // An unexpected success becomes a string too, so it fails the caller's comparison instead of
    // reading an error that is not there.
    if (result) {
        return "parsed";
    }
    const vorn_vm::Error error = vorn::error::from_attempts(result.error(), input);
    const auto [line, column] = error.line_col().start;
    // Lines and columns count from 1: "[1, 2" fails at its end, after five characters, giving 1:6.
    return std::to_string(line) + ":" + std::to_string(column) + " " + error.message();
}

const char* const ini_grammar = R"(
file = { SOI ~ (section | NEWLINE)* ~ EOI }
section = { "[" ~ name ~ "]" ~ NEWLINE ~ (pair ~ NEWLINE)* }
name = @{ ASCII_ALPHA+ }
pair = { name ~ "=" ~ value }
value = @{ (!NEWLINE ~ ANY)* }
WHITESPACE = _{ " " }
)";

const char* const comment_grammar = R"g(
group = { "(" ~ ASCII_DIGIT ~ ")" }
WHITESPACE = _{ " " | "\t" }
COMMENT = _{ "/*" ~ (!"*/" ~ ANY)* ~ "*/" }
)g";

// WHITESPACE as a rule of its own: the default error names it.
const char* const whitespace_rule_grammar = R"(
a = { "x" ~ EOI }
WHITESPACE = { " " }
)";

// `item` is named by its terminal, `EOI` (no terminal recorded) by itself.
const char* const items_grammar = R"(
doc = { SOI ~ item* ~ EOI }
item = { "x" }
)";

// Read by `ANY` and a Unicode property, which record no terminals.
const char* const untracked_grammar = R"(
a = { ANY ~ b }
b = { LETTER }
)";

TEST_F(ErrorDetail, FromAttemptsNamesWhatCouldContinueTheInput) {
    const Interpreter json = Interpreter::from_grammar(read_source("examples/json/json.vorn"));
    const Interpreter ini = Interpreter::from_grammar(ini_grammar);
    const Interpreter comments = Interpreter::from_grammar(comment_grammar);
    const Interpreter whitespace_rule = Interpreter::from_grammar(whitespace_rule_grammar);
    const Interpreter items = Interpreter::from_grammar(items_grammar);
    const Interpreter untracked = Interpreter::from_grammar(untracked_grammar);
    // The first alternative reads to the end of the input; the second meets the same line
    // break inside `!NEWLINE`, starting before that end.
    const Interpreter newline_end =
        Interpreter::from_grammar(R"(m = { ("a\n" ~ "z") | ((!NEWLINE ~ ANY)* ~ "q") })");
    const Interpreter heredoc = Interpreter::from_grammar(R"(
doc = { SOI ~ name ~ "=" ~ text ~ EOI }
name = @{ ASCII_ALPHA+ }
text = ${ "<<" ~ PUSH(ASCII_ALPHA+) ~ NEWLINE ~ line* ~ POP ~ NEWLINE }
line = @{ !PEEK ~ (!NEWLINE ~ ANY)* ~ NEWLINE }
WHITESPACE = _{ " " }
)");
    struct Row {
        const char* name;
        // A reference, so the interpreters above must outlive the rows.
        const Interpreter& vm;
        const char* rule;
        const char* input;
        const char* expected;
    };
    // Compare "[1, 2", where the number may still go on and digits are listed, with "[1   x",
    // where the spaces have ended it and just "," and "]" remain.
    const Row rows[] = {
        {"an unclosed array", json, "json", "[1, 2",
         R"(1:6 expected '0'..'9', ".", ^"e", ",", or "]")"},
        {"a member without its colon", json, "json", R"({"a" 1})", R"(1:6 expected ":")"},
        {"a value missing: its rules are named by their terminals", json, "json", "[1,]",
         R"(1:4 expected "{", "[", "\"", "-", "0", '1'..'9', "true", "false", or "null")"},
        {"whitespace before the error", json, "json", "[1   x", R"(1:6 expected "," or "]")"},
        {"a rule the record holds no terminal of", json, "json", "[1,2]  x", "1:8 expected EOI"},
        {"a section header without its bracket", ini, "file", "[main\nkey = v\n",
         R"(1:6 expected 'a'..'z', 'A'..'Z', or "]")"},
        {"comments left out", comments, "group", "(1 /* c */ x", R"e(1:12 expected ")")e"},
        {"the WHITESPACE rule left out", whitespace_rule, "a", "x y", "1:3 expected EOI"},
        {"rules named only without terminals", items, "doc", "xxy", R"(1:3 expected "x" or EOI)"},
        {"input read without terminals", untracked, "a", "11", "1:2 expected b"},
        {"a negated token that ends at the farthest position", newline_end, "m", "a\n",
         R"(2:1 expected "z")"},
        {"a heredoc at the end of the input", heredoc, "doc", "m = <<E\nx\n",
         R"(3:1 expected "\n", "\r\n", or "\r")"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(attempts_error(row.vm, row.rule, row.input), row.expected) << row.name;
    }
}

TEST_F(ErrorDetail, FromAttemptsRendersInTheFixedLayout) {
    const Interpreter json = Interpreter::from_grammar(read_source("examples/json/json.vorn"));
    const std::string_view input = "[1, 2";
    const vorn_vm::ParseResult result = json.parse(*json.find_rule("json"), input);
    ASSERT_FALSE(result);
    // The path is set on the parse error before the rebuild, and the first line of the layout
    // shows that it is carried over.
    const vorn_vm::Error error =
        vorn::error::from_attempts(result.error().with_path("in.json"), input);
    // The caret stands at column 6, one past the last character, since the input ends where more
    // was expected.
    EXPECT_EQ(error.format(),
              " --> in.json:1:6\n"
              "  |\n"
              "1 | [1, 2\n"
              "  |      ^---\n"
              "  |\n"
              R"(  = expected '0'..'9', ".", ^"e", ",", or "]")");
    EXPECT_TRUE(error.parse_attempts());
    EXPECT_TRUE(error.variant().if_attempts_mismatch());
}

// With token-level errors on and error detail off, a failed parse's own error is the one
// `from_attempts` makes of a parse with error detail on, in either form, with the record; a
// parse that succeeds gives the same pairs as without the setting, and the setting leaves the
// call limit's error as it is.
TEST(TokenErrors, AFailureGivesTheErrorRebuiltFromTheAttempts) {
    // Rows keep pointers into this string, so it has to live, unchanged, until the loops end.
    const std::string json_grammar = read_source("examples/json/json.vorn");
    struct Row {
        const char* name;
        const char* grammar;
        const char* rule;
        const char* input;
    };
    const Row rows[] = {
        {"an unclosed array", json_grammar.c_str(), "json", "[1, 2"},
        {"a member without its colon", json_grammar.c_str(), "json", R"({"a" 1})"},
        {"a success", json_grammar.c_str(), "json", R"({"a": [1, 2.5e3, "x"]})"},
        {"a section header without its bracket", ini_grammar, "file", "[main\nkey = v\n"},
        {"comments left out", comment_grammar, "group", "(1 /* c */ x"},
        {"input read without terminals", untracked_grammar, "a", "11"},
    };
    for (const vorn_lower::Forms forms : {vorn_lower::Forms::Fast, vorn_lower::Forms::Plain}) {
        for (const Row& row : rows) {
            const Interpreter vm = Interpreter::from_grammar(row.grammar, forms);
            const vorn_vm::Rule rule = *vm.find_rule(row.rule);
            // One setting is on at a time, so the second parse cannot borrow the record from error
            // detail. Both are off again before the assertions, which leave the function on
            // failure and would otherwise leak a setting into later tests.
            vorn::set_error_detail(true);
            const vorn_vm::ParseResult detailed = vm.parse(rule, row.input);
            vorn::set_error_detail(false);
            vorn::set_token_errors(true);
            const vorn_vm::ParseResult tokens = vm.parse(rule, row.input);
            vorn::set_token_errors(false);
            // Stops here on a disagreement, as the lines below read either two values or two
            // errors.
            ASSERT_EQ(bool(detailed), bool(tokens)) << row.name;
            if (detailed) {
                EXPECT_EQ(detailed->to_alternate_string(), tokens->to_alternate_string())
                    << row.name;
                continue;
            }
            // Error detail is already off here: the rebuild needs the record inside the error, not
            // the setting.
            const vorn_vm::Error expected = vorn::error::from_attempts(detailed.error(), row.input);
            EXPECT_EQ(tokens.error().format(), expected.format()) << row.name;
            ASSERT_TRUE(tokens.error().parse_attempts()) << row.name;
            EXPECT_EQ(tokens.error().parse_attempts()->expected_tokens(),
                      expected.parse_attempts()->expected_tokens())
                << row.name;
            EXPECT_EQ(tokens.error().parse_attempts()->call_stacks(),
                      expected.parse_attempts()->call_stacks())
                << row.name;
        }
    }

    const Interpreter json = Interpreter::from_grammar(json_grammar);
    // The input is valid JSON, so the limit is what makes the parse fail. Limit and setting are
    // put back before the assertions, for the same reason as in the loop.
    vorn::set_call_limit(5);
    vorn::set_token_errors(true);
    const vorn_vm::ParseResult limited = json.parse(*json.find_rule("json"), "[1, 2, 3, 4]");
    vorn::set_token_errors(false);
    vorn::set_call_limit(0);
    ASSERT_FALSE(limited);
    EXPECT_EQ(limited.error().message(), "call limit reached");
}

// Runs outside the ErrorDetail fixture, so the parse keeps no record and from_attempts has nothing
// to rebuild from; the error must print the same before and after.
TEST(FromAttempts, WithoutTheRecordTheErrorStays) {
    const Interpreter json = Interpreter::from_grammar(read_source("examples/json/json.vorn"));
    const std::string_view input = "[1, 2";
    const vorn_vm::ParseResult result = json.parse(*json.find_rule("json"), input);
    ASSERT_FALSE(result);
    EXPECT_FALSE(result.error().parse_attempts());
    EXPECT_EQ(vorn::error::from_attempts(result.error(), input).format(), result.error().format());
}

}  // namespace
