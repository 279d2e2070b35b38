// The program of a grammar: which operations lowering picks in each form, the shared operand
// of a repetition, the routines of a whole grammar and the skip function's parts.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "lower/program.hpp"
#include "meta/front_end.hpp"

namespace {

using vorn_lower::Forms;
using vorn_lower::no_node;
using vorn_lower::Op;
using vorn_lower::Program;

// The whole program of `grammar`.
struct Lowered {
    // Members are initialized in the order they are declared, whatever this list says. `checked`
    // stands before `program` below and has to stay there, because `lower` reads its rules and
    // used built-ins.
    Lowered(const std::string& grammar, Forms forms)
        : checked(vorn_meta::check_grammar(grammar)),
          program(vorn_lower::lower(checked.rules, checked.used_builtins, forms)) {}

    const vorn_lower::Node& node(std::uint32_t index) const { return program.nodes[index]; }

    // The body of rule `rule`: below its wrappers and any chain of one.
    const vorn_lower::Node& body(const std::string& rule) const {
        // Finds the routine by name, then walks down from its root until the node is neither a
        // wrapper nor a `Choice` of one. A `Sequence` of one is not looked through: the test of
        // the repetition takes child 0 of exactly such a node.
        for (const vorn_lower::Routine& routine : program.routines) {
            if (routine.name == rule) {
                const vorn_lower::Node* at = &node(routine.root);
                for (;;) {
                    if (at->op() == Op::Rule || at->op() == Op::Atomic ||
                        at->op() == Op::BareAtomic) {
                        at = &node(at->child());
                    } else if (at->op() == Op::Choice && at->chain_size() == 1) {
                        at = &node(program.children_of(*at)[0]);
                    } else {
                        return *at;
                    }
                }
            }
        }
        // `ADD_FAILURE` marks the test as failed without leaving it, and a reference has to be
        // returned all the same, so a wrong name goes on with node 0.
        ADD_FAILURE() << "no routine " << rule;
        return node(0);
    }

    vorn_meta::FrontEndResult checked;
    Program program;
};

// Each grammar is lowered in both forms, and the loop compares just the operation at the top of
// the body of `r`. For the last two rows the telling node lies one level lower, so the blocks
// after the loop look there.
TEST(Program, PicksTheOperationsOfEachForm) {
    const struct {
        const char* label;
        const char* grammar;
        Op fast;
        Op plain;
    } rows[] = {
        {"a set of characters", "r = { \"a\" | 'b'..'c' }", Op::MatchSet, Op::Choice},
        {"a choice of literals", "r = { \"if\" | \"in\" | \"else\" }", Op::MatchLiterals,
         Op::Choice},
        {"two literals are no set of literals", "r = { \"if\" | \"in\" }", Op::Choice, Op::Choice},
        {"a loop over bytes", "r = @{ ('a'..'z')* }", Op::RepeatSet, Op::Repeat},
        {"a search for strings", "r = @{ (!(\"ab\" | \"cd\") ~ ANY)+ }", Op::BareSequence,
         Op::Sequence},
        {"a guarded operand", "r = { (\"ab\" ~ \"c\")? }", Op::Optional, Op::Optional},
    };
    for (const auto& row : rows) {
        // The temporary `Lowered` lives to the end of the comparison, long enough to read the
        // operation. The reference that `body` returns would dangle if it were kept for later.
        EXPECT_EQ(Lowered(row.grammar, Forms::Fast).body("r").op(), row.fast) << row.label;
        EXPECT_EQ(Lowered(row.grammar, Forms::Plain).body("r").op(), row.plain) << row.label;
    }
    const Lowered search("r = @{ (!(\"ab\" | \"cd\") ~ ANY)+ }", Forms::Fast);
    // The search is child 1 of the `BareSequence`. Its operation is asserted before
    // `strings_index` is used to look up a list; the strings themselves are kept in the program,
    // here in the grammar's order.
    const vorn_lower::Node& first = search.node(search.program.children_of(search.body("r"))[1]);
    ASSERT_EQ(first.op(), Op::RepeatUntil);
    EXPECT_EQ(search.program.string_lists[first.strings_index()],
              (std::vector<std::string>{"ab", "cd"}));
    const Lowered guarded("r = { (\"ab\" ~ \"c\")? }", Forms::Fast);
    EXPECT_EQ(guarded.node(guarded.body("r").child()).op(), Op::Guard);
}

TEST(Program, ARepetitionSharesItsOperandBetweenItsTries) {
    // sequence(optional(e && repeat(sequence(skip && e))))
    const Lowered lowered("r = { (\"a\" ~ \"b\")* }\nWHITESPACE = _{ \" \" }", Forms::Plain);
    const Program& program = lowered.program;
    const vorn_lower::Node& optional = lowered.node(program.children_of(lowered.body("r"))[0]);
    const vorn_lower::Node& both = lowered.node(optional.child());
    ASSERT_EQ(both.op(), Op::And);
    // An index, not a node: the last check compares it with the operand of the further tries, and
    // equal indices mean one shared node. Comparing operations would also accept two equal copies.
    const std::uint32_t operand = program.children_of(both)[0];
    // Child 1 of the `And` is the repetition, and its child is the chain that each further try
    // runs: first the skip, then the operand. The first try has no skip before it.
    const vorn_lower::Node& further =
        lowered.node(lowered.node(program.children_of(both)[1]).child());
    ASSERT_EQ(further.chain_size(), 2U);
    EXPECT_EQ(lowered.node(program.children_of(further)[0]).op(), Op::Skip);
    EXPECT_EQ(program.children_of(further)[1], operand);
}

TEST(Program, HoldsTheRulesThenTheBuiltInsCalled) {
    const Lowered lowered("a = { b ~ EOI }\nb = _{ ASCII_DIGIT | c }\nc = { \"c\" }", Forms::Fast);
    std::vector<std::string> names;
    for (const vorn_lower::Routine& routine : lowered.program.routines) {
        names.push_back(routine.name);
    }
    // Three rules plus `EOI` and `ASCII_DIGIT`. The count is fatal because the next check takes
    // the first three names by iterator. The rules must keep the grammar's order, while the two
    // built-ins are searched for and may come in either order.
    ASSERT_EQ(names.size(), 5U);
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 3),
              (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_NE(std::find(names.begin(), names.end(), "EOI"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "ASCII_DIGIT"), names.end());
    // A silent rule has no wrapper: its routine is its body.
    EXPECT_EQ(lowered.node(lowered.program.routines[1].root).op(), Op::Choice);
}

TEST(Program, LowersTheSkipFunctionsParts) {
    using vorn_lower::SkipShape;
    const struct {
        const char* label;
        const char* grammar;
        Forms forms;
        SkipShape shape;
        Op fast;        // `Call` for no fast path
        Op whitespace;  // a `SkipComments`' whitespace fast form, `Call` for none
    } rows[] = {
        {"no skip rules", "r = { \"a\" }", Forms::Fast, SkipShape::None, Op::Call, Op::Call},
        {"a whitespace set", "r = { \"a\" }\nWHITESPACE = _{ \" \" | \"\\t\" }", Forms::Fast,
         SkipShape::WhitespaceOnly, Op::SkipSet, Op::Call},
        {"whitespace literals", "r = { \"a\" }\nWHITESPACE = _{ \"\\r\\n\" | \" \" }", Forms::Fast,
         SkipShape::WhitespaceOnly, Op::SkipLiterals, Op::Call},
        {"whitespace and comments",
         "r = { \"a\" }\nWHITESPACE = _{ \" \" }\nCOMMENT = _{ \"#\" ~ (!\"\\n\" ~ ANY)* }",
         Forms::Fast, SkipShape::Both, Op::SkipComments, Op::SkipSet},
        {"whitespace literals and comments",
         "r = { \"a\" }\nWHITESPACE = _{ \"\\r\\n\" | \" \" }\nCOMMENT = _{ \"#\" }", Forms::Fast,
         SkipShape::Both, Op::SkipComments, Op::SkipLiterals},
        {"comments alone", "r = { \"a\" }\nCOMMENT = _{ \"#\" ~ (!\"\\n\" ~ ANY)* }", Forms::Fast,
         SkipShape::CommentOnly, Op::SkipComments, Op::Call},
        {"a comment that may be empty",
         "r = { \"a\" }\nWHITESPACE = _{ \" \" }\nCOMMENT = _{ PEEK }", Forms::Fast,
         SkipShape::Both, Op::SkipQuiet, Op::Call},
        {"a skip rule of its own", "r = { \"a\" }\nWHITESPACE = { \" \" }", Forms::Fast,
         SkipShape::WhitespaceOnly, Op::SkipQuiet, Op::Call},
        {"the plain forms", "r = { \"a\" }\nWHITESPACE = _{ \" \" | \"\\t\" }", Forms::Plain,
         SkipShape::WhitespaceOnly, Op::Call, Op::Call},
    };
    for (const auto& row : rows) {
        const Lowered lowered(row.grammar, row.forms);
        // The program has this node even without skip rules, as the first row shows: its shape is
        // then `None` and it has no child.
        const vorn_lower::Node& function = lowered.node(lowered.program.skip);
        ASSERT_EQ(function.op(), Op::SkipFunction) << row.label;
        EXPECT_EQ(function.skip_shape(), row.shape) << row.label;
        const vorn_lower::Node* fast =
            function.child() == no_node ? nullptr : &lowered.node(function.child());
        EXPECT_EQ(fast == nullptr ? Op::Call : fast->op(), row.fast) << row.label;
        // Only a `SkipComments` is asked for a second level. With comments alone it has no child,
        // so that row expects `Call` here although it has a fast path.
        const bool has_whitespace =
            fast != nullptr && fast->op() == Op::SkipComments && fast->child() != no_node;
        EXPECT_EQ(has_whitespace ? lowered.node(fast->child()).op() : Op::Call, row.whitespace)
            << row.label;
    }
}

}  // namespace
