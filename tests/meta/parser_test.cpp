// Conversion of the meta parser's pair tree into rules: shapes, spans, errors, escapes, the
// error funnel, and inputs deep enough to threaten the stack.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "base/depth_guard.hpp"
#include "base/failure.hpp"
#include "meta/ast.hpp"
#include "meta/parser/escapes.hpp"
#include "meta/parser/parser.hpp"
#include "meta/report.hpp"
#include "meta/validator.hpp"

namespace {

namespace ast = vorn_meta::ast;
namespace parser = vorn_meta::parser;
using parser::Errors;
using parser::Pairs;
using parser::ParserNode;
using parser::ParserRule;
using parser::grammar::Rule;
using vorn_meta::Box;

// --- Helpers ------------------------------------------------------------------------------

// The meta parser's pairs of `text`, which must be a valid grammar and outlive them.
Pairs parse(const std::string& text) {
    auto parsed = parser::parse(Rule::grammar_rules, text);
    // A text that doesn't parse is a mistake in the test itself, so it throws with the formatted
    // error. GoogleTest reports the escaped exception as a failure of that test, and no caller has
    // to check for it.
    if (!parsed) {
        throw std::runtime_error("not a grammar:\n" + parsed.error().format());
    }
    return std::move(parsed).value();
}

// The rules carry spans that are read back with `as_str()` long after the pairs are gone, so
// `text` has to outlive the result as well. That is why the tests below hold the grammar in a
// named string instead of passing a temporary, except where they look at nothing but emptiness.
std::vector<ParserRule> rules_of(const std::string& text) {
    auto rules = parser::consume_rules_with_spans(parse(text));
    if (!rules) {
        throw std::runtime_error("conversion failed:\n" + vorn_meta::report(rules.error()));
    }
    return std::move(rules).value();
}

// A grammar text with one span marked by `<` and `>` (which the grammar language never uses
// outside literals), and the offsets of that span once the marks are removed.
struct Marked {
    std::string text;
    std::size_t start;
    std::size_t end;
};

// `a = { b{<0>} }` has its marks at 8 and 10 and gives the text `a = { b{0} }` with the span 8 to
// 9, the end being exclusive. The first `<` and the first `>` are taken, so a text can mark one
// span, and a missing mark makes `erase` throw `std::out_of_range`.
Marked unmark(std::string_view marked) {
    const std::size_t open = marked.find('<');
    const std::size_t close = marked.find('>');
    std::string text(marked);
    // The later mark goes first: erasing `<` before it would move `>` one place to the left and
    // make `close` stale.
    text.erase(close, 1);
    text.erase(open, 1);
    // The start needs no correction, since nothing before it was removed. The end drops by one for
    // the `<` that stood ahead of it.
    return {text, open, close - 1};
}

// The node reached from `node` by child indices (0: the only or the left child, 1: the right).
const ParserNode& descend(const ParserNode& node, const std::vector<int>& path) {
    // An empty path returns `node` itself. For `b | #t = c ~ d`, the path {1, 0} takes the right
    // alternative, then its left term `c`. The reference points into the tree passed in, so it
    // lasts no longer than the rules that own that tree.
    const ParserNode* at = &node;
    for (const int index : path) {
        int i = 0;
        const ParserNode* next = nullptr;
        // The visitor offers no index, so the callback counts the children itself and keeps the
        // address of the one whose number matches. The remaining children are still visited, and
        // `i` goes on counting past the match so that none of them can match again.
        vorn_meta::nodes::for_each_child(at->expr, [&](const Box<ParserNode>& child) {
            if (i++ == index) {
                next = &*child;
            }
        });
        // A path that doesn't fit the tree, such as index 1 below a prefix, ends the test with a
        // message instead of dereferencing a null pointer.
        if (next == nullptr) {
            throw std::runtime_error("no such child");
        }
        at = next;
    }
    return *at;
}

// Expected trees.
ast::Expr lit(std::string text) {
    return ast::Literal{std::move(text)};
}
ast::Expr id(std::string name) {
    return ast::Identifier{std::move(name)};
}
ast::Expr seq(ast::Expr a, ast::Expr b) {
    return ast::Sequence{std::move(a), std::move(b)};
}
ast::Expr alt(ast::Expr a, ast::Expr b) {
    return ast::Choice{std::move(a), std::move(b)};
}
// The counts follow the operand in the braces: `un<ast::RepeatMinMax>(id("b"), 3u, 1u)` builds
// `RepeatMinMax{b, 3, 1}`, and without counts just the operand is passed. Callers write the counts
// with a `u`, because brace initialization refuses to narrow a signed parameter to an unsigned
// field.
template <class T, class... Counts>
ast::Expr un(ast::Expr e, Counts... counts) {
    return T{std::move(e), counts...};
}
ast::Expr peek(std::int32_t start, std::optional<std::int32_t> end) {
    return ast::PeekSlice{start, end};
}

// A readable form of a tree, for failure messages.
std::string show(const ast::Expr& expr) {
    return std::visit(
        [](const auto& node) -> std::string {
            using T = std::decay_t<decltype(node)>;
            // The tests on the type must be `if constexpr`: the lambda is instantiated for each
            // form, and a branch that reads `value` or `name` would not compile for a form without
            // that member.
            if constexpr (std::is_same_v<T, ast::Literal>) {
                return '"' + node.value + '"';
            } else if constexpr (std::is_same_v<T, ast::InsensitiveLiteral>) {
                return "^\"" + node.value + '"';
            } else if constexpr (std::is_same_v<T, ast::CharRange>) {
                return "'" + node.start + "'..'" + node.end + "'";
            } else if constexpr (std::is_same_v<T, ast::Identifier>) {
                return node.name;
            } else if constexpr (std::is_same_v<T, ast::PeekSlice>) {
                return "PEEK[" + std::to_string(node.start) + ".." +
                       (node.end ? std::to_string(*node.end) : "") + "]";
            } else if constexpr (vorn_meta::nodes::is_binary_v<T>) {
                // The parentheses are printed even where the grammar could do without them, so the
                // nesting can be seen: `a | b | c` read from the left shows as `((a | b) | c)`.
                const char* op = std::is_same_v<T, ast::Sequence> ? " ~ " : " | ";
                return "(" + show(*node.left) + op + show(*node.right) + ")";
            } else if constexpr (std::is_same_v<T, ast::SkipUntil>) {
                // This form has no `expr` to descend into, so it must be caught before the last
                // branch. Its strings are left out of the message.
                return "skip_until";
            } else {
                // What remains are the forms with one operand. They are told apart by their index
                // in `ast::Expr`, and counts are not shown, so `b{3}` and `b{4}` look alike in a
                // message. The verdict of a test doesn't depend on this text, as trees are
                // compared with `==`.
                return "#" + std::to_string(ast::Expr(node).index()) + "(" + show(*node.expr) + ")";
            }
        },
        expr.value());
}

// --- Rules --------------------------------------------------------------------------------

TEST(ConsumeRulesWithSpans, ModifiersGiveRuleTypes) {
    const struct {
        const char* name;
        const char* text;
        ast::RuleType ty;
    } rows[] = {
        {"none", "a = { x }", ast::RuleType::Normal},
        {"silent", "a = _{ x }", ast::RuleType::Silent},
        {"atomic", "a = @{ x }", ast::RuleType::Atomic},
        {"compound atomic", "a = ${ x }", ast::RuleType::CompoundAtomic},
        {"non-atomic", "a = !{ x }", ast::RuleType::NonAtomic},
    };
    for (const auto& row : rows) {
        const std::string text = row.text;
        const std::vector<ParserRule> rules = rules_of(text);
        // This has to be an `ASSERT`, which leaves the test at once: the lines after it index
        // `rules[0]`, which would be out of bounds in an empty vector.
        ASSERT_EQ(rules.size(), 1u) << row.name;
        EXPECT_EQ(rules[0].ty, row.ty) << row.name;
        EXPECT_EQ(parser::convert_node(rules[0].node), id("x")) << row.name;
    }
}

TEST(ConsumeRulesWithSpans, KeepsRulesInOrderAndSkipsDocLines) {
    // The grammar puts a doc line in each position where one could disturb the rules: at the top,
    // before the first rule, between the two, and after the last.
    const std::string text =
        "//! grammar doc\n/// first\nalpha = { \"x\" }\n/// between\nbeta = _{ alpha }\n/// last\n";
    const std::vector<ParserRule> rules = rules_of(text);
    ASSERT_EQ(rules.size(), 2u);
    EXPECT_EQ(rules[0].name, "alpha");
    EXPECT_EQ(rules[0].span.as_str(), "alpha");
    // `find` returns the first `alpha`, which is the definition at offset 26, after doc lines of
    // 16 and 10 characters. The later `alpha` in the body of `beta` is a use and must not be taken
    // for it.
    EXPECT_EQ(rules[0].span.start(), text.find("alpha"));
    EXPECT_EQ(rules[1].name, "beta");
    EXPECT_EQ(rules[1].span.start(), text.find("beta"));
    EXPECT_EQ(parser::convert_rule(rules[1]),
              (ast::Rule{"beta", ast::RuleType::Silent, id("alpha")}));
}

TEST(ConsumeRulesWithSpans, GrammarWithoutRulesGivesNone) {
    // `rules_of` throws when parsing or conversion fails, so an empty vector here also shows that
    // a text of nothing but docs and comments, and an empty text, count as valid grammars.
    EXPECT_TRUE(rules_of("//! doc\n/// line doc\n// comment\n/* block */\n").empty());
    EXPECT_TRUE(rules_of("").empty());
}

// --- Expressions --------------------------------------------------------------------------

TEST(ConsumeRulesWithSpans, ExpressionShapes) {
    // Chains nest to the left here, as `b ~ c ~ d` would give `((b ~ c) ~ d)`, and a prefix wraps
    // the operand with its postfixes already applied. The conversion doesn't compare the two
    // bounds of a repetition: `b{3, 1}` comes through as written. A zero is accepted as a minimum,
    // while a zero maximum or exact count is among the errors further down.
    const struct {
        const char* name;
        const char* body;
        ast::Expr expected;
    } rows[] = {
        {"literal", R"("x")", lit("x")},
        {"empty literal", R"("")", lit("")},
        {"choice binds looser than sequence", "b | c ~ d", alt(id("b"), seq(id("c"), id("d")))},
        {"parentheses group", "(b | c) ~ d", seq(alt(id("b"), id("c")), id("d"))},
        {"sequences inside a choice", "a ~ b | c ~ d",
         alt(seq(id("a"), id("b")), seq(id("c"), id("d")))},
        {"choice is left-associative", "a | b | c", alt(alt(id("a"), id("b")), id("c"))},
        {"sequence is left-associative", "a ~ b ~ c", seq(seq(id("a"), id("b")), id("c"))},
        {"leading choice operator", "| b | c", alt(id("b"), id("c"))},
        {"leading choice operator in parentheses", "(| b | c)", alt(id("b"), id("c"))},
        {"leading choice operator in PUSH", "PUSH(| b | c)", un<ast::Push>(alt(id("b"), id("c")))},
        {"prefix applies to the postfixed operand", "!b?",
         un<ast::NegativePredicate>(un<ast::Optional>(id("b")))},
        {"stacked prefixes", "&!b",
         un<ast::PositivePredicate>(un<ast::NegativePredicate>(id("b")))},
        {"parentheses leave no node", "(b)*", un<ast::Repeat>(id("b"))},
        {"postfixes fold left to right", "b?*+",
         un<ast::RepeatOnce>(un<ast::Repeat>(un<ast::Optional>(id("b"))))},
        {"exact", "b{3}", un<ast::RepeatExact>(id("b"), 3u)},
        {"leading zeros", "b{007}", un<ast::RepeatExact>(id("b"), 7u)},
        {"largest count", "b{4294967295}", un<ast::RepeatExact>(id("b"), 4294967295u)},
        {"minimum 0", "b{0,}", un<ast::RepeatMin>(id("b"), 0u)},
        {"maximum", "b{,2}", un<ast::RepeatMax>(id("b"), 2u)},
        {"minimum above maximum", "b{3, 1}", un<ast::RepeatMinMax>(id("b"), 3u, 1u)},
        {"minimum 0 with a maximum", "b{0, 1}", un<ast::RepeatMinMax>(id("b"), 0u, 1u)},
        {"whole stack", "PEEK[..]", peek(0, std::nullopt)},
        {"negative start", "PEEK[-2..]", peek(-2, std::nullopt)},
        {"both bounds", "PEEK[1..-1]", peek(1, -1)},
        {"end only", "PEEK[..3]", peek(0, 3)},
        {"extreme bounds", "PEEK[2147483647..-2147483648]", peek(2147483647, -2147483647 - 1)},
        {"bound with leading zeros", "PEEK[-01..]", peek(-1, std::nullopt)},
        {"string escapes", R"("\x41\u{1F600}\t")", lit("A\xF0\x9F\x98\x80\t")},
        {"escaped quote in a string", R"("a\"b")", lit("a\"b")},
        {"character range escapes", R"('\''..'\u{7e}')", ast::CharRange{"'", "~"}},
        {"character range", "'a' .. 'z'", ast::CharRange{"a", "z"}},
        {"insensitive", R"(^"ab")", ast::InsensitiveLiteral{"ab"}},
        {"insensitive after a comment", R"(^ /* c */ "ab")", ast::InsensitiveLiteral{"ab"}},
        {"node tag leaves no trace", "#t = b", id("b")},
        {"node tag before a prefix", "#t = !b", un<ast::NegativePredicate>(id("b"))},
        {"push", "PUSH(b ~ c)", un<ast::Push>(seq(id("b"), id("c")))},
    };
    for (const auto& row : rows) {
        const std::string text = std::string("a = { ") + row.body + " }";
        const std::vector<ParserRule> rules = rules_of(text);
        ASSERT_EQ(rules.size(), 1u) << row.name;
        const ast::Expr actual = parser::convert_node(rules[0].node);
        // Comparing inside `EXPECT_TRUE` leaves the printing to `show`, so a failure names both
        // trees in readable form. The streamed part is evaluated on failure alone.
        EXPECT_TRUE(actual == row.expected)
            << row.name << ": got " << show(actual) << ", expected " << show(row.expected);
    }
}

// Parentheses leave no node, but they do move spans. Alone, `(b)` lends its whole text to the node
// for `b`. Below a postfix, as in `(b)*`, the operand covers `b)`, from its own start through the
// closing parenthesis, and the repetition covers `(b)*`. `PUSH` goes the other way and stops
// before its `)`. Error positions are taken from such spans, so a change at these edges is visible
// to users.
TEST(ConsumeRulesWithSpans, NodeSpans) {
    const struct {
        const char* name;
        const char* marked;  // the rule body, the expected span between `<` and `>`
        std::vector<int> path;
    } rows[] = {
        {"identifier", "<b>", {}},
        {"string with its quotes", R"(<"x">)", {}},
        {"sequence", "<b ~ c>", {}},
        {"right operand", "b ~ <c>", {1}},
        {"parentheses", "<(b)>", {}},
        {"postfix after parentheses", "<(b)*>", {}},
        {"inside parentheses the node reaches the `)`", "(<b)>*", {0}},
        {"choice in parentheses", "(<b | c)>? ~ d", {0, 0}},
        {"prefix", "<!b?>", {}},
        {"operand of a prefix", "!<b?>", {0}},
        {"push excludes its `)`", "<PUSH( b ~ c> )", {}},
        {"peek slice", "<PEEK[ 1 .. ]>", {}},
        {"insensitive literal with its `^`", R"(<^ "ab">)", {}},
        {"character range", "<'a' .. 'z'>", {}},
        {"bounded repetition", "<b{1, 2}>", {}},
        {"node tag outside", "#t = <b>", {}},
    };
    for (const auto& row : rows) {
        const Marked body = unmark(row.marked);
        // The marks give offsets within the body, so the length of this prefix, 6, is added to
        // both ends below. For `b ~ <c>` the body span 4 to 5 becomes 10 to 11 in the grammar.
        const std::string prefix = "a = { ";
        const std::string text = prefix + body.text + " }";
        const std::vector<ParserRule> rules = rules_of(text);
        ASSERT_EQ(rules.size(), 1u) << row.name;
        const vorn::Span span = descend(rules[0].node, row.path).span;
        EXPECT_EQ(span.start(), prefix.size() + body.start) << row.name;
        EXPECT_EQ(span.end(), prefix.size() + body.end) << row.name;
    }
}

TEST(ConsumeRulesWithSpans, NodeTagsStayOnTheTermsTheyTag) {
    // A tag belongs to the outermost node of its term: in `#t = !b*` it sits on the predicate, and
    // the repetition below has none. As a group has no node of its own, both tags of `#a = (#b =
    // c)` end up on `c`, the inner one first.
    const struct {
        const char* name;
        const char* body;
        std::vector<int> path;
        std::vector<std::string_view> tags;  // innermost first
    } rows[] = {
        {"an identifier", "#t = b", {}, {"#t"}},
        {"a later term", "b ~ #t = c", {1}, {"#t"}},
        {"not the term before", "b ~ #t = c", {0}, {}},
        {"the whole of a prefixed term", "#t = !b*", {}, {"#t"}},
        {"not the prefix's operand", "#t = !b*", {0}, {}},
        {"a group", "#t = (b ~ c)", {}, {"#t"}},
        {"not the group's terms", "#t = (b ~ c)", {0}, {}},
        {"a term inside a repetition", "(#t = b)*", {0}, {"#t"}},
        {"not the repetition", "(#t = b)*", {}, {}},
        {"two on one node", "#a = (#b = c)", {}, {"#b", "#a"}},
        {"a push", "#t = PUSH(b)", {}, {"#t"}},
        {"an alternative", "b | #t = c ~ d", {1, 0}, {"#t"}},
    };
    for (const auto& row : rows) {
        const std::string text = std::string("a = { ") + row.body + " }";
        const std::vector<ParserRule> rules = rules_of(text);
        ASSERT_EQ(rules.size(), 1u) << row.name;
        // A copy, which keeps them too.
        const ParserNode copy = descend(rules[0].node, row.path);
        std::vector<std::string_view> tags;
        // The tags are spans, compared here by their text, which includes the `#` but not the `=`.
        // The views stay valid because the characters belong to `text`, not to the copied node.
        for (const vorn::Span& tag : copy.tags) {
            tags.push_back(tag.as_str());
        }
        EXPECT_EQ(tags, row.tags) << row.name;
    }
}

// --- Errors -------------------------------------------------------------------------------

TEST(ConsumeRulesWithSpans, ConversionErrors) {
    // Several rows hold two faults and mark the one that must be reported. The order is that of
    // the text: the minimum before the maximum, the left operand before the right, the first
    // postfix before the next, and the first rule before the second. Zero is judged by value, so
    // `000` is refused too, with a span over its three digits.
    const struct {
        const char* name;
        const char* marked;  // the grammar, the expected error span between `<` and `>`
        const char* message;
    } rows[] = {
        {"push literal", R"(a = { <PUSH_LITERAL("x")> })",
         "PUSH_LITERAL requires feature grammar-extras"},
        {"count above u32", "a = { b{<4294967296>} }", "number cannot overflow u32"},
        {"minimum checked before maximum", "a = { b{<4294967296>, 0} }",
         "number cannot overflow u32"},
        {"zero exact", "a = { b{<0>} }", "cannot repeat 0 times"},
        {"zero maximum", "a = { b{,<000>} }", "cannot repeat 0 times"},
        {"zero maximum with a minimum", "a = { b{1, <0>} }", "cannot repeat 0 times"},
        {"peek start above i32", "a = { PEEK[<2147483648>..] }", "number cannot overflow i32"},
        {"peek end below i32", "a = { PEEK[..<-2147483649>] }", "number cannot overflow i32"},
        {"error in the right operand", "a = { b ~ c{<0>} }", "cannot repeat 0 times"},
        {"leftmost of two faulty terms", "a = { b{<0>} | c{0} }", "cannot repeat 0 times"},
        {"leftmost across sequences and choices", "a = { b ~ c{<0>} | d{0} ~ e | f{0} }",
         "cannot repeat 0 times"},
        {"inside parentheses", "a = { (b | c{<0>})* }", "cannot repeat 0 times"},
        {"first postfix failure ends the fold", "a = { b{<0>}{4294967296} }",
         "cannot repeat 0 times"},
        {"first of two faulty rules", "a = { b{<0>} }\nb = { PUSH_LITERAL(\"x\") }",
         "cannot repeat 0 times"},
    };
    for (const auto& row : rows) {
        const Marked grammar = unmark(row.marked);
        auto result = parser::consume_rules_with_spans(parse(grammar.text));
        ASSERT_FALSE(result.has_value()) << row.name;
        const Errors& errors = result.error();
        // One error is expected even where the grammar has two or three faults: a conversion that
        // went on collecting after the first would fail here.
        ASSERT_EQ(errors.size(), 1u) << row.name;
        EXPECT_EQ(errors[0].message(), row.message) << row.name;
        // The location must match at both ends. For `b{<0>}` in rule `a` that is the stretch from
        // 8 to 9, the digit without its braces.
        EXPECT_EQ(errors[0].location(),
                  vorn::error::OffsetLocation::stretch(grammar.start, grammar.end))
            << row.name;
    }
}

TEST(ConsumeRulesWithSpans, EscapesThatAreNoScalarValueEndTheRun) {
    // These escapes have a shape the grammar accepts but name no Unicode scalar value: surrogates
    // lie between D800 and DFFF, and the last code point is 10FFFF. Unlike the errors above, they
    // don't come back in the result but are thrown as a `Failure`.
    const struct {
        const char* name;
        const char* text;
        const char* message;
    } rows[] = {
        {"string", R"(a = { "x\u{D800}" })", "incorrect string literal"},
        {"insensitive string", R"(a = { ^"\u{DFFF}" })", "incorrect string literal"},
        {"range start", R"(a = { '\u{110000}'..'z' })", "incorrect char literal"},
        {"range end", R"(a = { 'a'..'\u{DABC}' })", "incorrect char literal"},
    };
    for (const auto& row : rows) {
        const std::string text = row.text;
        // Parsing stays outside the `try`, which marks the conversion as the step expected to
        // fail. If the grammar rejected the text, `parse` would throw a `std::runtime_error`,
        // which the handler for `Failure` is not meant for.
        const Pairs pairs = parse(text);
        try {
            static_cast<void>(parser::consume_rules_with_spans(pairs));
            // Reached when the conversion returns normally. The failure is recorded without
            // leaving the test, so the remaining rows still run.
            ADD_FAILURE() << row.name << ": no failure";
        } catch (const vorn_base::Failure& failure) {
            EXPECT_STREQ(failure.what(), row.message) << row.name;
        }
    }
}

// --- Escapes ------------------------------------------------------------------------------

TEST(Unescape, Table) {
    using namespace std::string_literals;
    const struct {
        const char* name;
        const char* text;
        // `std::nullopt` marks text that must be refused, which keeps it distinct from an empty
        // result. The row with `\0` needs the `s` suffix on its expected value, because a plain C
        // string would end at the embedded null character.
        std::optional<std::string> expected;
    } rows[] = {
        {"plain text and quotes", R"("a'é")", R"("a'é")"},
        {"single-character escapes", R"(\"\\\r\n\t\0\')", "\"\\\r\n\t\0'"s},
        {"hex byte", R"(\x41)", "A"},
        {"hex byte is a code point", R"(\xFF)", "\xC3\xBF"},
        {"unicode, two digits", R"(\u{7e})", "~"},
        {"unicode, five digits", R"(\u{1F600})", "\xF0\x9F\x98\x80"},
        {"last scalar value", R"(\u{10FFFF})", "\xF4\x8F\xBF\xBF"},
        {"below the surrogates", R"(\u{D7FF})", "\xED\x9F\xBF"},
        {"above the surrogates", R"(\u{E000})", "\xEE\x80\x80"},
        {"first surrogate", R"(\u{D800})", std::nullopt},
        {"last surrogate", R"(\u{DFFF})", std::nullopt},
        {"above the last scalar value", R"(\u{110000})", std::nullopt},
        {"unknown escape", R"(\a)", std::nullopt},
        {"trailing backslash", R"(a\)", std::nullopt},
        {"one hex digit", R"(\x4)", std::nullopt},
        {"unicode, one digit", R"(\u{1})", std::nullopt},
        {"unicode, seven digits", R"(\u{1234567})", std::nullopt},
        {"unicode without braces", R"(\u0041)", std::nullopt},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(parser::unescape(row.text), row.expected) << row.name;
    }
}

// --- The validator's traversal ------------------------------------------------------------

TEST(ParserNode, FilterMapTopDownVisitsInPreOrder) {
    const std::string text = "a = { !b ~ (c | d)* }";
    const std::vector<ParserRule> rules = rules_of(text);
    std::vector<std::string_view> visited;
    const std::vector<std::string> names =
        rules[0].node.filter_map_top_down([&visited](const ParserNode& node) {
            // The span is recorded before the node is judged, so `visited` holds the seven nodes
            // of the tree in the order of the calls, while `names` gets a value from the three
            // identifiers. A `nullopt` leaves a node out of the result but doesn't stop the
            // descent into its children.
            visited.push_back(node.span.as_str());
            const auto* identifier = std::get_if<parser::Identifier>(&node.expr);
            return identifier ? std::optional<std::string>(identifier->name) : std::nullopt;
        });
    EXPECT_EQ(visited, (std::vector<std::string_view>{"!b ~ (c | d)*", "!b", "b", "(c | d)*",
                                                      "c | d)", "c", "d"}));
    EXPECT_EQ(names, (std::vector<std::string>{"b", "c", "d"}));
}

// --- Copies and destruction ---------------------------------------------------------------

TEST(ParserNode, CopiesAreDeepAndIndependent) {
    const std::string text = "a = { b ~ !c }";
    const std::vector<ParserRule> rules = rules_of(text);
    const ParserNode& original = rules[0].node;
    // A snapshot in the other tree type, which shares nothing with the nodes changed below and so
    // can serve as the reference for the original.
    const ast::Expr before = parser::convert_node(original);

    ParserNode copy = original;
    // The target starts out as a different node, so the copy assignment has to replace existing
    // content and not merely fill an empty node.
    ParserNode assigned(parser::Identifier{"z"}, original.span);
    assigned = original;
    for (ParserNode* node : {&copy, &assigned}) {
        EXPECT_EQ(parser::convert_node(*node), before);
        // The change is made two boxes down, at the `c` below the predicate. A copy that shared a
        // box at either level would let it through to the original, and the second round would
        // already find its node changed before touching it.
        auto& sequence = std::get<parser::Sequence>(node->expr);
        auto& predicate = std::get<parser::NegativePredicate>(sequence.right->expr);
        std::get<parser::Identifier>(predicate.expr->expr).name = "changed";
    }
    EXPECT_EQ(parser::convert_node(original), before);
    // Both copies received the same change, so they must agree with each other and differ from the
    // snapshot.
    EXPECT_EQ(parser::convert_node(copy), parser::convert_node(assigned));
    EXPECT_NE(parser::convert_node(copy), before);
}

TEST(ParserNode, MoveAssigningADescendantKeepsIt) {
    const std::string text = "a = { (b ~ c)? }";
    // The node is copied out because the vector returned by `rules_of` is destroyed at the end of
    // this statement. Its spans remain usable, as `text` lives on.
    ParserNode node = rules_of(text)[0].node;
    ParserNode& child = *std::get<parser::Optional>(node.expr).expr;
    // The source is owned by the target. An assignment that released the old content of `node`
    // before taking over the child would destroy what it is about to read.
    node = std::move(child);
    EXPECT_EQ(parser::convert_node(node), seq(id("b"), id("c")));
    EXPECT_EQ(node.span.as_str(), "b ~ c)");
}

TEST(ParserNode, DestroysAMillionDeepChain) {
    const std::string text = "x";
    // One span serves the whole chain, since the test is about ownership and depth and doesn't
    // look at positions.
    const vorn::Span span = vorn::Span::new_internal(text, 0, 1);
    ParserNode chain(parser::Identifier{"x"}, span);
    for (int i = 0; i < 1000000; ++i) {
        // The right side is finished first: the chain so far moves into a box inside a new node,
        // and that node is then moved back into the emptied `chain`. Each round adds one level
        // without copying the levels below it.
        chain = ParserNode(parser::Optional{Box<ParserNode>(std::move(chain))}, span);
    }
    EXPECT_TRUE(std::holds_alternative<parser::Optional>(chain.expr));
    // A destructor that called itself per level would need a million frames here and exhaust the
    // stack, ending the whole test program instead of failing one test.
    chain = ParserNode(parser::Identifier{"gone"}, span);  // destroys the chain
    EXPECT_EQ(parser::convert_node(chain), id("gone"));
}

// --- Deep input ---------------------------------------------------------------------------

// Rule bodies that make a chain 100,000 nodes deep without any nesting in the text. Their
// conversion with spans is iterative and must succeed. Dropping the spans and validating walk
// a chain of sequences in loops, and must succeed for it (see Note [flat chains]); for runs of
// operators, which nest, and for copies, which recurse, they must either succeed or end the
// run with the too-deep failure.
TEST(ConsumeRulesWithSpans, DeepChainsConvert) {
    constexpr std::size_t depth = 100000;
    std::string sequence = "b";
    // Starting from one `b`, the loop appends 100,000 more, which gives 100,001 terms joined by
    // 100,000 sequences. Since sequences nest to the left, the path through the left operands is
    // exactly `depth` steps long.
    for (std::size_t i = 1; i <= depth; ++i) {
        sequence += " ~ b";
    }
    const struct {
        const char* name;
        std::string body;
        bool flat;  // a chain, which the walks take in loops
    } rows[] = {
        {"sequence of terms", sequence, true},
        {"run of prefixes", std::string(depth, '!') + "b", false},
        {"run of postfixes", "b" + std::string(depth, '?'), false},
    };
    for (const auto& row : rows) {
        const std::string text = "a = { " + row.body + " }";
        const Pairs pairs = parse(text);
        auto converted = parser::consume_rules_with_spans(pairs);
        ASSERT_TRUE(converted.has_value()) << row.name;
        const std::vector<ParserRule>& rules = converted.value();
        ASSERT_EQ(rules.size(), 1u) << row.name;

        std::size_t found = 0;
        // The depth is measured in a loop, so the measurement can't run out of stack itself. It
        // follows the first child, which is the left operand of a sequence and the sole operand of
        // a prefix or postfix, and `found` counts the steps down, not the nodes.
        for (const ParserNode* node = &rules[0].node;;) {
            const ParserNode* first = nullptr;
            vorn_meta::nodes::for_each_child(node->expr, [&first](const Box<ParserNode>& child) {
                if (first == nullptr) {
                    first = &*child;
                }
            });
            if (first == nullptr) {
                break;
            }
            ++found;
            node = first;
        }
        EXPECT_EQ(found, depth) << row.name;
        EXPECT_EQ(rules[0].node.span.as_str(), row.body) << row.name;

        // Results are discarded, including what the validator has to say about the rules: what
        // matters is whether each walk gets to its end.
        const std::function<void()> chain_steps[] = {
            [&] { static_cast<void>(parser::convert_node(rules[0].node)); },
            [&] { static_cast<void>(vorn_meta::validator::validate_ast(rules)); },
            [&] { static_cast<void>(parser::convert_rules(rules)); },
        };
        for (const auto& step : chain_steps) {
            if (row.flat) {
                EXPECT_NO_THROW(step()) << row.name;
                continue;
            }
            // Success is fine here, as the depth that fits depends on the stack. A `Failure` must
            // carry the too-deep message, and an exception of another type passes the handler and
            // fails the test.
            try {
                step();
            } catch (const vorn_base::Failure& failure) {
                EXPECT_STREQ(failure.what(), vorn_base::too_deep_message) << row.name;
            }
        }
        // The chain of sequences gets no stricter treatment here, because copying recurses for it
        // just as for the runs of operators.
        try {
            static_cast<void>(ParserNode(rules[0].node));
        } catch (const vorn_base::Failure& failure) {
            EXPECT_STREQ(failure.what(), vorn_base::too_deep_message) << row.name;
        }
    }
}

// --- Rules without positions ------------------------------------------------------------

TEST(ConvertRules, ConvertsValidGrammars) {
    const std::string text = "a = { \"x\" ~ b* }\nb = @{ 'a'..'z' }";
    EXPECT_EQ(parser::convert_rules(rules_of(text)),
              (std::vector<ast::Rule>{
                  {"a", ast::RuleType::Normal, seq(lit("x"), un<ast::Repeat>(id("b")))},
                  {"b", ast::RuleType::Atomic, ast::CharRange{"a", "z"}},
              }));
}

// --- The error funnel ---------------------------------------------------------------------

TEST(Report, RendersOneConversionError) {
    const std::string text = "a = { b{0} }";
    auto converted = parser::consume_rules_with_spans(parse(text));
    ASSERT_FALSE(converted.has_value());
    // The error starts at offset 8, and columns count from 1, hence `1:9`. Its span is one
    // character long, so there is a single caret. The whole string is compared, including the lack
    // of a newline at the end.
    EXPECT_EQ(vorn_meta::report(converted.error(), text),
              "grammar error\n"
              "\n"
              " --> 1:9\n"
              "  |\n"
              "1 | a = { b{0} }\n"
              "  |         ^\n"
              "  |\n"
              "  = cannot repeat 0 times");
}

TEST(Report, SeparatesErrorsByBlankLines) {
    const std::string text = "ab";
    // The errors are built by hand, because the faulty grammars above yield one error apiece and a
    // report of two needs another source. Each covers a single character, so `at(1, ...)` spans 1
    // to 2 and is shown at column 2.
    const auto at = [&text](std::size_t start, const char* message) {
        return vorn::error::Error<Rule>::new_from_span(
            vorn::error::ErrorVariant<Rule>::custom(message),
            vorn::Span::new_internal(text, start, start + 1));
    };
    // The heading appears once, and a blank line precedes each error. The source line is printed
    // even though `text` isn't passed here, so it has to come from the errors themselves.
    EXPECT_EQ(vorn_meta::report({at(0, "first"), at(1, "second")}),
              "grammar error\n"
              "\n"
              " --> 1:1\n"
              "  |\n"
              "1 | ab\n"
              "  | ^\n"
              "  |\n"
              "  = first\n"
              "\n"
              " --> 1:2\n"
              "  |\n"
              "1 | ab\n"
              "  |  ^\n"
              "  |\n"
              "  = second");
}

}  // namespace
