// What the expression trees share (variant_tree.hpp), for each tree type: copies and copy
// assignments are deep and independent, and a tree may be move-assigned one of its own
// subtrees.

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "meta/ast.hpp"
#include "meta/optimizer/optimized_expr.hpp"

namespace {

using vorn_meta::ast::Expr;
using vorn_meta::optimizer::OptimizedExpr;

// The node types and builders the tests need, per tree: a literal, a sequence, and a node with
// one child.
template <class Tree>
struct Shapes;

template <>
struct Shapes<Expr> {
    using Literal = vorn_meta::ast::Literal;
    using Sequence = vorn_meta::ast::Sequence;
    using Wrap = vorn_meta::ast::Repeat;
};

template <>
struct Shapes<OptimizedExpr> {
    using Literal = OptimizedExpr::Literal;
    using Sequence = OptimizedExpr::Sequence;
    using Wrap = OptimizedExpr::RestoreOnErr;
};

template <class Tree>
class VariantTree : public ::testing::Test {
  protected:
    using S = Shapes<Tree>;

    static Tree lit(std::string text) { return typename S::Literal{std::move(text)}; }
    static Tree seq(Tree a, Tree b) { return typename S::Sequence{std::move(a), std::move(b)}; }
    static Tree wrap(Tree e) { return typename S::Wrap{std::move(e)}; }
};

using Trees = ::testing::Types<Expr, OptimizedExpr>;
TYPED_TEST_SUITE(VariantTree, Trees, );

TYPED_TEST(VariantTree, CopiesAreDeepAndIndependent) {
    using S = Shapes<TypeParam>;
    const TypeParam original = this->seq(this->lit("a"), this->wrap(this->lit("b")));
    TypeParam copy = original;
    TypeParam assigned = this->lit("z");
    assigned = original;
    for (TypeParam* e : {&copy, &assigned}) {
        auto& wrapped = *e->template get_if<typename S::Sequence>()->right;
        auto& inner = *wrapped.template get_if<typename S::Wrap>()->expr;
        inner.template get_if<typename S::Literal>()->value = "changed";
    }
    EXPECT_EQ(original, this->seq(this->lit("a"), this->wrap(this->lit("b"))));
    EXPECT_EQ(copy, this->seq(this->lit("a"), this->wrap(this->lit("changed"))));
    EXPECT_EQ(assigned, copy);
}

TYPED_TEST(VariantTree, MoveAssigningADescendantKeepsIt) {
    using S = Shapes<TypeParam>;
    TypeParam e = this->seq(this->wrap(this->lit("a")), this->lit("b"));
    e = std::move(*e.template get_if<typename S::Sequence>()->left);
    EXPECT_EQ(e, this->wrap(this->lit("a")));
}

}  // namespace
