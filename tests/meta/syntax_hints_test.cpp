// The hint line a syntax error gets where a habit of other notations explains it.

#include "meta/syntax_hints.hpp"

#include <gtest/gtest.h>

#include <string>

#include "meta/front_end.hpp"

namespace {

// The last line of the run's message for `text`, which must be rejected.
std::string last_line(const std::string& text) {
    // The optional `rejection` is tested before it is read, since a grammar that is accepted has
    // no message to take a line from.
    const vorn_meta::FrontEndResult result = vorn_meta::run_front_end(text, {});
    if (!result.rejection) {
        // A table row can expect this word as its outcome, as the one whose slash starts a comment
        // does.
        return "accepted";
    }
    const std::string& message = result.rejection->message;
    // Without a line break `rfind` gives `npos`, and adding 1 wraps it to 0, so a message of a
    // single line comes back whole.
    return message.substr(message.rfind('\n') + 1);
}

TEST(SyntaxHints, NameWhatOtherNotationsWrite) {
    const std::string sequence = "  = hint: terms in a sequence are joined with `~`: `a ~ b`";
    const std::string push =
        "  = hint: a name cannot start with `PUSH`, which is kept for `PUSH(e)`";
    struct Row {
        const char* name;
        const char* grammar;
        std::string last;
    };
    // In the row without a closing quote, the string opened in `a` ends only at the quote meant to
    // open `"x"` in `b`. The parser therefore stumbles after that string, one line below the
    // mistake, which is why the hint speaks of the string before.
    const Row rows[] = {
        {"two literals side by side", R"(a = { "x" "y" })", sequence},
        {"two names side by side", "a = { b c }\nb = { \"\" }\nc = { \"\" }", sequence},
        {"inside a group", R"(a = { "x" ~ ("y" "z") })", sequence},
        {"a slash for a choice", R"(a = { "x" / "y" })",
         "  = hint: a choice is written with `|`: `a | b`"},
        {"a rule named with PUSH", R"(PUSHED = { "x" })", push},
        {"a call of a name with PUSH", R"(a = { PUSHED })", push},
        {"an unknown escape", R"(a = { "\q" })",
         "  = hint: `\\q` is not an escape; a literal knows `\\\"`, `\\\\`, `\\n`, `\\r`, `\\t`, "
         "`\\0`, `\\'`, `\\x41` and `\\u{1F600}`"},
        {"a string in single quotes", "a = { 'abc' }",
         "  = hint: a literal in single quotes is one character; write a string as `\"...\"`"},
        {"a string without its closing quote", "a = { \"abc }\nb = { \"x\" }",
         "  = hint: the string before this runs over a line break: is its closing `\"` missing?"},
        // No habit explains these: the message ends with what the parser expected.
        {"a missing term", "a = { b ~ }", "  = expected term"},
        {"a missing brace", R"(a = { "x")", "  = expected `{`, `}`, `~`, `|`, `?`, `*`, or `+`"},
        {"a comment is no choice", "a = { \"x\" // c\n }", "accepted"},
        {"PUSH itself, called", R"(a = { PUSH("x") ~ PUSHx })", push},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after one fails, and `name` tells
    // which row it was.
    for (const Row& row : rows) {
        EXPECT_EQ(last_line(row.grammar), row.last) << row.name;
    }
}

}  // namespace
