/*
 * Checks the writer of sentences against the interpreter: what is written from a grammar's rules
 * must parse by those same rules. Each grammar first goes through check_grammar, whose rules then
 * feed the writer and, in the acceptance test, the interpreter. Further tests cover implicit
 * whitespace and comments, start names without a rule, recursion that has no end, and mutation of
 * finished sentences. The bytes come from numbered seeds, so a failure can be repeated from its
 * seed.
 */
#include "sentence.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "byte_source.hpp"
#include "meta/front_end.hpp"
#include "vm/interpreter.hpp"

namespace {

using vorn_fuzz::SeededBytes;

// Seeds tried per grammar.
constexpr std::uint64_t seeds = 40;

// The grammar must pass check_grammar, as a Failure thrown there is not caught and would end the
// test before the remaining cases.
struct Case {
    const char* name;
    const char* grammar;  // parsed from its first rule
};

// Grammars whose every sentence the writer must get right: no choice among them captures a
// prefix of a later alternative, no repetition eats what follows it.
const Case cases[] = {
    {"choice in a repetition", R"(a = { "x" ~ ("y" | "z")* ~ EOI })"},
    {"push and pop", R"(a = { SOI ~ PUSH("a" | "bb" | ASCII_DIGIT+) ~ "-" ~ POP ~ EOI })"},
    {"stack reads",
     R"(a = { SOI ~ PUSH("a" | "b") ~ PUSH("c" | "dd") ~ PEEK_ALL ~ PEEK[0..1] ~ PEEK[-1..] ~ PEEK ~ DROP ~ POP_ALL ~ EOI })"},
    {"pushes in a repetition", R"(a = { SOI ~ (PUSH('a'..'c') ~ ",")* ~ ";" ~ PEEK_ALL ~ EOI })"},
    {"recursion past the depth limit", "a = { SOI ~ e ~ EOI }\ne = { \"(\" ~ e ~ \")\" | \"x\" }"},
    {"implicit whitespace and comments",
     "a = { SOI ~ \"x\" ~ (\",\" ~ \"x\")* ~ EOI }\nWHITESPACE = _{ \" \" | \"\\t\" }\n"
     "COMMENT = _{ \"#\" ~ (!\"\\n\" ~ ANY)* ~ \"\\n\" }"},
    {"atomic rules",
     "a = { SOI ~ w ~ (\",\" ~ w)* ~ EOI }\nw = @{ ASCII_ALPHA+ ~ inner? }\n"
     "inner = { \"-\" ~ ASCII_DIGIT }\nWHITESPACE = _{ \" \" }"},
    {"non-atomic inside atomic",
     "a = @{ SOI ~ \"x\" ~ b ~ EOI }\nb = !{ \"y\" ~ \"z\"+ }\nWHITESPACE = _{ \" \" }"},
    {"silent and compound-atomic rules",
     "a = { SOI ~ s ~ c ~ EOI }\ns = _{ \"s\" ~ \"t\" }\nc = ${ \"c\" ~ d+ }\nd = { \"d\" }\n"
     "WHITESPACE = _{ \" \" }"},
    {"characters",
     R"(a = { SOI ~ 'a'..'c' ~ '\u{3b1}'..'\u{3c9}' ~ ^"ab" ~ ASCII_DIGIT ~ ASCII_HEX_DIGIT ~ XID_START ~ GREEK ~ ANY ~ NEWLINE ~ "é" ~ EOI })"},
    {"counted repetitions", R"(a = { SOI ~ "x"{2} ~ "y"{1,} ~ "z"{,2} ~ "w"{1, 3} ~ EOI })"},
    {"skip to a terminator", R"(a = @{ SOI ~ "/*" ~ (!"*/" ~ ANY)* ~ "*/" ~ EOI })"},
    {"negative predicate before ANY", R"(a = { SOI ~ "'" ~ (!("'" | "\n") ~ ANY)* ~ "'" ~ EOI })"},
    {"optional parts and predicates",
     R"(a = { SOI ~ &("x" | "z" | EOI) ~ "x"? ~ !"y" ~ ("z" ~ "w")? ~ EOI })"},
};

TEST(Sentence, SimpleGrammarsAcceptWhatIsWritten) {
    for (const Case& c : cases) {
        const vorn_meta::FrontEndResult grammar = vorn_meta::check_grammar(c.grammar);
        // Built once for each grammar and used for all its seeds.
        const vorn_vm::Interpreter vm(grammar.rules, grammar.used_builtins);
        const std::string_view start = grammar.rules.front().name;
        for (std::uint64_t seed = 0; seed < seeds; ++seed) {
            // Each sentence gets its own source, so the seed in the failure message is enough to
            // write it again.
            SeededBytes bytes(seed);
            const std::string sentence = vorn_fuzz::write_sentence(grammar.rules, start, bytes);
            // The lookup is dereferenced without a test because start is the name of the grammar's
            // own first rule.
            const vorn_vm::ParseResult result = vm.parse(*vm.find_rule(start), sentence);
            // Each start rule ends with EOI, so success means that the whole sentence was
            // consumed, not just a prefix of it.
            EXPECT_TRUE(result) << c.name << ", seed " << seed << ": \"" << sentence << "\"\n"
                                << (result ? "" : result.error().format());
        }
    }
}

TEST(Sentence, WritesImplicitWhitespaceAndCommentsSometimes) {
    // No literal of a or w contains a space or a #, so finding one in a sentence proves that it
    // came from WHITESPACE or COMMENT.
    const vorn_meta::FrontEndResult grammar = vorn_meta::check_grammar(
        "a = { \"x\" ~ (\",\" ~ \"x\")* }\nw = @{ \"x\" ~ \"y\"* }\nWHITESPACE = _{ \" \" }\n"
        "COMMENT = _{ \"#\" }");
    // Collected over all seeds, since a single sentence may well contain neither.
    bool whitespace = false;
    bool comment = false;
    for (std::uint64_t seed = 0; seed < seeds; ++seed) {
        SeededBytes bytes(seed);
        const std::string sentence = vorn_fuzz::write_sentence(grammar.rules, "a", bytes);
        whitespace = whitespace || sentence.find(' ') != std::string::npos;
        comment = comment || sentence.find('#') != std::string::npos;
        // Never inside an atomic rule.
        SeededBytes atomic_bytes(seed);
        const std::string atomic = vorn_fuzz::write_sentence(grammar.rules, "w", atomic_bytes);
        EXPECT_EQ(atomic.find_first_of(" #"), std::string::npos) << atomic;
    }
    EXPECT_TRUE(whitespace);
    EXPECT_TRUE(comment);
}

TEST(Sentence, StartsThatAreNoRulesGiveNothing) {
    const vorn_meta::FrontEndResult grammar = vorn_meta::check_grammar("a = { \"x\" ~ EOI }");
    SeededBytes bytes(1);
    // EOI is used by the grammar but is a builtin, not one of its rules, so as a start it is
    // treated like an unknown name.
    EXPECT_EQ(vorn_fuzz::write_sentence(grammar.rules, "EOI", bytes), "");
    EXPECT_EQ(vorn_fuzz::write_sentence(grammar.rules, "missing", bytes), "");
}

TEST(Sentence, RecursionWithoutAnEndStaysSmall) {
    // No finite sentence, and stack reads that double the text at every level.
    const vorn_meta::FrontEndResult grammar = vorn_meta::check_grammar(
        "a = { PUSH(\"ab\" ~ PEEK_ALL) ~ PEEK_ALL ~ PUSH(PEEK_ALL) ~ \"(\" ~ a }");
    for (std::uint64_t seed = 0; seed < 4; ++seed) {
        SeededBytes bytes(seed);
        // The text on the stack goes from T to 4T + 4 characters a level: 4, 20, 84, 340 and so
        // on. The writer must therefore limit size as well as depth; that the call returns at all
        // is part of the test.
        EXPECT_LE(vorn_fuzz::write_sentence(grammar.rules, "a", bytes).size(), 10000U);
    }
}

TEST(Sentence, MutationsNeedBytes) {
    vorn_fuzz::InputBytes none("");
    // With no bytes to decide on a change, the sentence must come back as it was.
    EXPECT_EQ(vorn_fuzz::mutate_sentence("abc", none), "abc");
    int changed = 0;
    for (std::uint64_t seed = 0; seed < 20; ++seed) {
        SeededBytes bytes(seed);
        changed += vorn_fuzz::mutate_sentence("abcdef", bytes) != "abcdef" ? 1 : 0;
        SeededBytes empty_bytes(seed);
        // An empty sentence has no position to change; the call only has to return, so its result
        // is ignored.
        static_cast<void>(vorn_fuzz::mutate_sentence("", empty_bytes));
    }
    EXPECT_GT(changed, 0);
    // Together with the line above: at least one seed changes the sentence and at least one leaves
    // it alone.
    EXPECT_LT(changed, 20);
}

}  // namespace
