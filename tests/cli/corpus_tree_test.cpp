// The trees a corpus case expects: reading them, matching a parse's tree, printing them.

#include "cli/corpus_tree.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vm/interpreter.hpp"
#include "vorn/detail/quoted_text.hpp"

namespace {

using vorn_cli::CorpusTree;
using vorn_cli::read_tree;
using vorn_cli::TextShown;
using vorn_cli::TreeSyntaxError;

// A tree in the printed form with every text, one line a pair joined by `|`.
std::string printed(const CorpusTree& tree) {
    std::string text;
    for (const std::string& line : vorn_cli::tree_lines(tree, TextShown{})) {
        // Lines keep their indentation when joined, so a child shows as `(a|  (b))` and its depth
        // can be read from the blanks.
        text += (text.empty() ? "" : "|") + line;
    }
    return text;
}

// Each text is read and printed again, so differing layouts of one tree must end in the same
// printed form: a line for each pair, with closing parentheses gathered on the line of the last
// pair they close.
TEST(CorpusTree, ReadsAnyLayout) {
    struct Row {
        const char* name;
        std::string text;
        std::string printed;
    };
    const std::vector<Row> rows = {
        {"one pair", "(a)", "(a)"},
        {"nested on one line", "(a (b (c)) (d))", "(a|  (b|    (c))|  (d))"},
        {"layout is free", "\n(a\t(b)\r\n   (c))  ", "(a|  (b)|  (c))"},
        {"no space needed", "(a(b)(c))", "(a|  (b)|  (c))"},
        {"several top-level pairs", "(a) (b (c))", "(a)|(b|  (c))"},
        {"a text", "(a \"x y\")", "(a \"x y\")"},
        {"a text beside other pairs", "(a (b \"1\") (c))", "(a|  (b \"1\")|  (c))"},
        {"escapes read back", "(a \"\\\" \\\\ \\n\\r\\t \\u{1b} \\u{e9} \\x{ff}\")",
         "(a \"\\\" \\\\ \\n\\r\\t \\u{1b} \xC3\xA9 \\x{ff}\")"},
        {"comments", "# a tree\n(a # the root\n (b)) # done", "(a|  (b))"},
        {"a # inside a text is text", "(a \"#\")", "(a \"#\")"},
        {"no pairs", " () ", "()"},
        {"rule names with digits and underscores", "(_a1 (B_2))", "(_a1|  (B_2))"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(printed(read_tree(row.text)), row.printed);
    }
}

TEST(CorpusTree, RejectsWhatIsNoTree) {
    struct Row {
        const char* name;
        std::string text;
        // Counts bytes from 0 and points at the token at fault. When something is lacking at the
        // end, it is the length of the text, as with 5 for `# (a)`.
        std::size_t offset;
        std::string message;
    };
    // An unclosed tree is reported at the parenthesis left open: in `(a (b)` the inner pair is
    // closed, so the offset is 0. A bad escape is reported at its backslash, offset 4 in these
    // texts, but a wrong digit at the digit itself, as with 8 for the g.
    const std::vector<Row> rows = {
        {"nothing", "  ", 2, "expected a tree"},
        {"a comment alone", "# (a)", 5, "expected a tree"},
        {"an open pair", "(a (b)", 0, "this ( is never closed"},
        {"a ) too many", "(a))", 3, "unbalanced )"},
        {"no rule name", "(a (\"x\"))", 4, "expected a rule name after ("},
        {"( ) is ()", "(a ( ))", 3, "() stands for no pairs at all and must stand alone"},
        {"a bare name", "a", 0, "expected ( or )"},
        {"a text on a pair with children", "(a \"x\" (b))", 7,
         "a pair with a text has no children"},
        {"two texts", "(a \"x\" \"y\")", 7, "a pair has one text at most"},
        {"a text after a child", "(a (b) \"x\")", 7, "a text must follow its pair's rule name"},
        {"a text at the top level", "\"x\"", 0, "a text must follow its pair's rule name"},
        {"() beside pairs", "(a) ()", 4, "() stands for no pairs at all and must stand alone"},
        {"pairs after ()", "() (a)", 3, "() stands for no pairs at all and must stand alone"},
        {"() inside a pair", "(a ())", 3, "() stands for no pairs at all and must stand alone"},
        {"an unclosed text", "(a \"x)", 3, "a quoted text must end on its line"},
        {"a text over two lines", "(a \"x\ny\")", 3, "a quoted text must end on its line"},
        {"an unknown escape", "(a \"\\q\")", 4,
         "unknown escape (\\\", \\\\, \\n, \\r, \\t, \\u{..}, \\x{..})"},
        {"\\x past a byte", "(a \"\\x{100}\")", 4, "\\x{..} is one byte, 00 to ff"},
        {"a surrogate", "(a \"\\u{d800}\")", 4, "\\u{..} is not a Unicode scalar value"},
        {"past Unicode", "(a \"\\u{110000}\")", 4, "\\u{..} is not a Unicode scalar value"},
        {"no braces", "(a \"\\u41\")", 4, "expected { after \\u or \\x"},
        {"no digits", "(a \"\\u{}\")", 4, "expected hexadecimal digits and } in the escape"},
        {"not hexadecimal", "(a \"\\u{4g}\")", 8, "expected a hexadecimal digit or }"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        try {
            // Only the exception matters, so the tree is dropped; returning normally counts as a
            // failure.
            static_cast<void>(read_tree(row.text));
            ADD_FAILURE() << "read";
        } catch (const TreeSyntaxError& e) {
            EXPECT_EQ(e.offset(), row.offset);
            EXPECT_EQ(std::string(e.what()), row.message);
        }
    }
}

// Every text the printed form can hold reads back as itself.
TEST(CorpusTree, TextsRoundTrip) {
    std::string all_bytes;
    // The counter is an int because a byte could never reach 256 and the loop would not end. The
    // result holds the NUL, the quote, the backslash, the line breaks and bytes that form no valid
    // UTF-8.
    for (int byte = 0; byte < 256; ++byte) {
        all_bytes += static_cast<char>(byte);
    }
    // The third text mixes a two-byte and a four-byte character with a lone lead byte at the end,
    // so whole characters and a broken one must survive side by side. The first is empty, which
    // still counts as a text.
    for (const std::string& text :
         {std::string(), all_bytes, std::string("\xC3\xA9\xF0\x9F\x98\x80\xC3")}) {
        CorpusTree tree;
        tree.pairs.push_back({0, "a", text});
        const CorpusTree back = read_tree(printed(tree));
        ASSERT_EQ(back.pairs.size(), 1U);
        EXPECT_EQ(back.pairs[0].text, text);
    }
}

// Matching and printing against the pairs of real parses.
TEST(CorpusTree, MatchesTheTreeOfAParse) {
    // WHITESPACE is silent, so the blanks after the commas leave no pairs, and number is atomic,
    // so its digits are taken together as one text.
    const vorn_vm::Interpreter interpreter = vorn_vm::Interpreter::from_grammar(
        "list = { \"[\" ~ (item ~ (\",\" ~ item)*)? ~ \"]\" }\n"
        "item = { number | list }\n"
        "number = @{ ASCII_DIGIT+ }\n"
        "WHITESPACE = _{ \" \" }\n");
    const std::string input = "[1, [22], []]";
    const vorn_vm::ParseResult result = interpreter.parse(*interpreter.find_rule("list"), input);
    ASSERT_TRUE(result);
    const CorpusTree actual = vorn_cli::tree_of(*result);
    // Only pairs without children carry a text. The outer list has none, while the last list holds
    // no items and so shows its own text, "[]".
    EXPECT_EQ(printed(actual),
              "(list|  (item|    (number \"1\"))|  (item|    (list|      (item|        (number "
              "\"22\"))))|  (item|    (list \"[]\")))");
    struct Row {
        const char* name;
        std::string expected;
        bool matches;
    };
    // An expected tree may leave out texts but not pairs: rules, order and nesting must agree, and
    // a text that is written must be equal. An empty text is therefore a demand, not an omission,
    // and `(list "")` does not match a list that took "[]".
    const std::vector<Row> rows = {
        {"the shape alone", "(list (item (number)) (item (list (item (number)))) (item (list)))",
         true},
        {"some texts", "(list (item (number \"1\")) (item (list (item (number)))) (item (list)))",
         true},
        {"every text",
         "(list (item (number \"1\")) (item (list (item (number \"22\")))) (item (list \"[]\")))",
         true},
        {"a wrong text", "(list (item (number \"2\")) (item (list (item (number)))) (item (list)))",
         false},
        {"a missing pair", "(list (item (number)) (item (list (item (number)))))", false},
        {"a pair too many",
         "(list (item (number)) (item (list (item (number)))) (item (list)) (item))", false},
        {"a child one level up",
         "(list (item (number)) (item (list) (item (number))) (item (list)))", false},
        {"another rule", "(list (item (number)) (item (list (item (list)))) (item (list)))", false},
        {"an empty text is a text",
         "(list (item (number)) (item (list (item (number)))) (item (list \"\")))", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The expected tree goes first, since it is the texts left out there that are not
        // compared.
        EXPECT_EQ(vorn_cli::tree_matches(read_tree(row.expected), actual), row.matches);
    }
}

TEST(CorpusTree, PrintsTheTextsAsked) {
    const CorpusTree tree = read_tree("(a (b \"1\") (c \"2\") (d (b \"3\")))");
    // One pair with a text is enough to name its rule: the first b has one and the second has
    // none, yet b is in the set, while c is not.
    EXPECT_EQ(vorn_cli::rules_with_text(read_tree("(a (b \"1\") (c) (d (b)))")),
              (std::set<std::string>{"b"}));
    // With false, only the rules in the set show their texts, so c loses its "2" and both b pairs
    // keep theirs.
    const std::vector<std::string> only_b = vorn_cli::tree_lines(tree, {false, {"b"}});
    EXPECT_EQ(only_b,
              (std::vector<std::string>{"(a", "  (b \"1\")", "  (c)", "  (d", "    (b \"3\")))"}));
    const std::vector<std::string> none = vorn_cli::tree_lines(tree, {false, {}});
    // An empty set hides every text. The last line closes b, d and a together, hence three
    // parentheses after four blanks for depth 2.
    EXPECT_EQ(none.back(), "    (b)))");
}

// Deep trees are read, compared and printed in loops, and printed with the indentation of
// the vorn parse tree form's deepest level past it.
TEST(CorpusTree, DeepTreesStayFlat) {
    // Deep enough that a function calling itself once for each level would risk running out of
    // stack.
    const std::size_t depth = 100000;
    const std::string text = std::string(depth, '(') + std::string(depth, ')');
    EXPECT_THROW(static_cast<void>(read_tree(text)), TreeSyntaxError);  // no rule names
    std::string named;
    for (std::size_t i = 0; i < depth; ++i) {
        named += "(a ";
    }
    named += std::string(depth, ')');
    const CorpusTree tree = read_tree(named);
    ASSERT_EQ(tree.pairs.size(), depth);
    EXPECT_TRUE(vorn_cli::tree_matches(tree, tree));
    const std::vector<std::string> lines = vorn_cli::tree_lines(tree, TextShown{});
    EXPECT_EQ(lines[70], std::string(128, ' ') + "(a");
    // The deepest pair is the last one, so its line carries the closing parentheses of all 100000
    // levels.
    EXPECT_EQ(lines.back(), std::string(128, ' ') + "(a" + std::string(depth, ')'));
}

}  // namespace
