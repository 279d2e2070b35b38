// The grammar AST: traversal orders of the two rewrites, structural equality and the
// destruction of very deep trees (copies and assignments: variant_tree_test.cpp).

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "meta/ast.hpp"

namespace {

namespace ast = vorn_meta::ast;
using ast::Expr;

// These helpers take children by value and move them into the new node, so nested calls build a
// tree without copying subtrees. The returned struct converts to Expr implicitly.
Expr lit(std::string text) {
    return ast::Literal{std::move(text)};
}
Expr seq(Expr a, Expr b) {
    return ast::Sequence{std::move(a), std::move(b)};
}
// The counts follow the child in brace initialization, so un<ast::RepeatMinMax>(e, 1u, 2u) fills
// the fields after the child with 1 and 2. Braces reject narrowing of a function argument, which
// is why callers pass unsigned literals.
template <class T, class... Counts>
Expr un(Expr e, Counts... counts) {
    return T{std::move(e), counts...};
}
Expr repeat(Expr e) {
    return un<ast::Repeat>(std::move(e));
}

// A tree holding every variant once, and the variant indices of its nodes in pre-order and
// in post-order.
Expr every_variant() {
    Expr e = seq(seq(seq(lit("a"), ast::InsensitiveLiteral{"b"}),
                     seq(ast::CharRange{"c", "d"}, ast::Identifier{"e"})),
                 seq(ast::PeekSlice{0, std::nullopt}, ast::SkipUntil{{"f", "g"}}));
    // From here on each line wraps the whole tree built so far, so the wrapper added last ends up
    // nearest the root.
    e = un<ast::RepeatMinMax>(std::move(e), 1u, 2u);
    e = un<ast::RepeatMax>(std::move(e), 3u);
    e = un<ast::RepeatMin>(std::move(e), 4u);
    e = un<ast::RepeatExact>(std::move(e), 5u);
    e = un<ast::RepeatOnce>(std::move(e));
    e = un<ast::Repeat>(std::move(e));
    e = un<ast::Optional>(std::move(e));
    e = un<ast::NegativePredicate>(std::move(e));
    e = un<ast::PositivePredicate>(std::move(e));
    return ast::Choice{std::move(e), un<ast::Push>(lit("h"))};
}
// These numbers follow the order of the variant's alternatives, so reordering those changes both
// lists. Here 8 is the root Choice, 5, 6 and 9 to 15 are the wrappers from the outside in, each 7
// is a Sequence, and the closing 17, 0 is the Push with its literal.
const std::vector<std::size_t> pre_order = {8, 5, 6, 9, 10, 11, 12, 13, 14, 15, 7, 7,
                                            7, 0, 1, 7, 2,  3,  7,  4,  16, 17, 0};
// The same 23 nodes with children before parents and left before right: 0, 1, 7 is the innermost
// Sequence after its two leaves, and the root 8 comes last.
const std::vector<std::size_t> post_order = {0,  1,  7,  2,  3,  7, 7, 4, 16, 7,  7, 15,
                                             14, 13, 12, 11, 10, 9, 6, 5, 0,  17, 8};

TEST(Expr, MapTopDownVisitsEachNodeBeforeItsChildren) {
    std::vector<std::size_t> visited;
    // The callback returns its node unchanged, so the result also shows that the traversal puts
    // every child back in its place.
    const Expr result = every_variant().map_top_down([&visited](Expr e) {
        visited.push_back(e.index());
        return e;
    });
    EXPECT_EQ(visited, pre_order);
    EXPECT_EQ(result, every_variant());
}

TEST(Expr, MapBottomUpVisitsEachNodeAfterItsChildren) {
    std::vector<std::size_t> visited;
    const Expr result = every_variant().map_bottom_up([&visited](Expr e) {
        visited.push_back(e.index());
        return e;
    });
    EXPECT_EQ(visited, post_order);
    EXPECT_EQ(result, every_variant());
}

// The replacement is itself a leaf, so a traversal that handed its own result back to f would show
// up as a second call.
TEST(Expr, TraversalsCallFOnceOnALeaf) {
    const Expr leaves[] = {lit("a"),
                           ast::InsensitiveLiteral{"a"},
                           ast::CharRange{"a", "z"},
                           ast::Identifier{"a"},
                           ast::PeekSlice{1, -1},
                           ast::SkipUntil{{"a", "b"}}};
    for (const Expr& leaf : leaves) {
        for (const bool top_down : {true, false}) {
            int calls = 0;
            auto f = [&](Expr e) {
                ++calls;
                EXPECT_EQ(e, leaf);
                return lit("mapped");
            };
            // Each traversal works on a copy, because leaf is still needed for the comparison
            // inside f and for the other direction.
            const Expr result = top_down ? Expr(leaf).map_top_down(f) : Expr(leaf).map_bottom_up(f);
            EXPECT_EQ(calls, 1) << "variant " << leaf.index() << ", top_down " << top_down;
            EXPECT_EQ(result, lit("mapped"));
        }
    }
}

// The literals are rewritten first, so the third node handed to f is the sequence of "a!" and
// "b!", not the original one of "a" and "b".
TEST(Expr, MapBottomUpHandsFTheRebuiltNode) {
    std::vector<Expr> seen;
    const Expr result = seq(lit("a"), lit("b")).map_bottom_up([&seen](Expr e) {
        // The node is recorded before it is rewritten, so seen holds what f received and not what
        // it returned.
        seen.push_back(e);
        if (const auto* literal = e.get_if<ast::Literal>()) {
            return lit(literal->value + "!");
        }
        return e;
    });
    EXPECT_EQ(seen, (std::vector<Expr>{lit("a"), lit("b"), seq(lit("a!"), lit("b!"))}));
    EXPECT_EQ(result, seq(lit("a!"), lit("b!")));
}

// `Repeat(x)` to `Sequence(x, Repeat(x))`: the new `Repeat` is below the node `f` returned,
// so a top-down traversal hands it to `f` again (bounded here to two rewrites), while the
// returned `Sequence` itself is never handed to `f`.
TEST(Expr, MapTopDownVisitsTheChildrenOfTheReturnedNode) {
    int rewrites = 0;
    std::vector<std::size_t> visited;
    const Expr result = repeat(lit("x")).map_top_down([&](Expr e) {
        visited.push_back(e.index());
        if (const auto* r = e.get_if<ast::Repeat>(); r && rewrites < 2) {
            ++rewrites;
            // Both arguments are copies because r points into e. Moving e here could empty the
            // child before the other argument has copied it.
            return seq(*r->expr, e);
        }
        return e;
    });
    // Each of the first two Repeats (10) turns into a sequence whose children come next: the
    // literal (0) and the new Repeat (10). The third Repeat comes back unchanged, and its literal
    // is the last 0.
    EXPECT_EQ(visited, (std::vector<std::size_t>{10, 0, 10, 0, 10, 0}));
    EXPECT_EQ(result, seq(lit("x"), seq(lit("x"), repeat(lit("x")))));
}

// This rewrite needs no bound, unlike the top-down one: f runs after the children are done, so the
// Repeat inside the sequence it returns is not visited again. Two Repeats in the input therefore
// mean two calls.
TEST(Expr, MapBottomUpRewritesEachRepeatOfTheInputOnce) {
    int calls_on_repeat = 0;
    const Expr result = seq(repeat(lit("a")), repeat(lit("b"))).map_bottom_up([&](Expr e) {
        if (const auto* r = e.get_if<ast::Repeat>()) {
            ++calls_on_repeat;
            return seq(*r->expr, e);
        }
        return e;
    });
    EXPECT_EQ(calls_on_repeat, 2);
    EXPECT_EQ(result, seq(seq(lit("a"), repeat(lit("a"))), seq(lit("b"), repeat(lit("b")))));
}

// Equality covers the variant as well as the payload, tells an absent peek end from 0, and
// respects the order of skip strings and of counts, so 1, 2 differs from 2, 1.
TEST(Expr, EqualityIsStructural) {
    const struct {
        const char* name;
        Expr a;
        Expr b;
        bool equal;
    } rows[] = {
        {"same tree", seq(lit("a"), repeat(lit("b"))), seq(lit("a"), repeat(lit("b"))), true},
        {"different child", seq(lit("a"), lit("b")), seq(lit("a"), lit("c")), false},
        {"same payload, other variant", lit("a"), ast::InsensitiveLiteral{"a"}, false},
        {"peek end absent in both", ast::PeekSlice{1, std::nullopt},
         ast::PeekSlice{1, std::nullopt}, true},
        {"peek end absent or 0", ast::PeekSlice{1, std::nullopt}, ast::PeekSlice{1, 0}, false},
        {"peek end absent or present, deep in a tree",
         seq(lit("a"), ast::PeekSlice{0, std::nullopt}), seq(lit("a"), ast::PeekSlice{0, -1}),
         false},
        {"peek ends differ", ast::PeekSlice{0, 1}, ast::PeekSlice{0, 2}, false},
        {"skip strings in another order", ast::SkipUntil{{"a", "b"}}, ast::SkipUntil{{"b", "a"}},
         false},
        {"counts differ", un<ast::RepeatMinMax>(lit("a"), 1u, 2u),
         un<ast::RepeatMinMax>(lit("a"), 2u, 1u), false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.a == row.b, row.equal) << row.name;
        // Checked apart from == so that the two operators cannot disagree.
        EXPECT_EQ(row.a != row.b, !row.equal) << row.name;
    }
}

// A destructor that called itself once per level would need a million nested calls here and run
// out of stack.
TEST(Expr, DestroysAMillionDeepChain) {
    Expr chain = lit("x");
    for (int i = 0; i < 1000000; ++i) {
        // Moving keeps each step cheap; a copy would duplicate the whole chain built so far on
        // every round.
        chain = un<ast::Optional>(std::move(chain));
    }
    EXPECT_TRUE(chain.is<ast::Optional>());
    chain = lit("gone");  // destroys the chain
    EXPECT_EQ(chain, lit("gone"));
}

// Every kind of rule reads back from its modifier, and its opening is that modifier and a
// brace; a character that is no modifier chooses a normal rule.
TEST(RuleTypeNames, ModifierAndOpeningAgreeWithTheKind) {
    for (const ast::RuleType type :
         {ast::RuleType::Normal, ast::RuleType::Silent, ast::RuleType::Atomic,
          ast::RuleType::CompoundAtomic, ast::RuleType::NonAtomic}) {
        const ast::RuleTypeNames& names = ast::rule_type_names(type);
        // The braces matter: they build a string of two characters, while parentheses would take
        // the modifier as a repeat count for the brace. Normal has '\0' as its modifier and so
        // opens with the brace alone.
        const std::string opening = names.modifier == '\0' ? "{" : std::string{names.modifier, '{'};
        EXPECT_EQ(names.opening, opening) << names.name;
        // Normal has no modifier character to read back, so the check after the loop covers it
        // with the brace.
        if (type != ast::RuleType::Normal) {
            EXPECT_EQ(ast::rule_type_of_modifier(names.modifier), type) << names.name;
        }
    }
    EXPECT_EQ(ast::rule_type_of_modifier('{'), ast::RuleType::Normal);
}

}  // namespace
