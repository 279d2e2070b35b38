// Long flat chains of `|` and `~` through every stage, under the level limit of the
// WebAssembly build's walks: the front end, the rendering of `vorn check --show-optimized`, the
// formatter, the generator in both forms and the interpreter in both forms. A chain is walked
// in loops (see Note [flat chains]), so its length costs no stack; real nesting still does, and
// is refused with the name of the rule that nests too deeply.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "base/depth_guard.hpp"
#include "base/failure.hpp"
#include "fmt/format.hpp"
#include "generator/generator.hpp"
#include "lower/forms.hpp"
#include "meta/front_end.hpp"
#include "meta/optimizer/render.hpp"
#include "vm/interpreter.hpp"

namespace {

using vorn_base::DepthGuard;

// Runs the native walks under the WebAssembly build's level limit for the test's lifetime.
class WasmLevels : public ::testing::Test {
  protected:
    WasmLevels() : previous_(DepthGuard::set_level_limit(vorn_base::wasm_max_levels)) {}
    ~WasmLevels() override { DepthGuard::set_level_limit(previous_); }

  private:
    std::size_t previous_;
};

constexpr std::size_t length = 20000;

// `count` terms made by `term(i)`, joined by `op`.
template <class Term>
std::string joined(std::size_t count, const char* op, Term term) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        out += (i == 0 ? "" : op) + term(i);
    }
    return out;
}

// No keyword is a prefix of another.
std::string keyword(std::size_t i) {
    return "k" + std::to_string(i) + "_";
}

std::string quoted_keyword(std::size_t i) {
    return '"' + keyword(i) + '"';
}

TEST_F(WasmLevels, LongFlatChainsPassEveryStage) {
    struct Row {
        const char* name;
        std::string grammar;
        std::string input;   // what the rule `top` must match whole
        std::string broken;  // what it must refuse
    };
    const std::string digits = joined(length, "", [](std::size_t i) { return keyword(i % 10); });
    const std::vector<Row> rows = {
        {"a choice of keywords",
         "top = { SOI ~ k ~ EOI }\nk = { " + joined(length, " | ", quoted_keyword) + " }",
         keyword(length - 1), keyword(length)},
        {"a choice of atomic keywords with a leading |",
         "top = @{ SOI ~ (| " + joined(length, " | ", quoted_keyword) + ") ~ EOI }",
         keyword(length / 2), "k"},
        {"a sequence of literals",
         "top = { SOI ~ " +
             joined(length, " ~ ", [](std::size_t i) { return quoted_keyword(i % 10); }) +
             " ~ EOI }",
         digits, digits.substr(1)},
        {"a choice of sequences",
         "top = { SOI ~ (" +
             joined(length, " | ",
                    [](std::size_t i) { return quoted_keyword(i) + " ~ \"!\" ~ ASCII_DIGIT"; }) +
             ") ~ EOI }",
         keyword(7) + "!3", keyword(7) + "!"},
        {"a sequence of choices",
         "top = { SOI ~ " +
             joined(length, " ~ ",
                    [](std::size_t i) { return "(\"" + std::to_string(i % 10) + "\" | \"x\")"; }) +
             " ~ EOI }",
         std::string(length, 'x'), std::string(length - 1, 'x')},
        {"a choice of character ranges and insensitive literals",
         "top = { SOI ~ (" +
             joined(
                 length, " | ",
                 [](std::size_t i) { return i % 2 == 0 ? "^" + quoted_keyword(i) : "'a'..'b'"; }) +
             ") ~ EOI }",
         "K2_", "c"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const vorn_meta::FrontEndResult checked = vorn_meta::run_front_end(row.grammar);
        ASSERT_FALSE(checked.rejection) << checked.rejection->message;
        for (const auto& rule : checked.rules) {
            EXPECT_FALSE(vorn_meta::optimizer::to_string(rule.expr).empty());
        }
        EXPECT_FALSE(vorn_fmt::format_grammar(row.grammar).empty());
        for (const vorn_lower::Forms forms : {vorn_lower::Forms::Fast, vorn_lower::Forms::Plain}) {
            vorn_generator::GenerateInput input;
            input.name = "Long";
            input.rules = checked.rules;
            input.used_builtins = checked.used_builtins;
            input.forms = forms;
            EXPECT_FALSE(vorn_generator::generate(input).source.empty());

            const vorn_vm::Interpreter vm(checked.rules, checked.used_builtins, forms);
            EXPECT_TRUE(vm.parse(*vm.find_rule("top"), row.input));
            EXPECT_FALSE(vm.parse(*vm.find_rule("top"), row.broken));
        }
    }
}

// Real nesting is refused with the rule that nests too deeply, at that rule.
TEST_F(WasmLevels, DeepNestingNamesItsRule) {
    const std::string deep = std::string(500, '(') + "\"a\"" + std::string(500, ')');
    const struct {
        const char* name;
        std::string grammar;
    } rows[] = {
        {"parentheses", "a = { \"a\" }\nnested = { " + deep + " }"},
        {"repetitions", "a = { \"a\" }\nnested = { " + std::string(500, '(') + "\"a\"" +
                            joined(500, "", [](std::size_t) { return std::string(")*"); }) + " }"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const vorn_meta::FrontEndResult checked = vorn_meta::run_front_end(row.grammar);
        ASSERT_TRUE(checked.rejection);
        EXPECT_NE(checked.rejection->message.find(
                      "rule nested is nested too deeply to process on this thread's stack"),
                  std::string::npos)
            << checked.rejection->message;
        EXPECT_NE(checked.rejection->message.find(" --> 2:1"), std::string::npos)
            << checked.rejection->message;
    }
}

}  // namespace
