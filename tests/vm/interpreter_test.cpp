// The interpreter on its own: rule names and order, calls, limits and contract violations.
// Agreement with generated parsers is the differential test's business.

#include <gtest/gtest.h>

#include <string>

#include "meta/failure.hpp"
#include "vm/interpreter.hpp"

namespace {

using vorn_vm::Interpreter;

std::string alternate(const Interpreter& vm, std::string_view rule, std::string_view input) {
    const vorn_vm::ParseResult result = vm.parse(*vm.find_rule(rule), input);
    return result ? result->to_alternate_string() : "error: " + result.error().format();
}

TEST(Interpreter, ParsesWithTheGrammarsRules) {
    const Interpreter vm = Interpreter::from_grammar("list = { SOI ~ item ~ (\",\" ~ item)* ~ EOI }\n"
                                                     "item = @{ ASCII_DIGIT+ }\n"
                                                     "WHITESPACE = _{ \" \" }\n");
    EXPECT_EQ(alternate(vm, "list", "1, 22 ,3"),
              "[list(0, 8, [item(0, 1), item(3, 5), item(7, 8), EOI(8, 8)])]");
}

}  // namespace
