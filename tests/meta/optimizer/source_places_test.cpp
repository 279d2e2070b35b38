// Source places through the optimizer: for a grammar per pass, every node of the optimized
// rule that has a place, printed as the node and the grammar text at its place. A rewritten
// part must stand at the place of what the user wrote, and a part the optimizer made at none.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "meta/front_end.hpp"
#include "meta/optimizer/render.hpp"
#include "meta/optimizer/tree_ops.hpp"

namespace {

namespace optimizer = vorn_meta::optimizer;
using optimizer::OptimizedExpr;

// The first rule's placed nodes in pre-order (the insides of restores included), each as
// `node <- text`; the rule's own place first, as `rule <- text`. The rules `b`, `c` and `x`
// are defined after the rule.
std::vector<std::string> placed_nodes(const std::string& rule_text) {
    const std::string grammar = rule_text + "\nb = { \"b\" }\nc = { \"c\" }\nx = { \"x\" }\n";
    const vorn_meta::FrontEndResult checked = vorn_meta::check_grammar(grammar);
    const optimizer::OptimizedRule& rule = checked.rules.front();
    const auto text = [&grammar](vorn_meta::SourcePlace place) {
        return grammar.substr(place.start, place.end - place.start);
    };
    std::vector<std::string> out{"rule <- " + text(rule.place)};
    std::vector<const OptimizedExpr*> pending{&rule.expr};
    while (!pending.empty()) {
        const OptimizedExpr& node = *pending.back();
        pending.pop_back();
        if (node.place().has_value()) {
            out.push_back(optimizer::to_string(node) + " <- " + text(node.place()));
        }
        const optimizer::tree::Children<const OptimizedExpr> children =
            optimizer::tree::children_of(node);
        for (std::size_t i = children.size; i-- > 0;) {
            pending.push_back(children.items[i]);
        }
    }
    return out;
}

TEST(SourcePlaces, EachPassKeepsThePlacesOfWhatWasWritten) {
    const struct {
        const char* pass;
        const char* grammar;
        std::vector<std::string> expected;
    } rows[] = {
        {"conversion: every part at its own text",
         R"(r = { "a" ~ b? })",
         {"rule <- r", R"("a" ~ b? <- "a" ~ b?)", R"("a" <- "a")", "b? <- b?", "b <- b"}},
        {"rotate: the chain's inner links have none",
         R"(r = { "a" | "b" | "c" })",
         {"rule <- r", R"("a" | "b" | "c" <- "a" | "b" | "c")", R"("a" <- "a")", R"("b" <- "b")",
          R"("c" <- "c")"}},
        {"skip: the skip at the repetition's place",
         R"(r = @{ (!"*/" ~ ANY)* })",
         {"rule <- r", R"(SKIP_UNTIL("*/") <- (!"*/" ~ ANY)*)"}},
        {"unroll: a repetition that needs a match on the whole written-out form",
         R"(r = { x+ })",
         {"rule <- r", "x ~ x* <- x+", "x <- x", "x <- x"}},
        {"unroll: a repetition that needs none on the first optional",
         R"(r = { x{,2} })",
         {"rule <- r", "x? <- x{,2}", "x <- x", "x <- x"}},
        {"unroll: at least one, as a sequence",
         R"(r = { x{1,2} })",
         {"rule <- r", "x ~ x? <- x{1,2}", "x <- x", "x <- x"}},
        {"concatenate: joined literals at the sequence's place",
         R"(r = @{ "a" ~ "b" | "c" })",
         {"rule <- r", R"("ab" | "c" <- "a" ~ "b" | "c")", R"("ab" <- "a" ~ "b")",
          R"("c" <- "c")"}},
        {"factor: what is left of each alternative at the alternative's place",
         R"(r = { "a" ~ b | "a" ~ c })",
         {"rule <- r", R"("a" ~ (b | c) <- "a" ~ b | "a" ~ c)", R"("a" <- "a")", R"(b <- "a" ~ b)",
          R"(c <- "a" ~ c)"}},
        {"factor, atomic: the optional's operand at the longer alternative's place",
         R"(r = @{ "a" ~ b | "a" })",
         {"rule <- r", R"("a" ~ b? <- "a" ~ b | "a")", R"("a" <- "a")", R"(b <- "a" ~ b)"}},
        {"list: the new repetition at the user's",
         R"(r = { (x ~ ",")* ~ x })",
         {"rule <- r", R"(x ~ ("," ~ x)* <- (x ~ ",")* ~ x)", "x <- x",
          R"(("," ~ x)* <- (x ~ ",")*)", R"("," <- ",")", "x <- x"}},
        // (The meta parser's span of a `PUSH` ends before its closing parenthesis.)
        {"restore: the wrapper has none, its operand its own",
         R"(r = { PUSH("a") | "b" })",
         {"rule <- r", R"(RESTORE_ON_ERR(PUSH("a")) | "b" <- PUSH("a") | "b")",
          R"(PUSH("a") <- PUSH("a")", R"("a" <- "a")", R"("b" <- "b")"}},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(placed_nodes(row.grammar), row.expected) << row.pass;
    }
}

TEST(SourcePlaces, CopiesKeepThemAndEqualityIgnoresThem) {
    OptimizedExpr placed(OptimizedExpr::Optional{OptimizedExpr(OptimizedExpr::Literal{"a"})});
    placed.set_place(vorn_meta::SourcePlace::of(3, 7));
    std::get<OptimizedExpr::Optional>(placed.value())
        .expr->set_place(vorn_meta::SourcePlace::of(3, 6));
    const OptimizedExpr copy = optimizer::tree::clone(placed);
    EXPECT_EQ(copy.place(), vorn_meta::SourcePlace::of(3, 7));
    EXPECT_EQ(copy.get_if<OptimizedExpr::Optional>()->expr->place(),
              vorn_meta::SourcePlace::of(3, 6));
    const OptimizedExpr unplaced(
        OptimizedExpr::Optional{OptimizedExpr(OptimizedExpr::Literal{"a"})});
    EXPECT_EQ(placed, unplaced);
}

}  // namespace
