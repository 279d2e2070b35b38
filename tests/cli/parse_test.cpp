// vorn parse: the pairs in each format, failures and their rendered errors, usage errors,
// deep inputs, no output and a call limit, the choice of forms.

#include "cli_fixture.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace {

using namespace cli_test;

// A grammar with nested pairs, atomic leaves and text to escape.
constexpr const char* items_grammar =
    "doc = { SOI ~ item* ~ EOI }\n"
    "item = { word | quoted }\n"
    "word = @{ ASCII_ALPHA+ }\n"
    "quoted = ${ \"\\\"\" ~ inner ~ \"\\\"\" }\n"
    "inner = @{ (!\"\\\"\" ~ ANY)* }\n"
    "WHITESPACE = _{ \" \" | \"\\n\" }\n";

// Seventy characters in 73 bytes, and the first 60 of them.
const std::string long_text = "\xC3\xA9\xC3\xA9\xC3\xA9" + std::string(67, 'x');
// Three two-byte letters and 57 x make 60 characters in 63 bytes, so a cut made by bytes would
// give a different text.
const std::string long_text_shown = "\xC3\xA9\xC3\xA9\xC3\xA9" + std::string(57, 'x');

// A leaf to escape on line 1, a leaf to shorten on line 2.
const std::string items_input = "hi \"a\tb\\c\"\n\"" + long_text + "\"\n";

// Columns count characters from 1. The long leaf starts at 2:2 and has 70 characters, so it ends
// at 2:72, where counting its 73 bytes would give 2:75. The last line feed is taken as whitespace,
// which puts the end of doc and EOI at 3:1.
const std::string items_tree =
    "doc 1:1-3:1\n"
    "  item 1:1-1:3\n"
    "    word 1:1-1:3 \"hi\"\n"
    "  item 1:4-1:11\n"
    "    quoted 1:4-1:11\n"
    "      inner 1:5-1:10 \"a\\tb\\\\c\"\n"
    "  item 2:1-2:73\n"
    "    quoted 2:1-2:73\n"
    "      inner 2:2-2:72 \"" +
    long_text_shown +  // cut after 60 characters
    "\"...\n"
    "  EOI 3:1-3:1 \"\"\n";

// Each place holds a byte offset from 0, then a line and a column from 1. The long leaf runs from
// offset 12 to 85, which is 73 bytes, while its columns run from 2 to 72, which is 70 characters.
// Unlike the tree, JSON gives the whole text, so long_text is used here and not its shortened
// form.
const std::string items_json =
    "[" +
    json_pair(
        "doc", place(0, 1, 1), place(87, 3, 1),
        "\"children\":[" +
            json_pair("item", place(0, 1, 1), place(2, 1, 3),
                      "\"children\":[" +
                          json_leaf("word", place(0, 1, 1), place(2, 1, 3), "\"hi\"") + "]},") +
            json_pair("item", place(3, 1, 4), place(10, 1, 11),
                      "\"children\":[" +
                          json_pair("quoted", place(3, 1, 4), place(10, 1, 11),
                                    "\"children\":[" +
                                        json_leaf("inner", place(4, 1, 5), place(9, 1, 10),
                                                  "\"a\\tb\\\\c\"") +
                                        "]}") +
                          "]},") +
            json_pair("item", place(11, 2, 1), place(86, 2, 73),
                      "\"children\":[" +
                          json_pair("quoted", place(11, 2, 1), place(86, 2, 73),
                                    "\"children\":[" +
                                        json_leaf("inner", place(12, 2, 2), place(85, 2, 72),
                                                  "\"" + long_text + "\"") +
                                        "]}") +
                          "]},") +
            json_leaf("EOI", place(87, 3, 1), place(87, 3, 1), "\"\"") + "]}") +
    "]\n";

// This form gives byte offsets alone, without lines, columns or text. The input is 87 bytes long,
// so EOI is the empty range at 87.
const std::string items_alternate =
    "[doc(0, 87, [item(0, 2, [word(0, 2)]), item(3, 10, [quoted(3, 10, [inner(4, 9)])]), "
    "item(11, 86, [quoted(11, 86, [inner(12, 85)])]), EOI(87, 87)])]\n";

// The rows cover three things: which arguments count as grammar and which as input, how each
// format prints the pairs, and how text is escaped and cut. Every row must succeed with nothing on
// standard error.
TEST_F(Cli, ParsePrintsThePairs) {
    write("items.vorn", items_grammar);
    // The grammar in two files, and a file whose name looks like an option.
    write("head.vorn", "doc = { SOI ~ item* ~ EOI }\nitem = { word | quoted }\n");
    const std::string whole = items_grammar;
    // The search text includes the equals sign, so it skips the mention of word inside item and
    // finds the definition. The tail then starts right after the two rules in head.vorn, and no
    // rule is defined twice.
    write("tail.vorn", whole.substr(whole.find("word =")));
    write("in.txt", items_input);
    write("-in.txt", items_input);
    write("ctl.txt", "\x01\x1F\x7F\r\"\\");
    // Seven characters in eight bytes, since the accented letter takes two: the leaf ends at
    // offset 8 but also at column 8, which is 1 + 7. The letter itself must come out unescaped,
    // while \x7F is escaped although JSON does not demand it.
    write("json.txt", "\"\b\f\x01\x7F\xC3\xA9\"");
    struct Row {
        const char* name;
        Args args;
        std::string input;  // the standard input
        std::string out;
    };
    // ANY* takes the whole input as a single leaf, so the expected output depends only on the text
    // and its positions.
    const Args any = {"--grammar-inline", "a = { ANY* }", "--rule", "a"};
    // The extra arguments go after the inline grammar, so a file name among them is the input;
    // with no file name the row's input text is read.
    const auto with_any = [&any](Args more) {
        Args args = any;
        args.insert(args.end(), more.begin(), more.end());
        return parse(args);
    };
    // Without a grammar option, the last of several arguments is the input and those before it are
    // grammar files. A single argument is the grammar, and the input is then standard input. Once
    // a grammar option is given, the plain argument is the input. The cut at 60 characters changes
    // only the text shown: 61 characters still give the full range, 1:1-1:62.
    const std::vector<Row> rows = {
        {"tree", parse({"items.vorn", "--rule", "doc", "in.txt"}), "", items_tree},
        {"tree asked for", parse({"items.vorn", "--rule", "doc", "in.txt", "--format", "tree"}), "",
         items_tree},
        {"json", parse({"items.vorn", "--rule", "doc", "in.txt", "--format=json"}), "", items_json},
        {"alternate", parse({"items.vorn", "--rule", "doc", "--format", "alternate", "in.txt"}), "",
         items_alternate},
        {"--detail changes nothing on success",
         parse({"items.vorn", "--rule", "doc", "in.txt", "--detail"}), "", items_tree},
        {"a single argument is the grammar, the input standard input",
         parse({"items.vorn", "--rule", "doc"}), items_input, items_tree},
        {"- is standard input", parse({"items.vorn", "--rule", "doc", "-"}), items_input,
         items_tree},
        {"a grammar of two files, standard input",
         parse({"head.vorn", "tail.vorn", "--rule", "doc", "-"}), items_input, items_tree},
        {"a grammar of two files, a file",
         parse({"head.vorn", "tail.vorn", "--rule=doc", "in.txt"}), "", items_tree},
        {"with --grammar every argument is input",
         parse({"in.txt", "--grammar", "items.vorn", "--rule", "doc"}), "", items_tree},
        {"with --grammar and no argument, standard input",
         parse({"--grammar", "head.vorn", "--grammar", "tail.vorn", "--rule", "doc"}), items_input,
         items_tree},
        {"an input after --", parse({"items.vorn", "--rule", "doc", "--", "-in.txt"}), "",
         items_tree},
        {"a rule other than the first", parse({"items.vorn", "--rule", "word"}), "abc",
         "word 1:1-1:4 \"abc\"\n"},
        {"no pairs", parse({"--grammar-inline", "a = _{ ANY* }", "--rule", "a"}), "x", ""},
        {"no pairs, json",
         parse({"--grammar-inline", "a = _{ ANY* }", "--rule", "a", "--format", "json"}), "x",
         "[]\n"},
        {"no pairs, alternate",
         parse({"--grammar-inline", "a = _{ ANY* }", "--rule", "a", "--format", "alternate"}), "x",
         "[]\n"},
        {"empty input", with_any({}), "", "a 1:1-1:1 \"\"\n"},
        {"control characters escaped", with_any({"ctl.txt"}), "",
         "a 1:1-1:7 \"\\u{01}\\u{1f}\\u{7f}\\r\\\"\\\\\"\n"},
        {"control characters escaped, json", with_any({"ctl.txt", "--format", "json"}), "",
         "[" +
             json_leaf("a", place(0, 1, 1), place(6, 1, 7),
                       "\"\\u0001\\u001f\\u007f\\r\\\"\\\\\"") +
             "]\n"},
        {"json escapes", with_any({"json.txt", "--format", "json"}), "",
         "[" +
             json_leaf("a", place(0, 1, 1), place(8, 1, 8),
                       "\"\\\"\\b\\f\\u0001\\u007f\xC3\xA9\\\"\"") +
             "]\n"},
        {"60 characters are not cut", with_any({}), std::string(60, 'y'),
         "a 1:1-1:61 \"" + std::string(60, 'y') + "\"\n"},
        {"61 characters are", with_any({}), std::string(61, 'y'),
         "a 1:1-1:62 \"" + std::string(60, 'y') + "\"...\n"},
        {"only a line feed ends a line", with_any({}), "a\rb\r\nc\n",
         "a 1:1-3:1 \"a\\rb\\r\\nc\\n\"\n"},
    };
    // The input is passed even to rows that name a file. It is empty there, so output built from
    // it by mistake would not match.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Outcome outcome = run_with_input(row.args, row.input);
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.err, "");
        EXPECT_EQ(outcome.out, row.out);
    }
}

// A list grammar whose failures record tokens of every kind.
constexpr const char* list_grammar =
    "list = { SOI ~ \"[\" ~ (item ~ (\",\" ~ item)*)? ~ \"]\" ~ EOI }\n"
    "item = @{ !\"0\" ~ ASCII_DIGIT+ | ^\"x\" | '\\u{01}'..'\\u{1f}' }\n";

// These failures exit with 1 and leave standard output empty. A parse error starts with its place,
// while an unknown rule, an unreadable file or a bad grammar starts with "error: ".
TEST_F(Cli, ParseFailuresExitOneWithTheRenderedError) {
    write("items.vorn", items_grammar);
    write("list.vorn", list_grammar);
    write("open.txt", "hi\n\"open");
    // The zero at column 4 is refused by the !"0" in item before ASCII_DIGIT is tried. That is why
    // "0" is listed as unexpected, no digit is listed as expected, and the other two alternatives
    // are.
    write("bad.txt", "[1,0]");
    // The first line is valid, so the error must point at the bad byte, at 2:1, and not at the
    // start of the input.
    write("bad-utf8.txt", "ok\n\xFF");
    make_dir("dir");
    struct Row {
        const char* name;
        Args args;
        std::string input;  // the standard input
        std::string err;
    };
    // The text begins just after the source name, so the rows can put a file name, a path as typed
    // or <stdin> in front and share the rest.
    const std::string open_error =
        ":2:6\n"
        "  |\n"
        "2 | \"open\n"
        "  |      ^---\n"
        "  |\n"
        "  = expected \"\\\"\"\n";
    const std::string list_error =
        ":1:4\n"
        "  |\n"
        "1 | [1,0]\n"
        "  |    ^---\n"
        "  |\n"
        "  = unexpected \"0\"; expected ^\"x\" or '\\u{01}'..'\\u{1f}'\n";
    // --detail appends this to the usual error after an empty line. The call stack names the
    // failing rule first and then its caller.
    const std::string list_detail =
        "\n"
        "farthest position: 1:4\n"
        "expected tokens: ^\"x\", '\\u{01}'..'\\u{1f}'\n"
        "unexpected tokens: \"0\"\n"
        "call stacks:\n"
        "  item (in list)\n";
    // The source line is shown empty, so the invalid byte does not reach the output.
    const std::string utf8_error =
        ":2:1\n"
        "  |\n"
        "2 | \n"
        "  | ^---\n"
        "  |\n"
        "  = input is not valid UTF-8\n";
    // A silent rule leaves no entry of its own in the call stacks: in the row for b = _{ ... } its
    // tokens are listed under a. A rule that fails twice at one position, as b does on "z" through
    // both alternatives of a, gives one token and one stack. Invalid UTF-8 is reported before any
    // rule runs, so --detail has no attempts to list. The rule list of an unknown rule starts with
    // EOI and then follows the order of the grammar.
    const std::vector<Row> rows = {
        {"named after the file", parse({"items.vorn", "--rule", "doc", "open.txt"}), "",
         " --> open.txt" + open_error},
        {"the file as given", parse({"items.vorn", "--rule", "doc", "./open.txt"}), "",
         " --> ./open.txt" + open_error},
        {"standard input", parse({"items.vorn", "--rule", "doc"}), "hi\n\"open",
         " --> <stdin>" + open_error},
        {"standard input as -", parse({"--grammar", "items.vorn", "--rule", "doc", "-"}),
         "hi\n\"open", " --> <stdin>" + open_error},
        {"--detail", parse({"list.vorn", "--rule", "list", "bad.txt", "--detail"}), "",
         " --> bad.txt" + list_error + list_detail},
        {"--detail from standard input", parse({"list.vorn", "--rule", "list", "--detail"}),
         "[1,0]", " --> <stdin>" + list_error + list_detail},
        {"no --detail", parse({"list.vorn", "--rule", "list", "bad.txt"}), "",
         " --> bad.txt" + list_error},
        {"the tokens of a silent rule count for its caller",
         parse({"--grammar-inline", "a = { \"a\" ~ b }\nb = _{ \"b\" | \"c\" }", "--rule", "a",
                "--detail"}),
         "ax",
         " --> <stdin>:1:2\n"
         "  |\n"
         "1 | ax\n"
         "  |  ^---\n"
         "  |\n"
         "  = expected \"b\" or \"c\"\n"
         "\n"
         "farthest position: 1:2\n"
         "expected tokens: \"b\", \"c\"\n"
         "unexpected tokens: none\n"
         "call stacks:\n"
         "  a\n"},
        {"a rule tried twice at one position is listed once",
         parse({"--grammar-inline", "a = { (b ~ \"x\") | b }\nb = { \"q\" }", "--rule", "a",
                "--detail"}),
         "z",
         " --> <stdin>:1:1\n"
         "  |\n"
         "1 | z\n"
         "  | ^---\n"
         "  |\n"
         "  = expected \"q\"\n"
         "\n"
         "farthest position: 1:1\n"
         "expected tokens: \"q\"\n"
         "unexpected tokens: none\n"
         "call stacks:\n"
         "  b (in a)\n"},
        {"invalid UTF-8", parse({"items.vorn", "--rule", "doc", "bad-utf8.txt"}), "",
         " --> bad-utf8.txt" + utf8_error},
        {"invalid UTF-8 has no detail",
         parse({"items.vorn", "--rule", "doc", "bad-utf8.txt", "--detail"}), "",
         " --> bad-utf8.txt" + utf8_error + "\nno parse attempts recorded\n"},
        {"invalid UTF-8 on standard input", parse({"items.vorn", "--rule", "doc"}), "ok\n\xFF",
         " --> <stdin>" + utf8_error},
        {"unknown rule", parse({"items.vorn", "--rule", "nope", "open.txt"}), "",
         "error: no rule nope in the grammar (rules: EOI, doc, item, word, quoted, inner, "
         "WHITESPACE)\n"},
        {"unknown rule before reading the input", parse({"items.vorn", "--rule", "Doc"}), "",
         "error: no rule Doc in the grammar (rules: EOI, doc, item, word, quoted, inner, "
         "WHITESPACE)\n"
         "  = help: did you mean `doc`?\n"},
        {"missing input", parse({"items.vorn", "--rule", "doc", "missing.txt"}), "",
         "error: error opening \"missing.txt\": No such file or directory\n --> missing.txt\n"},
        {"input is a directory", parse({"items.vorn", "--rule", "doc", "dir"}), "",
         "error: error opening \"dir\": Is a directory\n --> dir\n"},
        {"missing grammar", parse({"nope.vorn", "--rule", "doc", "open.txt"}), "",
         "error: error opening \"nope.vorn\": No such file or directory\n --> nope.vorn\n"},
        {"bad grammar", parse({"--grammar-inline", "a = { \"a\" ~ b }", "--rule", "a"}), "a",
         "error: grammar error\n"
         "\n"
         " --> <inline 1>:1:13\n"
         "  |\n"
         "1 | a = { \"a\" ~ b }\n"
         "  |             ^\n"
         "  |\n"
         "  = rule b is undefined\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Outcome outcome = run_with_input(row.args, row.input);
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.out, "");
        // The rows hold the complete error output, prefix included, because parse errors and the
        // other failures begin differently.
        EXPECT_EQ(outcome.err, row.err);
    }
}

// --brief: the rule-level error of a generated parser's default, with or without --detail.
TEST_F(Cli, ParseBriefReportsTheRuleLevelError) {
    write("list.vorn", list_grammar);
    write("bad.txt", "[1,0]");
    // The same input gives a list of tokens without --brief. Here the failure is summed up by the
    // rule that could not match at 1:4, which is item.
    const std::string brief_error =
        " --> bad.txt:1:4\n"
        "  |\n"
        "1 | [1,0]\n"
        "  |    ^---\n"
        "  |\n"
        "  = expected item\n";
    struct Row {
        const char* name;
        Args args;
        std::string err;
    };
    // The two options combine: --brief changes only the line with the reason, and the section
    // added by --detail still lists the tokens.
    const std::vector<Row> rows = {
        {"--brief", parse({"list.vorn", "--rule", "list", "bad.txt", "--brief"}), brief_error},
        {"--brief with --detail",
         parse({"list.vorn", "--rule", "list", "bad.txt", "--detail", "--brief"}),
         brief_error + "\n"
                       "farthest position: 1:4\n"
                       "expected tokens: ^\"x\", '\\u{01}'..'\\u{1f}'\n"
                       "unexpected tokens: \"0\"\n"
                       "call stacks:\n"
                       "  item (in list)\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Outcome outcome = run(row.args);
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.err, row.err);
    }
}

// The choice of forms must not show in the status, the output or the error text. The default run
// is the baseline, and both explicit choices are compared with it.
TEST_F(Cli, ParseGivesTheSameOutcomeInEitherForms) {
    // The items grammar has sets of characters, loops over bytes and a whitespace set, which
    // the fast forms run on their own paths unless error detail is on.
    write("items.vorn", items_grammar);
    write("items.txt", items_input);
    write("bad.txt", "hi \"a\n9");
    struct Row {
        const char* name;
        Args more;  // after the grammar, the rule and the input
        const char* input;
        int status;
    };
    // --brief stands for a run without error detail, so success and failure are each tried with
    // detail and without it.
    const std::vector<Row> rows = {
        {"a success", {}, "items.txt", 0},
        {"a success without error detail", {"--brief"}, "items.txt", 0},
        {"a failure", {"--detail"}, "bad.txt", 1},
        {"a failure without error detail", {"--brief"}, "bad.txt", 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Args args = {"items.vorn", "--rule", "doc", row.input};
        args.insert(args.end(), row.more.begin(), row.more.end());
        Args fast = args;
        // One choice is passed as two arguments and the other with an equals sign, so both
        // spellings of the option are exercised as well.
        fast.insert(fast.end(), {"--forms", "fast"});
        Args plain = args;
        plain.insert(plain.end(), {"--forms=plain"});
        const Outcome by_default = run(parse(args));
        EXPECT_EQ(by_default.status, row.status);
        // The default run is checked against a known result first. Otherwise three runs that were
        // wrong in the same way would agree and pass.
        EXPECT_EQ(by_default.out, row.status == 0 ? items_tree : "");
        for (const Args& forms : {fast, plain}) {
            const Outcome outcome = run(parse(forms));
            EXPECT_EQ(outcome.status, by_default.status);
            EXPECT_EQ(outcome.out, by_default.out);
            EXPECT_EQ(outcome.err, by_default.err);
        }
    }
}

// The source line is about 200,000 characters long and must not be copied whole into the error.
TEST_F(Cli, ParseErrorsInALongLineStayShort) {
    write("list.vorn", list_grammar);
    std::string input = "[1";
    for (int i = 0; i < 100000; ++i) {
        input += ",1";
    }
    // The input so far has 2 + 2 * 100000 = 200002 characters. The comma is then at column 200003
    // and the refused zero at 200004, the column expected below.
    input += ",0]";
    const Outcome outcome = run_with_input(parse({"list.vorn", "--rule", "list"}), input);
    EXPECT_EQ(outcome.status, 1);
    // The expected line is 22 bytes long, line feed included, so the comparison covers exactly the
    // first line of the error.
    EXPECT_EQ(outcome.err.substr(0, 22), " --> <stdin>:1:200004\n");
    EXPECT_LT(outcome.err.size(), 1000U);
}

// A usage error exits with 2, unlike the 1 of a failed parse, and prints the usage after the
// message. This test writes only items.vorn, although rows also name in.txt, a.txt and b.txt: the
// command line has to be refused before a missing input is reported.
TEST_F(Cli, ParseUsageErrorsExitTwoWithTheMessageAndItsUsage) {
    write("items.vorn", items_grammar);
    struct Row {
        const char* name;
        Args args;
        std::string message;
    };
    const std::string no_grammar =
        "a grammar is required: a file, --grammar PATH or --grammar-inline TEXT";
    // An empty value, as in --rule=, gets the same message as no value at all. With
    // --grammar-inline present, items.vorn is no longer taken as a grammar and counts as an input
    // beside "-". A lone "-" without a grammar option is in the grammar's place, so it is refused
    // and not read as input.
    const std::vector<Row> rows = {
        {"nothing", parse({}), no_grammar},
        {"no grammar", parse({"--rule", "doc"}), no_grammar},
        {"no rule", parse({"items.vorn", "in.txt"}), "option --rule is required"},
        {"empty rule", parse({"items.vorn", "--rule="}), "option --rule needs a value"},
        {"rule given twice", parse({"items.vorn", "--rule", "doc", "--rule", "item"}),
         "option --rule given twice"},
        {"--rule without value", parse({"items.vorn", "--rule"}), "option --rule needs a value"},
        {"two inputs", parse({"--grammar", "items.vorn", "--rule", "doc", "a.txt", "b.txt"}),
         "more than one input: a.txt, b.txt (with --grammar or --grammar-inline, every other "
         "argument is input)"},
        {"a grammar file and an input beside --grammar-inline",
         parse({"items.vorn", "--grammar-inline", "x = { \"x\" }", "--rule", "doc", "-"}),
         "more than one input: items.vorn, - (with --grammar or --grammar-inline, every other "
         "argument is input)"},
        {"unknown format", parse({"items.vorn", "--rule", "doc", "--format", "xml"}),
         "option --format: unknown format xml (tree, json, alternate or none)"},
        {"format given twice",
         parse({"items.vorn", "--rule", "doc", "--format=json", "--format=tree"}),
         "option --format given twice"},
        {"--detail with a value", parse({"items.vorn", "--rule", "doc", "--detail=yes"}),
         "option --detail takes no value"},
        {"--detail given twice", parse({"items.vorn", "--rule", "doc", "--detail", "--detail"}),
         "option --detail given twice"},
        {"unknown forms", parse({"items.vorn", "--rule", "doc", "--forms", "quick"}),
         "option --forms: quick is not fast or plain"},
        {"forms given twice",
         parse({"items.vorn", "--rule", "doc", "--forms=fast", "--forms=plain"}),
         "option --forms given twice"},
        {"grammar from standard input", parse({"-", "in.txt", "--rule", "doc"}),
         "a grammar file cannot be - (standard input is for the input)"},
        {"a lone - is the grammar", parse({"-", "--rule", "doc"}),
         "a grammar file cannot be - (standard input is for the input)"},
        {"unknown option", parse({"items.vorn", "--rule", "doc", "--show-optimized"}),
         "unknown option --show-optimized"},
        {"unknown short option", parse({"items.vorn", "--rule", "doc", "-x"}), "unknown option -x"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Outcome outcome = run(row.args);
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.out, "");
        // The message, an empty line and the usage make up the whole of standard error.
        EXPECT_EQ(outcome.err, "error: " + row.message + "\n\n" + parse_usage + "\n");
    }
}

// The brackets are never closed, so the parse cannot succeed. It has to end in an ordinary error
// with status 1 and not run out of stack.
TEST_F(Cli, ParseOfADeeplyNestedInputEndsAtTheDepthLimit) {
    // Ten million levels: deeper than the large stack the command parses on lets it go.
    write("deep.txt", std::string(10000000, '['));
    const Outcome outcome =
        run(parse({"--grammar-inline", "a = { \"[\" ~ a? ~ \"]\" }", "--rule", "a", "deep.txt"}));
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, "");
    // The column is left out of the comparison, since the depth at which the limit is met is not
    // fixed here. The start and the end of the error are checked instead.
    EXPECT_EQ(outcome.err.substr(0, 16), " --> deep.txt:1:") << outcome.err.substr(0, 100);
    const std::string end = "\n  |\n  = nesting depth limit reached\n";
    // The sizes are unsigned, so subtracting from a shorter output would wrap round to a huge
    // offset and make substr throw. The test stops here in that case.
    ASSERT_GE(outcome.err.size(), end.size());
    EXPECT_EQ(outcome.err.substr(outcome.err.size() - end.size()), end);
}

// The whole tree is compared level by level. Of the JSON, only the outermost opening and the
// innermost pair with all the closing brackets are compared.
TEST_F(Cli, ParsePrintsEveryLevelOfANestedInput) {
    // Deep enough to show the walk, shallow enough for the depth limit of a sanitized build.
    const int depth = 256;
    const auto width = static_cast<std::size_t>(depth);
    // The input is 512 bytes: 256 opening brackets and then 256 closing ones.
    write("nested.txt", std::string(width, '[') + std::string(width, ']'));
    const Args args = {"--grammar-inline", "a = { \"[\" ~ a? ~ \"]\" }", "--rule", "a",
                       "nested.txt"};

    Outcome outcome = run(parse(args));
    ASSERT_EQ(outcome.status, 0) << outcome.err.substr(0, 1000);
    std::string tree;
    for (int i = 0; i < depth; ++i) {
        // Levels past the 64th keep the 65th's indentation and show their level.
        tree += i < 64 ? std::string(2 * static_cast<std::size_t>(i), ' ')
                       : std::string(128, ' ') + "[" + std::to_string(i + 1) + "] ";
        // Level i, counted from 0, starts at column i + 1 and ends just past its closing bracket
        // at 512 - i + 1. The outermost is 1:1-1:513 and the innermost, with i = 255, is
        // 1:256-1:258. Only the innermost has no child, so it alone shows its text.
        tree += "a 1:" + std::to_string(i + 1) + "-1:" + std::to_string(2 * depth - i + 1) +
                (i + 1 < depth ? "\n" : " \"[]\"\n");
    }
    EXPECT_EQ(outcome.out, tree);

    Args json_args = args;
    json_args.emplace_back("--format=json");
    outcome = run(parse(json_args));
    ASSERT_EQ(outcome.status, 0) << outcome.err.substr(0, 1000);
    // At depth 256 the innermost pair covers offsets 255 to 257 and columns 256 to 258.
    const std::string innermost =
        json_leaf("a", place(depth - 1, 1, depth), place(depth + 1, 1, depth + 2), "\"[]\"");
    // The piece stops just after the brace that opens the second level, so it also proves that the
    // outermost pair holds a child.
    const std::string first =
        "[" + json_pair("a", place(0, 1, 1), place(2 * depth, 1, 2 * depth + 1), "\"children\":[{");
    EXPECT_EQ(outcome.out.substr(0, first.size()), first);
    std::string rest = innermost;
    // The loop starts at 1 because the innermost pair is a leaf and closes itself. The 255 levels
    // around it each close a list of children and then their own object, and the last bracket
    // closes the outer list.
    for (int i = 1; i < depth; ++i) {
        rest += "]}";
    }
    rest += "]\n";
    ASSERT_GE(outcome.out.size(), rest.size());
    EXPECT_EQ(outcome.out.substr(outcome.out.size() - rest.size()), rest);
}

// --- vorn parse: no output, a call limit, deep trees ---

TEST_F(Cli, ParseWithoutOutputAndWithACallLimit) {
    // One input serves every row: rule a takes all four letters, and rule b fails on the first.
    write("in.txt", "aaaa");
    struct Row {
        const char* name;
        const char* rule;
        Args more;  // after the grammar, the rule and the input
        int status;
        std::string out;
        std::string err;  // for a usage error, the message
    };
    // Both kinds of failure are reported at 1:1, so the rows add only the reason after the equals
    // sign.
    const std::string failure =
        " --> in.txt:1:1\n"
        "  |\n"
        "1 | aaaa\n"
        "  | ^---\n"
        "  |\n"
        "  = ";
    const std::string tree = "a 1:1-1:5\n  EOI 1:5-1:5 \"\"\n";
    // The same parse goes past 5 calls but stays under 50, so these two rows tell a working limit
    // from one that is ignored or that stops every parse. A value must be digits alone, which
    // rules out +5 as well as -1. A number made of digits but too big to hold gets a message of
    // its own.
    const std::vector<Row> rows = {
        {"--format=none prints nothing on success", "a", {"--format=none"}, 0, "", ""},
        {"--format none prints the error of a failure",
         "b",
         {"--format", "none"},
         1,
         "",
         failure + "expected \"b\"\n"},
        {"a call limit the parse reaches",
         "a",
         {"--call-limit", "5"},
         1,
         "",
         failure + "call limit reached\n"},
        {"a call limit the parse stays under", "a", {"--call-limit=50"}, 0, tree, ""},
        {"0 is no limit", "a", {"--call-limit", "0"}, 0, tree, ""},
        {"a negative limit",
         "a",
         {"--call-limit=-1"},
         2,
         "",
         "option --call-limit: -1 is not a number of calls (0 for no limit)"},
        {"a sign",
         "a",
         {"--call-limit=+5"},
         2,
         "",
         "option --call-limit: +5 is not a number of calls (0 for no limit)"},
        {"not a number",
         "a",
         {"--call-limit", "5x"},
         2,
         "",
         "option --call-limit: 5x is not a number of calls (0 for no limit)"},
        {"an empty limit", "a", {"--call-limit="}, 2, "", "option --call-limit needs a value"},
        {"a limit too large",
         "a",
         {"--call-limit", "99999999999999999999999"},
         2,
         "",
         "option --call-limit: 99999999999999999999999 is too large"},
        {"a limit given twice",
         "a",
         {"--call-limit", "5", "--call-limit", "6"},
         2,
         "",
         "option --call-limit given twice"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Args args = {"--grammar-inline", "a = { (\"a\" ~ \"a\"?)* ~ EOI }\nb = { \"b\" }", "--rule",
                     row.rule, "in.txt"};
        args.insert(args.end(), row.more.begin(), row.more.end());
        const Outcome outcome = run(parse(args));
        EXPECT_EQ(outcome.status, row.status);
        EXPECT_EQ(outcome.out, row.out);
        // Rows with status 2 hold just the message, which is wrapped here in the prefix and the
        // usage. The other rows hold the whole error output, which is empty on success.
        EXPECT_EQ(outcome.err,
                  row.status == 2 ? "error: " + row.err + "\n\n" + parse_usage + "\n" : row.err);
    }
}

// Deep input must not make the output grow with the square of the depth. Only the size is checked,
// against a fixed number of bytes for each level.
TEST_F(Cli, ParseOutputOfADeepInputIsLinearInItsDepth) {
    struct Row {
        const char* format;
        std::size_t depth;
        std::size_t line;  // a bound on the bytes a level prints
    };
    // Fifty thousand levels stay within the depth limit of a sanitized build. The tree form's
    // row is shallower, so that indentation growing with the depth again would write a hundred
    // megabytes, not gigabytes. A level's line is at most 128 spaces of indentation and about
    // 40 characters in the tree form, about 110 characters in JSON.
    const std::vector<Row> rows = {
        {"tree", 10000, 200},
        {"json", 50000, 200},
        {"alternate", 50000, 40},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.format);
        // Each row overwrites the file with its own depth. Every level takes one opening and one
        // closing bracket, so the input is twice the depth in bytes.
        write("deep.txt", std::string(row.depth, '[') + std::string(row.depth, ']'));
        const Outcome outcome =
            run(parse({"--grammar-inline", "a = { \"[\" ~ a? ~ \"]\" }", "--rule", "a", "deep.txt",
                       std::string("--format=") + row.format}));
        // The error text is cut to 1000 bytes to keep the test log readable if a deep parse fails.
        ASSERT_EQ(outcome.status, 0) << outcome.err.substr(0, 1000);
        EXPECT_EQ(outcome.err, "");
        // For the tree this allows 10000 * 200 = 2,000,000 bytes. Two more spaces on every level
        // without an end would need about 100,000,000 and fail. In the alternate form a level such
        // as a(10000, 90000, [...]) adds about 20 bytes, well under its 40.
        EXPECT_LE(outcome.out.size(), row.depth * row.line);
    }
}

}  // namespace
