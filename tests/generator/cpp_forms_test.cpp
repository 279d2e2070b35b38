// The shapes of generated C++ laid out: a chain whose operands take closures.

#include <gtest/gtest.h>

#include "generator/cpp_forms.hpp"
#include "generator/layout.hpp"

namespace {

using vorn_generator::and_chain;
using vorn_generator::call_with_closure;
using vorn_generator::Doc;
using vorn_generator::render;

TEST(CppForms, ChainOperandsWithClosuresHugTheirCall) {
    // A first operand that breaks keeps the enclosing indentation; the operands after it
    // continue on its last line while they fit, then under the chain's first column.
    const Doc first = call_with_closure("state.optional", {}, "state.match_string(\"-\")");
    const Doc later = call_with_closure("state.repeat", {}, "visible::digit(state)");
    const Doc doc = Doc("return ") + and_chain({first, "visible::digit(state)", later}) + ";";
    EXPECT_EQ(render(doc, 0, 120),
              "return state.optional([](::vorn::ParserState<Rule>& state) { return "
              "state.match_string(\"-\"); }) &&\n"
              "       visible::digit(state) && state.repeat([](::vorn::ParserState<Rule>& state) { "
              "return visible::digit(state); });");
    EXPECT_EQ(render(doc, 0, 80),
              "return state.optional([](::vorn::ParserState<Rule>& state) {\n"
              "    return state.match_string(\"-\");\n"
              "}) && visible::digit(state) &&\n"
              "       state.repeat([](::vorn::ParserState<Rule>& state) {\n"
              "           return visible::digit(state);\n"
              "       });");
}

}  // namespace
