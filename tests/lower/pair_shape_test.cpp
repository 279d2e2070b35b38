// The pair-shape analysis: small grammars and the shapes of their rules, written compactly,
// and the tags that name no position.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "lower/pair_shape.hpp"
#include "meta/front_end.hpp"

namespace {

using vorn_lower::Cardinality;
using vorn_lower::GrammarShape;
using vorn_lower::PairShape;
using vorn_lower::ShapeChild;

// Child rules shared by the grammars below.
constexpr std::string_view leaves = R"(
a = { "a" }
b = { "b" }
c = { "c" }
)";

std::string suffix(Cardinality cardinality) {
    // There is no default case, so a compiler that checks switches over enumerations can report a
    // cardinality added later without a suffix here.
    switch (cardinality) {
        case Cardinality::one:
            return "";
        case Cardinality::optional:
            return "?";
        case Cardinality::many:
            return "*";
        case Cardinality::one_or_more:
            return "+";
    }
    // Reached only for a value outside the four enumerators. No expected shape contains "!", so
    // such a value fails the comparison instead of passing for `one`, whose suffix is empty.
    return "!";
}

// `a b? c*`, a tagged child as `#tag=rule?@index`.
std::string describe(const std::vector<ShapeChild>& children) {
    std::string out;
    for (const ShapeChild& child : children) {
        // The separator depends on `out` already holding text, so the first child gets no leading
        // space and a list without children gives the empty string that the other overload turns
        // into `()`.
        out += out.empty() ? "" : " ";
        // A tagged child is an entry of its own beside the untagged total for its rule. `#key = a
        // ~ ":" ~ #value = a` therefore prints as `a+ #key=a@0 #value=a@1`: two pairs of `a` in
        // all, the tags picking out the first and the second.
        if (!child.tag.empty()) {
            out += "#" + child.tag + "=" + child.rule + suffix(child.cardinality) + "@" +
                   std::to_string(child.index);
        } else {
            out += child.rule + suffix(child.cardinality);
        }
    }
    return out;
}

// The children, then each alternative after ` | ` (an empty one as `()`).
std::string describe(const PairShape& shape) {
    std::string out = describe(shape.children);
    // A shape whose alternatives are not told apart has an empty list here and prints as its
    // children alone, so a missing ` | ` in an expected string also asserts that no alternatives
    // were kept.
    for (const vorn_lower::ShapeAlternative& alternative : shape.alternatives) {
        const std::string children = describe(alternative.children);
        out += " | " + (children.empty() ? "()" : children);
    }
    return out;
}

// Runs one grammar through the front end and the shape analysis and keeps the text, the checked
// rules and the shapes together, so that tests can turn the offsets in the shapes back into text.
struct Analyzed {
    // The three members are initialised in the order declared here, whatever the order of the
    // initialiser list. `checked` is built from `text` and `shape` from `checked`, so reordering
    // them would read a member before it is constructed.
    std::string text;
    vorn_meta::FrontEndResult checked;
    GrammarShape shape;

    // The argument is moved into `text` first, so the front end has to be given the member: the
    // parameter no longer holds the grammar by then.
    explicit Analyzed(std::string grammar)
        : text(std::move(grammar)),
          checked(vorn_meta::check_grammar(text)),
          shape(vorn_lower::pair_shapes(checked.positioned_rules)) {}

    // Null if the grammar has no shape of that name, as for a silent rule, which makes no pair.
    // The pointer refers into `shape.rules` and is valid only while this object lives, so callers
    // keep the `Analyzed` in a named variable.
    [[nodiscard]] const PairShape* rule(std::string_view name) const {
        const auto at = std::find_if(shape.rules.begin(), shape.rules.end(),
                                     [name](const PairShape& rule) { return rule.rule == name; });
        return at == shape.rules.end() ? nullptr : &*at;
    }

    // The problems as `#tag in rule: message`, in order.
    [[nodiscard]] std::vector<std::string> problems() const {
        std::vector<std::string> out;
        for (const vorn_lower::TagProblem& problem : shape.problems) {
            out.push_back("#" + problem.tag + " in " + problem.rule + ": " + problem.message);
        }
        return out;
    }
};

// One grammar and the text `describe` must give for one of its rules. `name` serves only to
// identify the row in a failure message.
struct ShapeRow {
    const char* name;
    const char* grammar;  // with `leaves` appended
    // Usually `r`, but a row may ask for another rule of its grammar, as the pair of rows that
    // checks first the caller `r` and then the called `n`.
    const char* rule;
    const char* shape;
};

// Checks the rows from `begin` up to but not including `end`, building a fresh analysis for each
// so that no row depends on another.
void expect_shapes(const ShapeRow* begin, const ShapeRow* end) {
    for (const ShapeRow* row = begin; row != end; ++row) {
        // The row's rules come first and `leaves` begins with a line break, so a row needs none at
        // its end.
        const Analyzed analyzed(std::string(row->grammar) + std::string(leaves));
        const PairShape* shape = analyzed.rule(row->rule);
        // A fatal assertion returns from this helper, so a missing rule skips the rows after it; a
        // wrong shape below is only recorded and the loop goes on.
        ASSERT_NE(shape, nullptr) << row->name;
        EXPECT_EQ(describe(*shape), row->shape) << row->name << ": " << row->grammar;
        // Rows of this kind must be free of tag problems as well. A tag that is dropped belongs in
        // the table that lists its messages.
        EXPECT_EQ(analyzed.problems(), std::vector<std::string>{}) << row->name;
    }
}

// Counts are reduced to whether there may be none and whether there may be more than one. In `b ~
// a ~ b?` the rule `b` comes once or twice, hence `b+`, and it stands first because it is used
// first. Upper bounds above one are not kept: `a{,3}` gives `a*` and `a{1, 4}` gives `a+`.
TEST(PairShape, CardinalitiesOfRepetitionsAndSequences) {
    const ShapeRow rows[] = {
        {"one", "r = { a }", "r", "a"},
        {"optional", "r = { a? }", "r", "a?"},
        {"many", "r = { a* }", "r", "a*"},
        {"one or more", "r = { a+ }", "r", "a+"},
        {"twice in a sequence", "r = { a ~ \"-\" ~ a }", "r", "a+"},
        {"order of first use", "r = { b ~ a ~ b? }", "r", "b+ a"},
        {"exact one", "r = { a{1} }", "r", "a"},
        {"exact two", "r = { a{2} }", "r", "a+"},
        {"at most one", "r = { a{,1} }", "r", "a?"},
        {"at most three", "r = { a{,3} }", "r", "a*"},
        {"at least zero", "r = { a{0,} }", "r", "a*"},
        {"at least two", "r = { a{2,} }", "r", "a+"},
        {"zero to one", "r = { a{0, 1} }", "r", "a?"},
        {"one to four", "r = { a{1, 4} }", "r", "a+"},
        {"minimum above maximum means the maximum", "r = { a{3, 1} }", "r", "a"},
        {"optional of a repetition", "r = { (a+)? }", "r", "a*"},
        {"repetition of an optional sequence", "r = { (a ~ b?)+ }", "r", "a+ b*"},
        {"terminals make none", "r = { \"x\" ~ 'a'..'z' ~ ^\"y\" }", "r", ""},
        {"nested parentheses", "r = { ((a ~ (b))) }", "r", "a b"},
    };
    expect_shapes(std::begin(rows), std::end(rows));
}

// The merged children take the lowest and the highest count over the alternatives: in `a ~ b | a ~
// c`, `a` comes once either way and stays `a`, while `b` and `c` may be absent and become
// optional. The separate alternatives follow only if they differ. One that can never match, such
// as a silent rule that calls itself with no way to end, counts for nothing, so `a | s` is just
// `a`.
TEST(PairShape, ChoicesMergeAndKeepDifferingAlternatives) {
    const ShapeRow rows[] = {
        {"each alternative one child", "r = { a | b }", "r", "a? b? | a | b"},
        {"a common child stays one", "r = { a ~ b | a ~ c }", "r", "a b? c? | a b | a c"},
        {"equal alternatives", "r = { a ~ \"x\" | a ~ \"y\" }", "r", "a"},
        {"equal alternatives listed once", "r = { a | \"x\" ~ a | b }", "r", "a? b? | a | b"},
        {"an alternative without children", "r = { a | \"-\" }", "r", "a? | a | ()"},
        {"counts of alternatives widen", "r = { a | a ~ a }", "r", "a+ | a | a+"},
        {"a leading bar", "r = { | a | b }", "r", "a? b? | a | b"},
        {"a nested choice is no alternative", "r = { (a | b) ~ c }", "r", "a? b? c"},
        {"an alternative that never matches", "r = { a | s } s = _{ \"(\" ~ s ~ \")\" }", "r", "a"},
    };
    expect_shapes(std::begin(rows), std::end(rows));
}

// A silent rule's children count as its caller's, also through recursion. For `s = _{ a ~ s | b }`
// each round adds an `a` and the last one ends in a single `b`, hence `a* b`: the `b` must not
// widen to `b*` merely because it stands inside a cycle. The choice in `s` does not become a list
// of alternatives of `r` either.
TEST(PairShape, SilentRulesAreLookedThrough) {
    const ShapeRow rows[] = {
        {"one level", "r = { s ~ c } s = _{ a ~ b? }", "r", "a b? c"},
        {"two levels", "r = { s } s = _{ t ~ t } t = _{ a }", "r", "a+"},
        {"in a repetition", "r = { s* } s = _{ a ~ b }", "r", "a* b*"},
        {"a list through recursion", "r = { l } l = _{ a ~ (\",\" ~ l)? }", "r", "a+"},
        {"recursion before a last child", "r = { s } s = _{ a ~ s | b }", "r", "a* b"},
        {"recursion in a repetition", "r = { s } s = _{ (a | \"(\" ~ s ~ \")\")* }", "r", "a*"},
        {"mutual recursion", "r = { x } x = _{ a ~ y? } y = _{ b ~ x }", "r", "a+ b*"},
        {"a rule with a pair stops the look", "r = { n } n = { s } s = _{ a }", "r", "n"},
        {"the shape of the rule called", "r = { n } n = { s } s = _{ a }", "n", "a"},
        {"through PUSH", "r = { PUSH(s) ~ POP } s = _{ a }", "r", "a"},
        {"predicates make none", "r = { &a ~ !(b ~ s) ~ c } s = _{ a }", "r", "c"},
    };
    expect_shapes(std::begin(rows), std::end(rows));
}

// Under an atomic rule a call to a normal or atomic rule makes no pair, yet the analysis must
// still look inside it: `m = { c ~ d }` called from an atomic `r` leaves only the compound-atomic
// `d`. Compound-atomic callers keep the pairs of the rules they call.
TEST(PairShape, AtomicityDecidesWhichCallsMakePairs) {
    const ShapeRow rows[] = {
        {"atomic: no children", "r = @{ a ~ b }", "r", ""},
        {"compound-atomic: children kept", "r = ${ a ~ b }", "r", "a b"},
        {"non-atomic inside atomic", "r = @{ a ~ n } n = !{ a ~ b }", "r", "n"},
        {"the non-atomic rule's own children", "r = @{ a ~ n } n = !{ a ~ b }", "n", "a b"},
        {"compound-atomic inside atomic", "r = @{ m } m = ${ a }", "r", "m"},
        {"a normal rule inside atomic is looked through", "r = @{ m } m = { c ~ d } d = ${ a }",
         "r", "d"},
        {"an atomic rule inside atomic", "r = @{ m } m = @{ a }", "r", ""},
        {"an atomic rule inside compound-atomic", "r = ${ m } m = @{ a }", "r", "m"},
        {"EOI makes a pair", "r = { SOI ~ a ~ EOI }", "r", "a EOI"},
        {"but not inside atomic", "r = @{ \"a\" ~ EOI }", "r", ""},
        {"other built-ins make none", "r = { ANY ~ ASCII_DIGIT ~ NEWLINE ~ PEEK ~ DROP }", "r", ""},
        {"a rule named as a built-in wins", "r = { ASCII_DIGIT } ASCII_DIGIT = { '0'..'9' }", "r",
         "ASCII_DIGIT"},
    };
    expect_shapes(std::begin(rows), std::end(rows));
}

// The skip may match any number of times between two terms or two rounds, so a skip rule with a
// pair joins as `*`. In `a ~ COMMENT` the explicit call adds one more to that, giving `COMMENT+`.
// A single optional term has no gap and gets nothing.
TEST(PairShape, TheImplicitSkipAddsItsPairs) {
    const ShapeRow rows[] = {
        {"between sequence terms", "r = { a ~ b } WHITESPACE = { \" \" }", "r", "a WHITESPACE* b"},
        {"between rounds", "r = { a* } WHITESPACE = { \" \" }", "r", "a* WHITESPACE*"},
        {"not around a single term", "r = { a? } WHITESPACE = { \" \" }", "r", "a?"},
        {"not inside compound-atomic", "r = ${ a ~ b } WHITESPACE = { \" \" }", "r", "a b"},
        {"comments", "r = { a ~ b } COMMENT = { \"#\" } WHITESPACE = _{ \" \" }", "r",
         "a COMMENT* b"},
        {"an explicit skip rule adds to it", "r = { a ~ COMMENT } COMMENT = { \"#\" }", "r",
         "a COMMENT+"},
        {"silent skip rules add nothing", "r = { a ~ b } WHITESPACE = _{ \" \" }", "r", "a b"},
        {"the skip rule's own shape is atomic", "WHITESPACE = { a }", "WHITESPACE", ""},
        {"what a silent skip rule's compound-atomic rules make",
         "r = { a ~ b } WHITESPACE = _{ w } w = ${ \" \" }", "r", "a w* b"},
    };
    expect_shapes(std::begin(rows), std::end(rows));
}

// An index counts only the earlier pairs of the same rule, from zero: in `#x = a ~ #y = b` both
// are 0, and in `a ~ a ~ #third = a` the tag is at 2. A repetition may be tagged if it comes last,
// as `#rest = a*` at 1 after the head. Making a group optional weakens the cardinalities of its
// tags but leaves their indexes alone.
TEST(PairShape, TagsNamePositions) {
    const ShapeRow rows[] = {
        {"two of one rule", "r = { #key = a ~ \":\" ~ #value = a }", "r", "a+ #key=a@0 #value=a@1"},
        {"tags of two rules", "r = { #x = a ~ #y = b }", "r", "a #x=a@0 b #y=b@0"},
        {"a tagged repetition", "r = { #items = a* }", "r", "a* #items=a*@0"},
        {"a repetition of a tagged child", "r = { (#item = a)+ }", "r", "a+ #item=a+@0"},
        {"the rest after a head", "r = { #head = a ~ #rest = a* }", "r", "a+ #head=a@0 #rest=a*@1"},
        {"after a fixed count", "r = { a ~ a ~ #third = a }", "r", "a+ #third=a@2"},
        {"before a varying count", "r = { #first = a ~ a* }", "r", "a+ #first=a@0"},
        {"an optional tagged child", "r = { #x = a? ~ b }", "r", "a? #x=a?@0 b"},
        {"over a group of one rule", "r = { #pair = (a ~ \",\" ~ a) }", "r", "a+ #pair=a+@0"},
        {"over a silent rule", "r = { #x = s } s = _{ a? }", "r", "a? #x=a?@0"},
        {"inside a silent rule", "r = { kv } kv = _{ #k = a ~ #v = b }", "r", "a #k=a@0 b #v=b@0"},
        {"in one alternative only", "r = { #x = a | b }", "r", "a? #x=a?@0 b? | a #x=a@0 | b"},
        {"alternatives agreeing", "r = { #x = a ~ b | #x = a ~ c }", "r",
         "a #x=a@0 b? c? | a #x=a@0 b | a #x=a@0 c"},
        {"with the skip after", "r = { #y = COMMENT ~ #x = a } COMMENT = { \"#\" }", "r",
         "COMMENT+ #y=COMMENT@0 a #x=a@0"},
        {"a compound-atomic rule's", "r = ${ #x = a ~ b }", "r", "a #x=a@0 b"},
        {"an optional group keeps its places", "r = { (#x = a ~ #y = a)? }", "r",
         "a* #x=a?@0 #y=a?@1"},
        {"so does an alternative", "r = { #k = a ~ #v = a? | \"-\" }", "r",
         "a* #k=a?@0 #v=a?@1 | a+ #k=a@0 #v=a?@1 | ()"},
    };
    expect_shapes(std::begin(rows), std::end(rows));
}

// A tag is refused when no fixed index can stand for it: after `a*` the next `a` may be at 0, 1 or
// later, and in `(#t = a ~ a)*` the tagged ones are at 0, 2, 4 and so on. The untagged counts must
// survive the refusal, and so must other tags that are sound: in `#u = a{2} ~ #w = a`, `#u` goes
// and `#w` stays at 2.
TEST(PairShape, TagsThatNameNoPositionAreProblems) {
    const struct {
        const char* name;
        const char* grammar;  // with `leaves` appended
        const char* rule;
        const char* shape;
        // Compared whole and in order, message wording included, so rewording a message in the
        // analysis means changing it here too.
        std::vector<std::string> problems;
    } rows[] = {
        {"no pairs",
         "r = { #t = \"x\" ~ a }",
         "r",
         "a",
         {"#t in r: tag #t names no children: the expression it tags makes no pairs"}},
        {"no pairs inside atomic",
         "r = @{ #t = a }",
         "r",
         "",
         {"#t in r: tag #t names no children: the expression it tags makes no pairs"}},
        {"in a predicate",
         "r = { !(#t = a) ~ b }",
         "r",
         "b",
         {"#t in r: tag #t names no children: a predicate makes no pairs"}},
        {"several rules",
         "r = { #t = (a ~ b) }",
         "r",
         "a b",
         {"#t in r: tag #t names no position: the expression it tags makes pairs of several "
          "rules (a, b)"}},
        {"tagged already",
         "r = { #t = (#u = a) }",
         "r",
         "a #u=a@0",
         {"#t in r: tag #t names no position of its own: its a pairs are tagged #u already"}},
        {"another alternative untagged",
         "r = { #t = a | a ~ b }",
         "r",
         "a b? | a | a b",
         {"#t in r: tag #t names no position: other alternatives of a choice make a pairs "
          "otherwise"}},
        {"alternatives tagging differently",
         "r = { #t = a | #u = a ~ b }",
         "r",
         "a b? | a | a b",
         {"#t in r: tag #t names no position: other alternatives of a choice make a pairs "
          "otherwise",
          "#u in r: tag #u names no position: other alternatives of a choice make a pairs "
          "otherwise"}},
        {"repeated with others",
         "r = { (#t = a ~ a)* }",
         "r",
         "a*",
         {"#t in r: tag #t names no position: it is repeated together with other a pairs"}},
        {"a varying number before",
         "r = { a* ~ #t = a }",
         "r",
         "a+",
         {"#t in r: tag #t names no position: a varying number of a pairs comes before it"}},
        {"more after a varying number",
         "r = { #t = a* ~ a }",
         "r",
         "a+",
         {"#t in r: tag #t names no position: more a pairs may follow its varying number of "
          "them"}},
        {"more after a fixed number",
         "r = { #t = (a ~ a) ~ a }",
         "r",
         "a+",
         {"#t in r: tag #t names no position: more a pairs follow its 2 of them"}},
        {"a tag after a fixed number of several",
         "r = { #u = a{2} ~ #w = a }",
         "r",
         "a+ #w=a@2",
         {"#u in r: tag #u names no position: more a pairs follow its 2 of them"}},
        {"a tag twice",
         "r = { #t = a ~ #t = b }",
         "r",
         "a #t=a@0 b",
         {"#t in r: tag #t names no position: the rule already has a tag #t"}},
        {"the skip between rounds",
         "r = { (#t = COMMENT)* } COMMENT = { \"#\" }",
         "r",
         "COMMENT*",
         {"#t in r: tag #t names no position: the implicit skip places COMMENT pairs between "
          "its rounds"}},
        {"inside the skip",
         "r = { a ~ b } WHITESPACE = _{ #w = w } w = ${ \" \" }",
         "r",
         "a w* b",
         {"#w in WHITESPACE: tag #w names no position: the implicit skip makes it any number "
          "of times"}},
        {"a silent rule repeating itself",
         "r = { s } s = _{ #h = a ~ s? }",
         "r",
         "a+",
         {"#h in s: tag #h names no position: the rule s holding it reaches itself through "
          "rules without pairs, which repeats its a pairs"}},
        {"in a silent rule called twice",
         "r = { kv ~ kv } kv = _{ #k = a ~ b }",
         "r",
         "a+ b+",
         {"#k in kv: tag #k names no position: its a pairs come in more than one place of the "
          "pair"}},
        {"a problem in one caller drops the tag in all",
         "r = { kv ~ kv } q = { kv } kv = _{ #k = a ~ b }",
         "q",
         "a b",
         {"#k in kv: tag #k names no position: its a pairs come in more than one place of the "
          "pair"}},
    };
    for (const auto& row : rows) {
        const Analyzed analyzed(std::string(row.grammar) + std::string(leaves));
        const PairShape* shape = analyzed.rule(row.rule);
        ASSERT_NE(shape, nullptr) << row.name;
        EXPECT_EQ(describe(*shape), row.shape) << row.name << ": " << row.grammar;
        EXPECT_EQ(analyzed.problems(), row.problems) << row.name << ": " << row.grammar;
    }
}

// Problems carry offsets into the grammar text. Here `s` is reached four times, twice from `p` and
// twice from `q`, but its `#k` must give one entry, ahead of the two tags on plain literals in
// `r`.
TEST(PairShape, ProblemsAreAtTheirTagsInTextOrderOnce) {
    // The silent rule's tag fails in both callers and is reported once.
    const Analyzed analyzed(
        "p = { s ~ s }\nq = { s ~ a? ~ s }\ns = _{ #k = a }\nr = { #z = \"z\" ~ #y = \"y\" }\n" +
        std::string(leaves));
    // Fatal, because the loop below indexes the problems by the position of the expected tag.
    ASSERT_EQ(analyzed.shape.problems.size(), 3U);
    const std::vector<std::string_view> at{"#k", "#z", "#y"};
    for (std::size_t i = 0; i < at.size(); ++i) {
        const vorn_lower::TagProblem& problem = analyzed.shape.problems[i];
        EXPECT_EQ(analyzed.text.substr(problem.offset, at[i].size()), at[i]) << i;
    }
    // Tags and rule order: one shape per rule that makes pairs, in definition order.
    std::vector<std::string> names;
    for (const PairShape& rule : analyzed.shape.rules) {
        names.push_back(rule.rule);
    }
    // The silent `s` has no entry, and the three rules of `leaves` come last because their text is
    // appended.
    EXPECT_EQ(names, (std::vector<std::string>{"p", "q", "r", "a", "b", "c"}));
}

TEST(PairShape, ChildOffsetsAreTheirFirstUses) {
    const Analyzed analyzed("r = { s ~ #t = b ~ a }\ns = _{ a }\n" + std::string(leaves));
    const PairShape* shape = analyzed.rule("r");
    ASSERT_NE(shape, nullptr);
    // Fixes which child is at which index before the offsets are read: the total of `a`, the total
    // of `b`, then the tagged `b`.
    ASSERT_EQ(describe(*shape), "a+ b #t=b@0");
    const auto text_at = [&analyzed](std::size_t offset, std::size_t size) {
        return analyzed.text.substr(offset, size);
    };
    // `s` brings the first `a`, but `r` names one earlier in the text.
    EXPECT_EQ(analyzed.text.find("a }\n"), shape->children[0].offset);
    // Children are ordered by where their pairs come, not by offset: `a` is first with offset 19,
    // while `b` follows with offset 15. The tagged entry points at its `#`, at 10, and not at the
    // rule name after it.
    EXPECT_EQ(text_at(shape->children[1].offset, 1), "b");
    EXPECT_EQ(text_at(shape->children[2].offset, 2), "#t");
}

// Guards against work or recursion that grows out of hand with the size of a grammar: one choice
// with 3000 distinct rules, and a cycle through 201 silent rules.
TEST(PairShape, LongChainsAndDeepCyclesEnd) {
    // A choice of many rules and a long cycle of silent rules.
    std::string grammar = "r = { k0";
    for (int i = 1; i < 3000; ++i) {
        grammar += " | k" + std::to_string(i);
    }
    grammar += " }\n";
    for (int i = 0; i < 3000; ++i) {
        grammar += "k" + std::to_string(i) + " = { \"k\" }\n";
    }
    grammar += "top = { s0 }\n";
    // Each rule consumes an `a` before it calls the next, so the cycle is no left recursion, which
    // the validator rejects, and the call is optional, so a match can end at any link.
    for (int i = 0; i < 200; ++i) {
        grammar += "s" + std::to_string(i) + " = _{ a ~ s" + std::to_string(i + 1) + "? }\n";
    }
    // Closes the cycle: `s199` calls this rule, which may start again at `s0`.
    grammar += "s200 = _{ b ~ s0? }\n";
    const Analyzed analyzed(grammar + std::string(leaves));
    const PairShape* r = analyzed.rule("r");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->children.size(), 3000U);
    // No two alternatives are equal, so none may be merged away.
    EXPECT_EQ(r->alternatives.size(), 3000U);
    const PairShape* top = analyzed.rule("top");
    ASSERT_NE(top, nullptr);
    // `s0` matches at least one `a`, hence `a+`. A `b` comes only if the chain runs through to
    // `s200`, and again on each further trip round the cycle, hence `b*`.
    EXPECT_EQ(describe(*top), "a+ b*");
}

}  // namespace
