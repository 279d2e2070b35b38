/*
 * Pins down the language that grammars are written in: which texts parse, which pairs they give
 * and how errors read. Most tests run a table of rows through the parser from
 * `Rule::grammar_rules` and compare a rendering of the resulting tree, either the full one with
 * byte offsets or the shorter one made by `sketch`. Later tests turn to truncated, malformed, very
 * long and very deeply nested texts, where a failure has to come back as an error value with a
 * known position or message.
 */
#include "meta/parser/grammar.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "meta/parser/parser.hpp"

namespace {

using vorn_meta::parser::rename_meta_rule;
using vorn_meta::parser::grammar::Rule;
using vorn_meta::parser::grammar::VornParser;
using Pairs = vorn::iterators::Pairs<Rule>;

// A compact form of a pair tree: a leaf is `rule:text`, a pair with children
// `rule(child child ...)`.
std::string sketch(const Pairs& pairs) {
    // Works depth first, with one call per level of the tree, and leaves out offsets, so texts
    // that differ only in layout give the same result.
    std::string out;
    for (const auto& pair : pairs) {
        if (!out.empty()) {
            out += ' ';
        }
        out += rule_name(pair.as_rule());
        const Pairs inner = pair.into_inner();
        // A pair without children shows the text it matched. For an empty match such as the end of
        // input this leaves a bare colon, `EOI:`.
        if (inner.len() == 0) {
            out += ':';
            out += pair.as_str();
        } else {
            out += '(' + sketch(inner) + ')';
        }
    }
    return out;
}

// The top-level pairs of a whole grammar, or nothing if it does not parse.
std::optional<std::string> top_level(std::string_view text) {
    const auto parsed = vorn_meta::parser::parse(Rule::grammar_rules, text);
    if (!parsed) {
        // As an empty optional a failed parse can be compared with the expected string directly,
        // and the row then fails without a missing result being read.
        return std::nullopt;
    }
    return parsed->to_alternate_string();
}

// `all_rules` lists the grammar's rules in definition order; `EOI`, the first variant, is a
// built-in and not among them.
TEST(MetaGrammar, AllRulesAreTheVariantsInDeclarationOrder) {
    const auto& rules = vorn_meta::parser::grammar::all_rules();
    // The size has to be right before the loop, which runs over the list and so would not notice
    // entries missing at its end.
    ASSERT_EQ(rules.size(), 65U);
    for (std::size_t i = 0; i < rules.size(); ++i) {
        // The shift by one steps over `EOI` at 0: index 0 is variant 1 and index 64 is variant 65.
        // A variant added in the middle of the enumeration without its entry in the list shifts
        // the comparisons from there on.
        EXPECT_EQ(rules[i], static_cast<Rule>(i + 1)) << "index " << i;
    }
}

TEST(MetaGrammar, DisplayNames) {
    // Holds just the rules whose displayed name differs from their own.
    const struct {
        Rule rule;
        std::string_view shown;
    } renamed[] = {
        {Rule::grammar_rule, "rule"},
        {Rule::assignment_operator, "`=`"},
        {Rule::opening_brace, "`{`"},
        {Rule::closing_brace, "`}`"},
        {Rule::opening_paren, "`(`"},
        {Rule::closing_paren, "`)`"},
        {Rule::opening_brack, "`[`"},
        {Rule::closing_brack, "`]`"},
        {Rule::silent_modifier, "`_`"},
        {Rule::atomic_modifier, "`@`"},
        {Rule::compound_atomic_modifier, "`$`"},
        {Rule::non_atomic_modifier, "`!`"},
        {Rule::positive_predicate_operator, "`&`"},
        {Rule::negative_predicate_operator, "`!`"},
        {Rule::sequence_operator, "`~`"},
        {Rule::choice_operator, "`|`"},
        {Rule::optional_operator, "`?`"},
        {Rule::repeat_operator, "`*`"},
        {Rule::repeat_once_operator, "`+`"},
        {Rule::comma, "`,`"},
        {Rule::_push, "PUSH"},
        {Rule::_push_literal, "PUSH_LITERAL"},
        {Rule::insensitive_string, "`^`"},
        {Rule::quote, "`\"`"},
        {Rule::single_quote, "`'`"},
        {Rule::range_operator, "`..`"},
        {Rule::grammar_doc, "//!"},
        {Rule::line_doc, "///"},
    };
    // Going through all the rules, not just the table, also catches a rule that is renamed without
    // a row here: it is expected to keep its own name, as `identifier` does.
    for (const Rule rule : vorn_meta::parser::grammar::all_rules()) {
        std::string_view expected = rule_name(rule);
        for (const auto& row : renamed) {
            if (row.rule == rule) {
                expected = row.shown;
            }
        }
        EXPECT_EQ(rename_meta_rule(rule), expected) << rule;
    }
}

// Every variant starts its own rule: what it makes of an input it accepts, and an input it
// rejects (none for the rules that accept any input).
TEST(MetaParser, EveryRuleCanStartAParse) {
    // The rows stand in declaration order with `EOI` first, which the comparison at the end of the
    // test relies on. A new rule needs a row at its own place, not at the end.
    const struct {
        Rule rule;
        // Need not be consumed whole unless the rule itself asks for the end of input. `inner_str`
        // stops before the quote in `a\nb"c`, after 4 bytes, since the backslash and the `n` count
        // separately there; `inner_doc` stops before the line end.
        std::string_view accepted;
        // Offsets count bytes and the end is exclusive, so `..` at the front is `(0, 2)`. Some
        // rules make no pair of their own: `alpha` shows an empty list, and `modifier` shows just
        // the pair of the modifier it matched.
        std::string_view pairs;
        // Often the input of a neighbouring rule, to show where the two part: `repeat_exact` takes
        // `{2}` and refuses `{2,}`, and `repeat_min` the other way round.
        const char* rejected;
    } rows[] = {
        {Rule::EOI, "", "[EOI(0, 0)]", "x"},
        {Rule::grammar_rules, "a={b}",
         "[grammar_rule(0, 5, [identifier(0, 1), assignment_operator(1, 2), opening_brace(2, 3), "
         "expression(3, 4, [term(3, 4, [identifier(3, 4)])]), closing_brace(4, 5)]), EOI(5, 5)]",
         "a={b}x"},
        {Rule::grammar_rule, "/// d", "[grammar_rule(0, 5, [line_doc(0, 5, [inner_doc(4, 5)])])]",
         "//! d"},
        {Rule::assignment_operator, "=", "[assignment_operator(0, 1)]", "{"},
        {Rule::opening_brace, "{", "[opening_brace(0, 1)]", "}"},
        {Rule::closing_brace, "}", "[closing_brace(0, 1)]", "{"},
        {Rule::opening_paren, "(", "[opening_paren(0, 1)]", ")"},
        {Rule::closing_paren, ")", "[closing_paren(0, 1)]", "("},
        {Rule::opening_brack, "[", "[opening_brack(0, 1)]", "]"},
        {Rule::closing_brack, "]", "[closing_brack(0, 1)]", "["},
        {Rule::modifier, "@", "[atomic_modifier(0, 1)]", "#"},
        {Rule::silent_modifier, "_", "[silent_modifier(0, 1)]", "@"},
        {Rule::atomic_modifier, "@", "[atomic_modifier(0, 1)]", "$"},
        {Rule::compound_atomic_modifier, "$", "[compound_atomic_modifier(0, 1)]", "!"},
        {Rule::non_atomic_modifier, "!", "[non_atomic_modifier(0, 1)]", "_"},
        {Rule::tag_id, "#t1", "[tag_id(0, 3)]", "#1"},
        {Rule::node_tag, "#t =", "[tag_id(0, 2), assignment_operator(3, 4)]", "#t"},
        {Rule::expression, "a", "[expression(0, 1, [term(0, 1, [identifier(0, 1)])])]", "~a"},
        {Rule::term, "!a", "[term(0, 2, [negative_predicate_operator(0, 1), identifier(1, 2)])]",
         "!"},
        {Rule::node, "(a)",
         "[opening_paren(0, 1), expression(1, 2, [term(1, 2, [identifier(1, 2)])]), "
         "closing_paren(2, 3)]",
         "!a"},
        {Rule::terminal, "PEEK", "[identifier(0, 4)]", "(a)"},
        {Rule::prefix_operator, "&", "[positive_predicate_operator(0, 1)]", "~"},
        {Rule::infix_operator, "|", "[choice_operator(0, 1)]", "&"},
        {Rule::postfix_operator, "{,2}",
         "[repeat_max(0, 4, [opening_brace(0, 1), comma(1, 2), number(2, 3), closing_brace(3, "
         "4)])]",
         "~"},
        {Rule::positive_predicate_operator, "&", "[positive_predicate_operator(0, 1)]", "!"},
        {Rule::negative_predicate_operator, "!", "[negative_predicate_operator(0, 1)]", "&"},
        {Rule::sequence_operator, "~", "[sequence_operator(0, 1)]", "|"},
        {Rule::choice_operator, "|", "[choice_operator(0, 1)]", "~"},
        {Rule::optional_operator, "?", "[optional_operator(0, 1)]", "*"},
        {Rule::repeat_operator, "*", "[repeat_operator(0, 1)]", "+"},
        {Rule::repeat_once_operator, "+", "[repeat_once_operator(0, 1)]", "?"},
        {Rule::repeat_exact, "{2}",
         "[repeat_exact(0, 3, [opening_brace(0, 1), number(1, 2), closing_brace(2, 3)])]", "{2,}"},
        {Rule::repeat_min, "{2,}",
         "[repeat_min(0, 4, [opening_brace(0, 1), number(1, 2), comma(2, 3), closing_brace(3, "
         "4)])]",
         "{2}"},
        {Rule::repeat_max, "{,2}",
         "[repeat_max(0, 4, [opening_brace(0, 1), comma(1, 2), number(2, 3), closing_brace(3, "
         "4)])]",
         "{2,}"},
        {Rule::repeat_min_max, "{1,2}",
         "[repeat_min_max(0, 5, [opening_brace(0, 1), number(1, 2), comma(2, 3), number(3, 4), "
         "closing_brace(4, 5)])]",
         "{1,}"},
        {Rule::number, "42", "[number(0, 2)]", "-1"},
        {Rule::integer, "-01", "[integer(0, 3)]", "-0"},
        {Rule::comma, ",", "[comma(0, 1)]", "."},
        {Rule::_push, "PUSH(a)",
         "[_push(0, 7, [opening_paren(4, 5), expression(5, 6, [term(5, 6, [identifier(5, 6)])]), "
         "closing_paren(6, 7)])]",
         "PUSH"},
        {Rule::_push_literal, R"(PUSH_LITERAL("a"))",
         "[_push_literal(0, 17, [opening_paren(12, 13), string(13, 16, [quote(13, 14), "
         "inner_str(14, 15), quote(15, 16)]), closing_paren(16, 17)])]",
         "PUSH_LITERAL(a)"},
        {Rule::peek_slice, "PEEK[1..]",
         "[peek_slice(0, 9, [opening_brack(4, 5), integer(5, 6), range_operator(6, 8), "
         "closing_brack(8, 9)])]",
         "PEEK"},
        {Rule::identifier, "_a1", "[identifier(0, 3)]", "1a"},
        {Rule::alpha, "x", "[]", "7"},
        {Rule::alpha_num, "7", "[]", "_"},
        {Rule::string, R"("a")", "[string(0, 3, [quote(0, 1), inner_str(1, 2), quote(2, 3)])]",
         "'a'"},
        {Rule::insensitive_string, R"(^"a")",
         "[insensitive_string(0, 4, [string(1, 4, [quote(1, 2), inner_str(2, 3), quote(3, "
         "4)])])]",
         R"("a")"},
        {Rule::range, "'a'..'z'",
         "[range(0, 8, [character(0, 3, [single_quote(0, 1), inner_chr(1, 2), single_quote(2, "
         "3)]), range_operator(3, 5), character(5, 8, [single_quote(5, 6), inner_chr(6, 7), "
         "single_quote(7, 8)])])]",
         "'a'"},
        {Rule::character, "'a'",
         "[character(0, 3, [single_quote(0, 1), inner_chr(1, 2), single_quote(2, 3)])]", "''"},
        {Rule::inner_str, R"(a\nb"c)", "[inner_str(0, 4)]", nullptr},
        {Rule::inner_chr, R"(\')", "[inner_chr(0, 2)]", "'"},
        {Rule::escape, R"(\u{41})", "[escape(0, 6)]", R"(\a)"},
        {Rule::code, "x4F", "[code(0, 3)]", "x4"},
        {Rule::unicode, "u{1F600}", "[unicode(0, 8)]", "u{1}"},
        {Rule::hex_digit, "f", "[hex_digit(0, 1)]", "g"},
        {Rule::quote, "\"", "[quote(0, 1)]", "'"},
        {Rule::single_quote, "'", "[single_quote(0, 1)]", "\""},
        {Rule::range_operator, "..", "[range_operator(0, 2)]", "."},
        {Rule::newline, "\r\n", "[]", "\r"},
        {Rule::WHITESPACE, "\n", "[]", "\r"},
        {Rule::line_comment, "// c", "[]", "/* c */"},
        {Rule::block_comment, "/* c */", "[]", "// c"},
        {Rule::COMMENT, "// c", "[]", "/// c"},
        {Rule::space, "\t", "[]", "\n"},
        {Rule::grammar_doc, "//! g", "[grammar_doc(0, 5, [inner_doc(4, 5)])]", "/// g"},
        {Rule::line_doc, "/// d", "[line_doc(0, 5, [inner_doc(4, 5)])]", "//! d"},
        {Rule::inner_doc, "d\r\n", "[inner_doc(0, 1)]", nullptr},
    };
    std::vector<Rule> covered;
    for (const auto& row : rows) {
        covered.push_back(row.rule);
        const auto parsed = VornParser::parse(row.rule, row.accepted);
        // Stops the test on a failed parse, since the result is read next. `PrintToString` shows
        // line breaks and tabs as escapes, which keeps the message readable.
        ASSERT_TRUE(parsed) << row.rule << " on " << testing::PrintToString(row.accepted) << ": "
                            << parsed.error();
        EXPECT_EQ(parsed->to_alternate_string(), row.pairs) << row.rule;
        // A null pointer marks `inner_str` and `inner_doc`, which can match nothing at all and so
        // have no input to refuse.
        if (row.rejected != nullptr) {
            // Converted to a string first, because `PrintToString` would print the address along
            // with the text of a plain character pointer.
            EXPECT_FALSE(VornParser::parse(row.rule, row.rejected))
                << row.rule << " on " << testing::PrintToString(std::string(row.rejected));
        }
    }
    const auto& all = vorn_meta::parser::grammar::all_rules();
    // `all_rules` leaves out the built-in `EOI`, so it is put in front by hand.
    std::vector<Rule> every{Rule::EOI};
    every.insert(every.end(), all.begin(), all.end());
    // Compares order as well as content, so a missing, doubled or misplaced row fails here even
    // when the rows that are present pass.
    EXPECT_EQ(covered, every);
}

// The top level: doc lines, rules, EOI; spans of leaves hold only the matched text.
TEST(MetaParser, TopLevelPairs) {
    // The offset of `EOI` is the length of the text, which shows that trailing blanks and comments
    // were skipped: the five blank characters give 5, and the nested comment with the line comment
    // behind it gives 23.
    const struct {
        std::string_view text;
        std::string_view pairs;
    } rows[] = {
        {"", "[EOI(0, 0)]"},
        {" \t\r\n\n", "[EOI(5, 5)]"},
        {"/* a /* b */ c */ // d\n", "[EOI(23, 23)]"},
        // `term` and `expression` end in repetitions, so the skip before a repetition that
        // matches nothing stays in their spans.
        {"  a = { b }  ",
         "[grammar_rule(2, 11, [identifier(2, 3), assignment_operator(4, 5), opening_brace(6, 7), "
         "expression(8, 10, [term(8, 10, [identifier(8, 9)])]), closing_brace(10, 11)]), "
         "EOI(13, 13)]"},
        {"//! g\n/// r\n",
         "[grammar_doc(0, 5, [inner_doc(4, 5)]), grammar_rule(6, 11, [line_doc(6, 11, "
         "[inner_doc(10, 11)])]), EOI(12, 12)]"},
        // A doc text keeps all but the first space or tab, and ends before the line end.
        {"//!  two\r\n", "[grammar_doc(0, 8, [inner_doc(4, 8)]), EOI(10, 10)]"},
        {"//!\tx", "[grammar_doc(0, 5, [inner_doc(4, 5)]), EOI(5, 5)]"},
        {"//!", "[grammar_doc(0, 3, [inner_doc(3, 3)]), EOI(3, 3)]"},
        // Four slashes: a line doc whose text begins with a slash.
        {"////x", "[grammar_rule(0, 5, [line_doc(0, 5, [inner_doc(3, 5)])]), EOI(5, 5)]"},
    };
    for (const auto& row : rows) {
        // Both sides are optionals, so a text that does not parse shows up as an unequal value and
        // the remaining rows still run.
        EXPECT_EQ(top_level(row.text), std::optional<std::string>(row.pairs))
            << testing::PrintToString(row.text);
    }
}

TEST(MetaParser, RuleShapes) {
    // A `///` line becomes a `grammar_rule` pair of its own, with the `line_doc` as its one child.
    // Code that walks these pairs therefore cannot assume that a `grammar_rule` begins with an
    // identifier, and a doc line at the end of the text has no rule after it.
    const struct {
        std::string_view text;
        std::string_view sketch;  // of the top-level pairs before EOI
    } rows[] = {
        {"a = _{ b }",
         "grammar_rule(identifier:a assignment_operator:= silent_modifier:_ opening_brace:{ "
         "expression(term(identifier:b)) closing_brace:})"},
        {"a = @{ b }",
         "grammar_rule(identifier:a assignment_operator:= atomic_modifier:@ opening_brace:{ "
         "expression(term(identifier:b)) closing_brace:})"},
        {"a = ${ b }",
         "grammar_rule(identifier:a assignment_operator:= compound_atomic_modifier:$ "
         "opening_brace:{ expression(term(identifier:b)) closing_brace:})"},
        {"a\n=\n!\n{\nb\n}",
         "grammar_rule(identifier:a assignment_operator:= non_atomic_modifier:! opening_brace:{ "
         "expression(term(identifier:b)) closing_brace:})"},
        {"//! g\n//! h\n/// d\na={b}\n/// e\n",
         "grammar_doc(inner_doc:g) grammar_doc(inner_doc:h) grammar_rule(line_doc(inner_doc:d)) "
         "grammar_rule(identifier:a assignment_operator:= opening_brace:{ "
         "expression(term(identifier:b)) closing_brace:}) grammar_rule(line_doc(inner_doc:e))"},
        {"a={b}b={c}",
         "grammar_rule(identifier:a assignment_operator:= opening_brace:{ "
         "expression(term(identifier:b)) closing_brace:}) grammar_rule(identifier:b "
         "assignment_operator:= opening_brace:{ expression(term(identifier:c)) closing_brace:})"},
    };
    for (const auto& row : rows) {
        const auto parsed = vorn_meta::parser::parse(Rule::grammar_rules, row.text);
        ASSERT_TRUE(parsed) << testing::PrintToString(row.text) << ": " << parsed.error();
        const std::string all = sketch(*parsed);
        // Needs at least one pair before `EOI`. A text without any would give the four characters
        // `EOI:`, the subtraction would wrap round and `substr` would throw.
        ASSERT_EQ(all.substr(all.size() - 5), " EOI:");
        // The ending was checked above, so cutting off its five characters loses nothing the row
        // wanted to compare.
        EXPECT_EQ(all.substr(0, all.size() - 5), row.sketch) << testing::PrintToString(row.text);
    }
}

// The children of the `expression` pair of `r = { BODY }`.
TEST(MetaParser, ExpressionShapes) {
    // Terms and infix operators come out as siblings in source order: `a ~ b | c` gives three
    // terms with two operators between them. The tree says nothing of precedence, and a leading
    // `|` stays in it as a pair, so whoever reads it has to handle both.
    const struct {
        std::string_view body;
        std::string_view sketch;
    } rows[] = {
        {"a ~ b | c",
         "term(identifier:a) sequence_operator:~ term(identifier:b) choice_operator:| "
         "term(identifier:c)"},
        {R"(| "x" | "y")",
         R"(choice_operator:| term(string(quote:" inner_str:x quote:")) choice_operator:| )"
         R"(term(string(quote:" inner_str:y quote:")))"},
        {"#t = !a",
         "term(tag_id:#t assignment_operator:= negative_predicate_operator:! identifier:a)"},
        {"#_t1=(a)",
         "term(tag_id:#_t1 assignment_operator:= opening_paren:( expression(term(identifier:a)) "
         "closing_paren:))"},
        {"&!a?*+",
         "term(positive_predicate_operator:& negative_predicate_operator:! identifier:a "
         "optional_operator:? repeat_operator:* repeat_once_operator:+)"},
        {"a{3}", "term(identifier:a repeat_exact(opening_brace:{ number:3 closing_brace:}))"},
        {"a{3,}",
         "term(identifier:a repeat_min(opening_brace:{ number:3 comma:, closing_brace:}))"},
        {"a{,3}",
         "term(identifier:a repeat_max(opening_brace:{ comma:, number:3 closing_brace:}))"},
        {"a{ 1 , 3 }",
         "term(identifier:a repeat_min_max(opening_brace:{ number:1 comma:, number:3 "
         "closing_brace:}))"},
        {"PUSH /* c */ ( a )",
         "term(_push(opening_paren:( expression(term(identifier:a)) closing_paren:)))"},
        {R"(PUSH_LITERAL("x"))",
         R"(term(_push_literal(opening_paren:( string(quote:" inner_str:x quote:") )"
         R"(closing_paren:))))"},
        {"PEEK ~ PEEK_ALL", "term(identifier:PEEK) sequence_operator:~ term(identifier:PEEK_ALL)"},
        {"PEEK [ -01 .. 007 ]",
         "term(peek_slice(opening_brack:[ integer:-01 range_operator:.. integer:007 "
         "closing_brack:]))"},
        {"PEEK[..]", "term(peek_slice(opening_brack:[ range_operator:.. closing_brack:]))"},
        {"push | Push", "term(identifier:push) choice_operator:| term(identifier:Push)"},
        {R"(^ "a")", R"(term(insensitive_string(string(quote:" inner_str:a quote:"))))"},
        {"'a' .. 'z'",
         "term(range(character(single_quote:' inner_chr:a single_quote:') range_operator:.. "
         "character(single_quote:' inner_chr:z single_quote:')))"},
        {R"('\''..'\u{1F600}')",
         R"(term(range(character(single_quote:' inner_chr:\' single_quote:') range_operator:.. )"
         R"(character(single_quote:' inner_chr:\u{1F600} single_quote:'))))"},
        // The string's text is raw: escapes unresolved, spaces and line breaks kept.
        {"\" a \\\" \\u{41}\nb \"",
         "term(string(quote:\" inner_str: a \\\" \\u{41}\nb  quote:\"))"},
        {"a /* c */ ~ // d\n b", "term(identifier:a) sequence_operator:~ term(identifier:b)"},
    };
    for (const auto& row : rows) {
        // The body stands alone in the table, so the rule around it is added here; the rule's own
        // pairs are skipped again by the search below.
        const std::string text = "r = { " + std::string(row.body) + " }";
        const auto parsed = vorn_meta::parser::parse(Rule::grammar_rules, text);
        ASSERT_TRUE(parsed) << testing::PrintToString(text) << ": " << parsed.error();
        // Starts out empty instead of as an empty string, so a tree without any `expression` is
        // reported as such.
        std::optional<std::string> found;
        for (const auto& pair : parsed->flatten()) {
            // Keeps the first match, which is the rule's whole body. Parentheses and `PUSH(...)`
            // hold expressions of their own, and for `#_t1=(a)` a later match would be the inner
            // `a`.
            if (pair.as_rule() == Rule::expression && !found) {
                found = sketch(pair.into_inner());
            }
        }
        EXPECT_EQ(found, std::optional<std::string>(row.sketch)) << testing::PrintToString(text);
    }
}

std::string repeated(std::string_view text, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) {
        out += text;
    }
    return out;
}

TEST(MetaParser, AcceptsAndRejects) {
    const struct {
        // Owns its text, because the row with forty comment openings is put together at run time.
        std::string text;
        // For the whole text: the start rule ends with the end of input, so a valid rule with
        // something left over, as in `a = { b }}`, counts as rejected.
        bool accepted;
    } rows[] = {
        // Only whitespace and comments; rules need no separators.
        {"", true},
        {" \t\r\n\n", true},
        {"// just a comment", true},
        {"// c\n/* d */ // e", true},
        {"a = { b }", true},
        {"a={b}b={c}", true},
        // A body holds at least one term; a rule is exactly name, `=`, modifier, body.
        {"a = {}", false},
        {"a = { b } ;", false},
        {"a = { b", false},
        {"a = b }", false},
        {"a =", false},
        {"a", false},
        {"= { b }", false},
        // A lone carriage return is not whitespace.
        {"a = { b }\r", false},
        {"\r", false},
        {"a = {\rb }", false},
        {"a = { b }\r\n", true},
        {"a = { b }\n\r\n", true},
        // Names beginning with PUSH.
        {R"(PUSHX = { "a" })", false},
        {"PUSH = { a }", false},
        {"a = { PUSHED }", false},
        {"a = { PUSH }", false},
        {"a = { PUSH_LITERAL }", false},
        {"push = { Push }", true},
        {"a = { PUSH(b) }", true},
        {R"(a = { PUSH_LITERAL("x") })", true},
        {"a = { PUSH_LITERAL(x) }", false},
        {"PEEK = { PEEK }", true},
        {"a = { PEEK [ ] }", false},
        // Names: ASCII letters, digits and `_`, not beginning with a digit.
        {"a1_B = { _x9 }", true},
        {"_ = { a }", true},
        {"1a = { b }", false},
        {"a-b = { c }", false},
        {"\xc3\xa9 = { a }", false},
        {"a b = { c }", false},
        // Where whitespace and comments may stand.
        {"a = { PUSH /* c */ ( b ) }", true},
        {"a = { PEEK /**/ [ 1 .. -1 ] }", true},
        {R"(a = { ^ "x" })", true},
        {"a = { #t /**/ = b }", true},
        {"a = { 'a' .. 'z' }", true},
        {"a = { b{ 2 , 3 } }", true},
        {"a = _ { b }", true},
        // Where they may not: inside a tag, a character literal, `..`, a number, an integer,
        // a keyword, a name.
        {"a = { # t = b }", false},
        {"a = { ' a'..'b' }", false},
        {"a = { 'a'. .'b' }", false},
        {"a = { b{1 0} }", false},
        {"a = { PEEK[- 1..] }", false},
        {R"(a = { PUSH_ LITERAL("x") })", false},
        {"a = { P EEK[..] }", false},
        {"a = { b ~ c d }", false},
        // Block comments nest; an unclosed one is an error.
        {"/* a /* b */ c */ a = { b }", true},
        {"/* a /* b */ a = { b }", false},
        {"a = { b } /*", false},
        {"*/", false},
        {"/* /* */ */ /* */ a = { b }", true},
        // Forty unclosed openings, each of which could otherwise be retried from every
        // enclosing one (2^40 attempts).
        {"a = { b } " + repeated("/* x ", 40), false},
        {"a = { b /* c */ ~ d }", true},
        {"a = { b // c\n ~ d }", true},
        {"a = { b } // c", true},
        // Doc lines: `//!` only before the first rule or line doc, `///` between rules, neither
        // inside a rule.
        {"//! g\n//! h\n/// d\na = { b }", true},
        {"/// a\nx = { y }\n/// b\nz = { w }\n/// c", true},
        {"a = { b }\n//! g", false},
        {"/// d\n//! g", false},
        {"a = { b /// d\n }", false},
        {"a = { b //! d\n }", false},
        {"a = /// d\n { b }", false},
        {"////", true},
        // A body may begin with a choice operator, and with nothing else.
        {R"(a = { | "x" | "y" })", true},
        {"a = { ~ b }", false},
        {"a = { | }", false},
        {"a = { || b }", false},
        {"a = { b | }", false},
        {"a = { b ~ | c }", false},
        // Integers in peek slices; numbers in repetitions.
        {"a = { PEEK[3..] }", true},
        {"a = { PEEK[007..] }", true},
        {"a = { PEEK[-01..] }", true},
        {"a = { PEEK[..-1] }", true},
        {"a = { PEEK[-0..] }", false},
        {"a = { PEEK[-..] }", false},
        {"a = { PEEK[1..2..3] }", false},
        {"a = { b{01} }", true},
        {"a = { b{-1} }", false},
        {"a = { b{1.5} }", false},
        // Strings: raw line breaks, the escapes.
        {R"(a = { "" })", true},
        {"a = { \"line\nbreak\" }", true},
        {R"(a = { "\"" })", true},
        {R"(a = { "\\" })", true},
        {R"(a = { "\r\n\t\0\'" })", true},
        {R"(a = { "\x4F\xff" })", true},
        {R"(a = { "\u{41}\u{10FFFF}\u{123456}" })", true},
        {R"(a = { "\a" })", false},
        {R"(a = { "\x4" })", false},
        {R"(a = { "\x4G" })", false},
        {R"(a = { "\u{1}" })", false},
        {R"(a = { "\u{1234567}" })", false},
        {R"(a = { "\u{}" })", false},
        {R"(a = { "\u41" })", false},
        {R"(a = { "\u{41" })", false},
        {R"(a = { "abc\" })", false},
        {R"(a = { "x" "y" })", false},
        // Character literals: exactly one character or one escape, only in ranges.
        {"a = { ''..'b' }", false},
        {"a = { 'ab'..'c' }", false},
        {"a = { '''..'b' }", false},
        {R"(a = { '\q'..'z' })", false},
        {"a = { 'a' }", false},
        {R"(a = { '\''..'\\' })", true},
        {"a = { '\"'..'\xc3\xa9' }", true},
        {R"(a = { '\n'..'\x41' })", true},
        {R"(a = { '\u{1F600}'..'\u{1F64F}' })", true},
        // The node tag comes before the prefix operators.
        {"a = { #t = !b }", true},
        {"a = { !#t = b }", false},
        {"a = { #t = #u = b }", false},
        {"a = { #1 = b }", false},
        {"a = { #t b }", false},
        {"a = { #t = (b ~ c)* }", true},
        // Bounded repetitions.
        {"a = { b{3} ~ b{3,} ~ b{,3} ~ b{1, 3} }", true},
        {"a = { b{} }", false},
        {"a = { b{,} }", false},
        {"a = { b{1,2,3} }", false},
        // Modifiers and operators.
        {"a = _{ b } c = @{ d } e = ${ f } g = !{ h }", true},
        {"a = ^{ b }", false},
        {"a = __{ b }", false},
        {"a = { &b ~ !!c ~ d?*+ }", true},
        {"a = { b! }", false},
        // Unbalanced brackets and quotes.
        {"a = { (b }", false},
        {"a = { b) }", false},
        {"a = { ((b) }", false},
        {"a = { b }}", false},
        {"a = { {b} }", false},
        {"a = { PUSH(b }", false},
        {"a = { PEEK[1.. }", false},
        {R"(a = { "b })", false},
        {"a = { 'b..'c' }", false},
    };
    for (const auto& row : rows) {
        const auto parsed = vorn_meta::parser::parse(Rule::grammar_rules, row.text);
        // Compares the outcome alone and goes on after a mismatch, so one run shows all the rows
        // that a change to the grammar affects.
        EXPECT_EQ(parsed.has_value(), row.accepted) << testing::PrintToString(row.text);
    }
}

TEST(MetaParser, SyntaxErrorsNameTheRulesAsDisplayed) {
    // Lines and columns count from 1. In `a = {}` the closing brace at offset 5 is column 6, and
    // in `a = { b` the error stands at column 8, just behind the seventh and last character.
    const struct {
        std::string_view text;
        // The list of expected rules depends on what came before: at the start of the text `//!`
        // is among them, after a complete rule it is not. The carriage return in the last row is
        // drawn as a visible symbol, the three bytes `e2 90 8d`.
        std::string_view rendered;
    } rows[] = {
        {"a = {}",
         " --> 1:6\n"
         "  |\n"
         "1 | a = {}\n"
         "  |      ^---\n"
         "  |\n"
         "  = expected expression"},
        {"a = { b",
         " --> 1:8\n"
         "  |\n"
         "1 | a = { b\n"
         "  |        ^---\n"
         "  |\n"
         "  = expected `{`, `}`, `~`, `|`, `?`, `*`, or `+`"},
        {"PUSHX = { \"a\" }",
         " --> 1:1\n"
         "  |\n"
         "1 | PUSHX = { \"a\" }\n"
         "  | ^---\n"
         "  |\n"
         "  = expected EOI, rule, or //!"},
        {"a = { b }\r",
         " --> 1:10\n"
         "  |\n"
         "1 | a = { b }\xe2\x90\x8d\n"
         "  |          ^---\n"
         "  |\n"
         "  = expected EOI or rule"},
    };
    for (const auto& row : rows) {
        const auto parsed = vorn_meta::parser::parse(Rule::grammar_rules, row.text);
        ASSERT_FALSE(parsed) << testing::PrintToString(row.text);
        // `renamed_rules` passes the rules in the error through `rename_meta_rule`, which is how
        // `grammar_rule` comes to read as `rule` and `opening_brace` as a quoted brace.
        EXPECT_EQ(parsed.error().renamed_rules(rename_meta_rule).format(), row.rendered)
            << testing::PrintToString(row.text);
    }
}

// Every prefix of a grammar parses exactly when it ends between two rules; the others fail
// with a positioned mismatch inside the prefix.
TEST(MetaParser, TruncatedGrammars) {
    // Together the rules use the modifiers, comments, strings, escapes, ranges, tags, stack
    // operations and repetitions, so the cuts fall inside many different constructs.
    const std::vector<std::string> rules = {
        "a = _{ SOI ~ (b | c)* ~ EOI }",
        "b = @{ \"x\\u{41}\" ~ 'a'..'z' ~ ^\"i\" }",
        "c = ${ #t = !PUSH(d) ~ PEEK[-1..] ~ d{1, 2} }",
        "d = { /* x /* y */ */ PUSH_LITERAL(\"p\")? | &e+ }",
        "e = !{ (d ~ e){,3} ~ f{2,} }",
    };
    std::string text;
    // Zero stands for the empty prefix, which is a valid grammar without rules.
    std::vector<std::size_t> boundaries = {0};
    for (const std::string& rule : rules) {
        text += rule;
        // Two boundaries per rule, before and after its line break. The first rule is 29 bytes
        // long, so the prefixes of 29 and 30 bytes parse, while those of 28 and 31 do not: one
        // lacks the closing brace and the other ends in the lone name `b`.
        boundaries.push_back(text.size());
        text += '\n';
        boundaries.push_back(text.size());
    }
    // Runs up to and including the full length, so the complete text is one of the prefixes.
    for (std::size_t n = 0; n <= text.size(); ++n) {
        const std::string_view prefix = std::string_view(text).substr(0, n);
        const auto parsed = vorn_meta::parser::parse(Rule::grammar_rules, prefix);
        const bool at_boundary =
            std::find(boundaries.begin(), boundaries.end(), n) != boundaries.end();
        // Stops at the first wrong prefix, since one mistake in the grammar would otherwise be
        // reported for a long run of lengths.
        ASSERT_EQ(parsed.has_value(), at_boundary) << testing::PrintToString(prefix);
        if (!parsed) {
            // May be equal to `n`: a text that just breaks off fails at its end.
            EXPECT_LE(parsed.error().location().start, n) << testing::PrintToString(prefix);
            // Null for an error of another kind, such as the ones with a fixed message in the
            // tests below; a truncated text has to say which rules were expected.
            EXPECT_NE(parsed.error().variant().if_rule_mismatch(), nullptr)
                << testing::PrintToString(prefix);
        }
    }
}

TEST(MetaParser, InvalidUtf8) {
    const struct {
        std::string_view text;
        // The byte where the malformed sequence begins, not the one where decoding gives up. `a =
        // { "` takes 7 bytes, so the first bad byte inside the string is at 7; in the last row a
        // complete two-byte character fills 7 and 8, and the cut one begins at 9.
        std::size_t at;
    } rows[] = {
        {"a = { \"\xff\" }", 7},       {"a = { \"\xc0\xaf\" }", 7},  // overlong
        {"\xed\xa0\x80 = { a }", 0},                                 // surrogate
        {"/* \xf4\x90\x80\x80 */", 3},                               // beyond U+10FFFF
        {"a = { \"\xc3\xa9\xc3", 9},                                 // cut short at the end
    };
    for (const auto& row : rows) {
        const auto parsed = vorn_meta::parser::parse(Rule::grammar_rules, row.text);
        ASSERT_FALSE(parsed) << testing::PrintToString(row.text);
        // One message for all rows, whether the bytes stand in a string, a comment or a name. The
        // encoding is thus reported as the cause, not as a mismatch of some rule.
        EXPECT_EQ(parsed.error().message(), "input is not valid UTF-8")
            << testing::PrintToString(row.text);
        EXPECT_EQ(parsed.error().location().start, row.at) << testing::PrintToString(row.text);
    }
}

TEST(MetaParser, LongLiteral) {
    // A mebibyte of plain characters without an escape. Length by itself must not run into the
    // nesting limit, unlike the string of escapes in the last test.
    const std::string content(std::size_t{1} << 20, 'x');
    const std::string text = "a = { \"" + content + "\" }";
    const auto parsed = vorn_meta::parser::parse(Rule::grammar_rules, text);
    ASSERT_TRUE(parsed) << parsed.error();
    std::size_t inner = 0;
    for (const auto& pair : parsed->flatten()) {
        if (pair.as_rule() == Rule::inner_str) {
            ++inner;
            // Compares sizes and not contents, so that a failure does not print a million
            // characters.
            EXPECT_EQ(pair.as_str().size(), content.size());
        }
    }
    // Guards the check in the loop, which would pass unnoticed if no `inner_str` turned up, and
    // shows that the text is not split into several pairs.
    EXPECT_EQ(inner, 1U);
}

TEST(MetaParser, ManyRules) {
    std::string text;
    const std::size_t count = 5000;
    for (std::size_t i = 0; i < count; ++i) {
        // Each rule names the next one, and the last names `r5000`, which does not exist. That is
        // no syntax error, since parsing does not look names up.
        text += "r" + std::to_string(i) + " = { r" + std::to_string(i + 1) + " ~ \"x\" }\n";
    }
    const auto parsed = vorn_meta::parser::parse(Rule::grammar_rules, text);
    ASSERT_TRUE(parsed) << parsed.error();
    EXPECT_EQ(parsed->len(), count + 1);  // and EOI
}

// Nesting deeper than the stack allows ends in an error, not a crash.
TEST(MetaParser, DeepNesting) {
    // Deeper than any thread stack can hold at even a few bytes per level.
    const std::size_t depth = 1000000;
    // The parentheses and comments are closed as often as they are opened, and the string is
    // closed too, so apart from their depth the texts are well formed. The error can then come
    // from nothing but the limit.
    const struct {
        std::string_view name;
        std::string text;
    } rows[] = {
        {"parentheses", "a = { " + std::string(depth, '(') + "b" + std::string(depth, ')') + " }"},
        {"block comments",
         [&] {
             std::string text;
             for (std::size_t i = 0; i < depth; ++i) {
                 // Each opening begins a comment inside the one before it, so the text is a single
                 // comment a million levels deep.
                 text += "/*";
             }
             for (std::size_t i = 0; i < depth; ++i) {
                 text += "*/";
             }
             return text;
         }()},
        // A string's text recurses once per escape (`inner_str` calls itself after each).
        {"escapes in one string",
         [&] {
             std::string text = "a = { \"";
             // Two million escapes, each a backslash followed by `n`. The source looks flat, yet
             // it uses up depth like the brackets do, so a very long string with many escapes
             // meets the same limit.
             for (std::size_t i = 0; i < 2 * depth; ++i) {
                 text += "\\n";
             }
             return text + "\" }";
         }()},
    };
    for (const auto& row : rows) {
        const auto parsed = vorn_meta::parser::parse(Rule::grammar_rules, row.text);
        // Getting here at all is half of the test: running out of stack would end the whole test
        // program instead of failing one row.
        ASSERT_FALSE(parsed) << row.name;
        // The exact text tells the limit apart from an ordinary syntax error, which would also
        // make the parse fail.
        EXPECT_EQ(parsed.error().message(), "nesting depth limit reached") << row.name;
    }
}

}  // namespace
