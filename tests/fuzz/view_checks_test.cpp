// The check of views against pairs (fuzz/view_checks.hpp): that it finds a shape's broken
// promise, and that the shapes of the repository's grammars and of random grammars from fixed
// seeds keep theirs on the interpreter's pairs; the fuzz target view_shape_fuzzer runs the same
// check on grammars and inputs from its bytes.

#include "view_checks.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/failure.hpp"
#include "byte_source.hpp"
#include "fuzz_settings.hpp"
#include "generator/view_model.hpp"
#include "lower/pair_shape.hpp"
#include "meta/front_end.hpp"
#include "random_grammar.hpp"
#include "rule_inputs.hpp"
#include "vm/interpreter.hpp"

namespace {

using vorn_generator::ViewAccessor;
using vorn_lower::Cardinality;

// Makes an accessor for children of rule a. Of those children, skip says how many are passed over
// first, and rest whether all that follow count or just the next one. The defaults take every
// child of the rule.
ViewAccessor accessor(Cardinality cardinality, std::size_t skip = 0, bool rest = true) {
    ViewAccessor made;
    made.name = "a";
    made.rule = "a";
    made.cardinality = cardinality;
    made.skip = skip;
    made.rest = rest;
    return made;
}

TEST(ViewChecks, AccessorBreaches) {
    // The children are rule names in their order under one pair; breach is the expected message,
    // or nullopt when the children fit.
    struct Row {
        const char* name;
        ViewAccessor accessor;
        std::vector<std::string> children;
        std::optional<std::string> breach;
    };
    // Children of other rules do not count, so b, a, b holds one a. With three children a and a
    // skip of 1, two remain: without rest only the next is taken and the cardinality of one holds,
    // while with rest both are found and break the optional.
    const std::vector<Row> rows = {
        {"one finds one", accessor(Cardinality::one), {"b", "a", "b"}, std::nullopt},
        {"one finds none", accessor(Cardinality::one), {"b"}, "accessor a finds no child"},
        {"one finds two", accessor(Cardinality::one), {"a", "a"}, "accessor a finds 2 children"},
        {"optional finds none", accessor(Cardinality::optional), {}, std::nullopt},
        {"optional finds two",
         accessor(Cardinality::optional),
         {"a", "b", "a"},
         "accessor a finds 2 children"},
        {"one or more finds none",
         accessor(Cardinality::one_or_more),
         {"b"},
         "accessor a finds no child"},
        {"zero or more finds any number",
         accessor(Cardinality::many),
         {"a", "a", "a"},
         std::nullopt},
        // A tag at place 1 that takes only the next child: others of the rule may follow.
        {"next after one skipped",
         accessor(Cardinality::one, 1, false),
         {"a", "a", "a"},
         std::nullopt},
        {"nothing after the skipped",
         accessor(Cardinality::one, 1, false),
         {"a"},
         "accessor a finds no child"},
        {"the rest after one skipped",
         accessor(Cardinality::optional, 1),
         {"a", "a", "a"},
         "accessor a finds 2 children"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(vorn_fuzz::accessor_breach(row.accessor, row.children), row.breach);
    }
}

// Takes a path relative to the source tree. Binary mode keeps the bytes as stored, so line breaks
// in the samples are not converted on any platform.
std::string read_file(const std::string& path) {
    std::ifstream file(std::string(VORN_SOURCE_DIR) + "/" + path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The first breach of `grammar`'s views on the interpreter's parse of `input` from `rule`.
std::optional<std::string> breach_of(const std::string& grammar, const char* rule,
                                     const std::string& input,
                                     const vorn_lower::GrammarShape* shape = nullptr) {
    const vorn_meta::FrontEndResult checked = vorn_meta::check_grammar(grammar);
    const vorn_vm::Interpreter interpreter(checked.rules, checked.used_builtins);
    // The rule must exist in the grammar, as the lookup is dereferenced directly.
    const vorn_vm::ParseResult result = interpreter.parse(*interpreter.find_rule(rule), input);
    EXPECT_TRUE(result.has_value()) << rule << " does not parse " << input;
    // The expectation above has already failed the test here. Returning early only avoids reading
    // the pairs of a failed parse, and the nullopt adds no second, misleading breach.
    if (!result) {
        return std::nullopt;
    }
    // The interpreter always runs the real grammar, while the views come from the given shape if
    // there is one. That is how a test can set a false promise against true pairs.
    const auto types = vorn_generator::view_types(
        shape != nullptr ? *shape : vorn_lower::pair_shapes(checked.positioned_rules), {"EOI"});
    return vorn_fuzz::view_breach(types, *result);
}

TEST(ViewChecks, TheRepositorysGrammarsKeepTheirShapes) {
    struct Row {
        const char* grammar;
        const char* rule;
        std::string input;
    };
    // Samples stored beside a grammar are read from the tree, and short inputs are written out.
    // The last row parses the grammar file vorn.vorn by its own rules.
    const std::vector<Row> rows = {
        {"examples/json/json.vorn", "json", read_file("examples/json/sample.json")},
        {"examples/calculator/calculator.vorn", "calculation", "-(1 + 2)! * 3 ^ -4 / 5 - 6"},
        {"examples/raw_strings/raw_strings.vorn", "raw_strings",
         read_file("examples/raw_strings/sample.txt")},
        {"tests/grammars/views.vorn", "views", "tpss 1,2,3 + 4 - 5,6 k:v"},
        {"tests/grammars/views.vorn", "views", "t ((4 - 5,6))"},
        {"src/meta/parser/vorn.vorn", "grammar_rules", read_file("src/meta/parser/vorn.vorn")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.grammar);
        EXPECT_EQ(breach_of(read_file(row.grammar), row.rule, row.input), std::nullopt);
    }
}

// Tags at the places the analysis gives them, over inputs that fill every place.
TEST(ViewChecks, TaggedGrammarsKeepTheirShapes) {
    struct Row {
        const char* grammar;
        std::vector<std::string> inputs;
    };
    // Appended to each row's grammar, so that every a or b in an input is a pair of its own. The
    // leading line break separates these rules from the row's, which has none at its end.
    const std::string leaves = "\na = { \"a\" }\nb = { \"b\" }\n";
    // Where a tag can be absent, the inputs cover it both filled and empty. For the row with head
    // and rest, the input a leaves rest without a child, and aaa gives it two after the one that
    // head takes.
    const std::vector<Row> rows = {
        {"r = { #key = a ~ \":\" ~ #value = a }", {"a:a"}},
        {"r = { #head = a ~ #rest = a* }", {"a", "aaa"}},
        {"r = { #k = a ~ #v = a? | \"-\" }", {"a", "aa", "-"}},
        {"r = { (#x = a ~ #y = a)? ~ b }", {"b", "aab"}},
        {"r = { #x = a ~ b | #x = a ~ a }", {"ab", "aa"}},
        {"r = { #t = (a ~ a) ~ a }", {"aaa"}},
        {"r = { a ~ a ~ #third = a ~ b* }", {"aaa", "aaabb"}},
    };
    for (const Row& row : rows) {
        for (const std::string& input : row.inputs) {
            SCOPED_TRACE(std::string(row.grammar) + " on " + input);
            EXPECT_EQ(breach_of(row.grammar + leaves, "r", input), std::nullopt);
        }
    }
}

// A shape that promises `member` exactly one `string`: every member holds two.
TEST(ViewChecks, AWrongShapeIsFound) {
    const std::string grammar = "member = { string ~ \":\" ~ string }\nstring = @{ 'a'..'z'+ }\n";
    vorn_lower::GrammarShape shape;
    // The false promise: one child string for member. The rule itself always produces two, so any
    // input that parses must reveal it.
    shape.rules.push_back({"member", {{"string", Cardinality::one, "", 0, 0}}, {}});
    shape.rules.push_back({"string", {}, {}});
    // The input is five bytes long, hence 0..5, and its two strings are ab and cd.
    EXPECT_EQ(breach_of(grammar, "member", "ab:cd", &shape),
              "pair member at 0..5: accessor string finds 2 children");
    // The opposite mistake: member now promises no children at all, so the strings it does have
    // belong to no accessor.
    shape.rules.front().children.clear();
    EXPECT_EQ(breach_of(grammar, "member", "ab:cd", &shape),
              "pair member at 0..5: a child string that no accessor names");
}

// Random grammars from fixed seeds, as the fuzz target writes them, and sentences of them.
TEST(ViewChecks, RandomGrammarsKeepTheirShapes) {
    constexpr std::uint64_t seeds = 1000;
    constexpr std::size_t input_bytes = 512;
    for (std::uint64_t seed = 0; seed < seeds; ++seed) {
        vorn_fuzz::SeededBytes source(seed);
        // The seed's stream is copied into a string of fixed length, because the grammar and its
        // sentences are to come from a finite input, as in fuzzing. Once it is used up, each
        // choice falls to its first option.
        std::string bytes;
        for (std::size_t i = 0; i < input_bytes; ++i) {
            bytes += static_cast<char>(source.next().value_or(0));
        }
        vorn_fuzz::InputBytes input(bytes);
        const std::string text = vorn_fuzz::random_grammar(input);
        std::optional<vorn_meta::FrontEndResult> checked;
        try {
            checked = vorn_meta::check_grammar(text);
        } catch (const vorn_base::Failure&) {
            // Random text need not pass the checks, so a rejected grammar is skipped and is no
            // failure of the test.
            continue;
        }
        const vorn_vm::Interpreter interpreter(checked->rules, checked->used_builtins);
        const auto types =
            vorn_generator::view_types(vorn_lower::pair_shapes(checked->positioned_rules), {"EOI"});
        // Stays in scope for the parses below, so that a grammar that backtracks a lot ends at the
        // call limit and does not hold up the test.
        const vorn_fuzz::Settings settings(vorn_fuzz::fuzz_call_limit);
        // The source that decided the grammar also decides the sentences, so the seed alone
        // repeats both.
        vorn_fuzz::for_each_rule_input(
            checked->rules, interpreter, input, 2,
            [&](vorn_vm::Rule rule, const std::string& sentence) {
                const vorn_vm::ParseResult result = interpreter.parse(rule, sentence);
                // A sentence may fail to parse, for instance when an earlier alternative captures
                // a prefix of a later one or the call limit is reached. There are no pairs to
                // check then.
                if (result) {
                    EXPECT_EQ(vorn_fuzz::view_breach(types, *result), std::nullopt)
                        << "seed " << seed << ", rule " << rule_name(rule) << ", grammar:\n"
                        << text << "input " << sentence;
                }
            });
    }
}

}  // namespace
