// The C++ identifiers of rule names: what gets `_`, how reserved names are respelled, and the
// failure when two rules meet.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/failure.hpp"
#include "emit_test_support.hpp"
#include "generator/identifiers.hpp"

namespace {

using vorn_generator::check_cpp_identifiers;
using vorn_generator::cpp_identifier;

TEST(CppIdentifier, RespellsNamesThatCannotStand) {
    const struct {
        const char* name;
        const char* id;
    } rows[] = {
        // Ordinary names, whatever their case, stay as written.
        {"value", "value"},
        {"WHITESPACE", "WHITESPACE"},
        {"_push", "_push"},
        {"Char", "Char"},
        {"char_", "char_"},
        {"state", "state"},
        {"skip", "skip"},
        {"rule", "rule"},
        {"type", "type"},
        {"final", "final"},
        {"module", "module"},
        // Keywords, C++20 ones included.
        {"char", "char_"},
        {"class", "class_"},
        {"return", "return_"},
        {"co_await", "co_await_"},
        {"char8_t", "char8_t_"},
        {"requires", "requires_"},
        {"constinit", "constinit_"},
        // Alternative tokens.
        {"and", "and_"},
        {"not", "not_"},
        {"xor_eq", "xor_eq_"},
        // Names of the emitted code's own scopes.
        {"Rule", "Rule_"},
        {"rules", "rules_"},
        {"hidden", "hidden_"},
        {"visible", "visible_"},
        // Macros.
        {"NULL", "NULL_"},
        {"EOF", "EOF_"},
        {"errno", "errno_"},
        {"assert", "assert_"},
        {"stdin", "stdin_"},
        {"stdout", "stdout_"},
        {"stderr", "stderr_"},
        {"unix", "unix_"},
        {"linux", "linux_"},
        // Macros of the headers the emitted code includes, predefined and built-in ones.
        {"SIZE_MAX", "SIZE_MAX_"},
        {"INT8_MAX", "INT8_MAX_"},
        {"CHAR_BIT", "CHAR_BIT_"},
        {"NDEBUG", "NDEBUG_"},
        {"size_max", "size_max"},
        // Unreserved keywords of the compilers' GNU modes.
        {"asm", "asm_"},
        {"typeof", "typeof_"},
        // Reserved names, keywords, built-ins and macros alike, get an `x` after each
        // underscore that begins a reserved spelling.
        {"__int128", "_x_int128"},
        {"__real__", "_x_real_x_"},
        {"__attribute__", "_x_attribute_x_"},
        {"__builtin_expect", "_x_builtin_expect"},
        {"_Bool", "_xBool"},
        {"_Complex_", "_xComplex_"},
        {"__cplusplus", "_x_cplusplus"},
        {"__LINE__", "_x_LINE_x_"},
        {"_SIZE_T", "_xSIZE_T"},
        {"_SIZE_T_", "_xSIZE_T_"},
        {"a__b", "a_x_b"},
        {"a___", "a_x_x_"},
        {"__", "_x_"},
        {"_A__B", "_xA_x_B"},
        {"VORN__X", "VORN_x_X_"},
        // Unreserved names with underscores stay as written.
        {"_", "_"},
        {"_a", "_a"},
        {"_1", "_1"},
        {"a_B_", "a_B_"},
        {"_x_int128", "_x_int128"},
        // The runtime's macro prefix.
        {"VORN_LIKELY", "VORN_LIKELY_"},
        {"VORN_anything", "VORN_anything_"},
        {"Vorn_x", "Vorn_x"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(cpp_identifier(row.name), row.id) << row.name;
    }
}

TEST(CheckCppIdentifiers, AcceptsDistinctIdentifiers) {
    EXPECT_NO_THROW(check_cpp_identifiers(std::vector<std::string>{"a", "char", "Char", "b"}));
    EXPECT_NO_THROW(check_cpp_identifiers(std::vector<std::string>{}));
    // The same name twice is the validator's to report.
    EXPECT_NO_THROW(check_cpp_identifiers(std::vector<std::string>{"a", "a"}));
}

// The message of the failure that `names` raise, or "" when they raise none.
std::string failure_of(const std::vector<std::string>& names) {
    try {
        check_cpp_identifiers(names);
    } catch (const vorn_base::Failure& failure) {
        return failure.what();
    }
    return "";
}

TEST(CheckCppIdentifiers, NamesBothRulesInDefinitionOrder) {
    EXPECT_EQ(failure_of({"char", "x", "char_"}),
              "rule char and rule char_ both map to the C++ name char_");
    EXPECT_EQ(failure_of({"char_", "char"}),
              "rule char_ and rule char both map to the C++ name char_");
    // The first collision in list order is the one reported.
    EXPECT_EQ(failure_of({"Rule_", "not", "not_", "Rule"}),
              "rule not and rule not_ both map to the C++ name not_");
    EXPECT_EQ(failure_of({"SIZE_MAX", "SIZE_MAX_"}),
              "rule SIZE_MAX and rule SIZE_MAX_ both map to the C++ name SIZE_MAX_");
    EXPECT_EQ(failure_of({"__a", "_x_a"}), "rule __a and rule _x_a both map to the C++ name _x_a");
}

TEST(CheckCppIdentifiers, ChecksTheNamesOfRules) {
    using namespace emit_test;
    const std::vector<OptimizedRule> rules = {
        rule("hidden_", RuleType::Normal, lit("a")),
        rule("hidden", RuleType::Silent, lit("b")),
    };
    try {
        check_cpp_identifiers(rules);
        ADD_FAILURE() << "no failure";
    } catch (const vorn_base::Failure& failure) {
        EXPECT_STREQ(failure.what(),
                     "rule hidden_ and rule hidden both map to the C++ name hidden_");
    }
}

}  // namespace
