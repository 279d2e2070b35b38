// vorn check --shape: the shapes of a grammar's pairs as text and as JSON, and the warnings of
// tags that name no position.

#include "cli_fixture.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace cli_test;

// Each row overwrites g.vorn and runs one check on it, so a row depends on no file of an earlier
// one. The comparison is exact, which makes the padding part of what is tested: names are padded
// to the widest entry of their own rule.
TEST_F(Cli, CheckPrintsTheShapes) {
    struct Row {
        const char* name;
        std::string grammar;
        std::string format;  // the option as given
        std::string out;
    };
    // A cardinality joins what the alternatives of a rule can give. In value, word stands in one
    // alternative of three, so it is optional; number occurs not at all or twice, so it is many,
    // while its own alternative shows number+. Tag positions count pairs of the same rule: #key
    // and #value take the first two words, so #more starts at the 3rd. The JSON index counts from
    // 0 where the text counts from 1, so #key, the 1st word, has index 0.
    const std::vector<Row> rows = {
        {"each cardinality, a silent rule looked through",
         "list = { SOI ~ item ~ (\",\" ~ item)* ~ last? ~ EOI }\n"
         "item = _{ word ~ word* }\n"
         "last = { word }\n"
         "word = @{ ASCII_ALPHA+ }\n",
         "--shape",
         "list\n"
         "  word  one or more\n"
         "  last  optional\n"
         "  EOI   one\n"
         "last\n"
         "  word  one\n"
         "word\n"
         "  (no children)\n"},
        {"tags and their positions",
         "pair = { #key = word ~ \"=\" ~ #value = word ~ (\",\" ~ #more = word)* }\n"
         "word = @{ ASCII_ALPHA+ }\n",
         "--shape=text",
         "pair\n"
         "  word           one or more\n"
         "  #key = word    one, the 1st word\n"
         "  #value = word  one, the 2nd word\n"
         "  #more = word   many, the word pairs from the 3rd on\n"
         "word\n"
         "  (no children)\n"},
        {"alternatives that differ",
         "value = { word | number ~ number | \"-\" }\n"
         "word = @{ ASCII_ALPHA+ }\n"
         "number = @{ ASCII_DIGIT+ }\n",
         "--shape",
         "value\n"
         "  word    optional\n"
         "  number  many\n"
         "  | word\n"
         "  | number+\n"
         "  | (no children)\n"
         "word\n"
         "  (no children)\n"
         "number\n"
         "  (no children)\n"},
        {"json",
         "pair = { #key = word ~ (\"=\" ~ word)? | \"-\" }\n"
         "word = @{ \"\\\"\" ~ ASCII_ALPHA* }\n",
         "--shape=json",
         "{\"rules\":["
         "{\"rule\":\"pair\",\"children\":["
         "{\"rule\":\"word\",\"cardinality\":\"many\",\"tag\":null,\"index\":null},"
         "{\"rule\":\"word\",\"cardinality\":\"optional\",\"tag\":\"key\",\"index\":0}],"
         "\"alternatives\":[["
         "{\"rule\":\"word\",\"cardinality\":\"one_or_more\",\"tag\":null,\"index\":null},"
         "{\"rule\":\"word\",\"cardinality\":\"one\",\"tag\":\"key\",\"index\":0}],[]]},"
         "{\"rule\":\"word\",\"children\":[],\"alternatives\":[]}]}\n"},
        {"json of a grammar whose rules make no pairs", "s = _{ \"s\" }\n", "--shape=json",
         "{\"rules\":[]}\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        write("g.vorn", row.grammar);
        const Outcome outcome = run(check({"g.vorn", row.format}));
        EXPECT_EQ(outcome.status, 0);
        // An empty stderr also holds that these grammars, with their silent rules and tags, draw
        // no warning.
        EXPECT_EQ(outcome.err, "");
        EXPECT_EQ(outcome.out, row.out);
    }
}

// --shape is given first and its output still comes second, so the order of the options does not
// decide the order of the sections.
TEST_F(Cli, CheckShowsTheOptimizedRulesBeforeTheShapes) {
    const Outcome outcome = run(
        check({"--grammar-inline", "a = { b? }\nb = { \"b\" }", "--shape", "--show-optimized"}));
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out,
              "a = { b? }\n"
              "b = { \"b\" }\n"
              "a\n"
              "  b  optional\n"
              "b\n"
              "  (no children)\n");
}

TEST_F(Cli, CheckWarnsAtTagsThatNameNoPositionAmongTheOtherWarnings) {
    write("tags.vorn",
          "a = { #t = (b ~ c) ~ 'z'..'a' }\n"
          "b = { #u = \"b\" }\n"
          "c = { \"c\" }\n");
    // The warnings come in the order of their places, 1:7, 1:22 and 2:7, so the range's warning
    // stands between those of the two tags. One header line serves all three.
    const std::string warnings =
        "warning: grammar warning\n"
        "\n"
        " --> tags.vorn:1:7\n"
        "  |\n"
        "1 | a = { #t = (b ~ c) ~ 'z'..'a' }\n"
        "  |       ^^\n"
        "  |\n"
        "  = tag #t names no position: the expression it tags makes pairs of several rules (b, "
        "c)\n"
        "\n"
        " --> tags.vorn:1:22\n"
        "  |\n"
        "1 | a = { #t = (b ~ c) ~ 'z'..'a' }\n"
        "  |                      ^------^\n"
        "  |\n"
        "  = range 'z'..'a' matches nothing: its first character comes after its last\n"
        "\n"
        " --> tags.vorn:2:7\n"
        "  |\n"
        "2 | b = { #u = \"b\" }\n"
        "  |       ^^\n"
        "  |\n"
        "  = tag #u names no children: the expression it tags makes no pairs\n";
    // The same text is expected with and without --shape, so the tag warnings belong to check
    // itself; status 0 shows that warnings do not fail it.
    for (const Args& args : {check({"tags.vorn"}), check({"tags.vorn", "--shape"})}) {
        const Outcome outcome = run(args);
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.err, warnings);
    }
    // The tags are left out of the shape.
    EXPECT_EQ(run(check({"tags.vorn", "--shape"})).out,
              "a\n  b  one\n  c  one\nb\n  (no children)\nc\n  (no children)\n");
}

TEST_F(Cli, CheckShapeTakesItsFormatAfterEqualsOnly) {
    // The next argument is a grammar file. (The usage errors of `--shape` are with check's.)
    write("g.vorn", "g = { \"g\" }\n");
    // Were g.vorn taken as the format, the command would be left with no grammar file and could
    // not print this shape.
    const Outcome outcome = run(check({"--shape", "g.vorn"}));
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, "g\n  (no children)\n");
}

}  // namespace
