/*
 * Renders the record of a failed parse as text: the farthest position, the expected and unexpected
 * tokens, then the call stacks. One function writes the whole, with a helper for each token list
 * and another for each stack line. Repeats are found by comparing the rendered text, so entries
 * that differ only in what is not printed come out once.
 */
#include "report/error_detail.hpp"

#include <cstddef>
#include <string>
#include <unordered_set>
#include <vector>

#include "vorn/error.hpp"
#include "vorn/position.hpp"

namespace vorn_report {

namespace {

// A rule tried twice at the farthest position records its terminals and its call stack twice:
// the record lists each once, where it first appears.
void append_tokens(std::string& out, const char* label,
                   const std::vector<vorn::ParsingToken>& tokens) {
    out += label;
    if (tokens.empty()) {
        out += " none";
    }
    std::unordered_set<std::string> seen;
    for (const vorn::ParsingToken& token : tokens) {
        std::string text = vorn::error::describe_token(token);
        if (seen.insert(text).second) {
            // The set already holds this token, so a size of 1 marks the first one printed, which
            // follows the label without a comma.
            out += seen.size() == 1 ? " " : ", ";
            out += text;
        }
    }
    out += '\n';
}

std::string describe_stack(const vorn::RulesCallStack<vorn_vm::Rule>& stack) {
    std::string out = "  ";
    if (stack.innermost.attempted_rule) {
        out += vorn_vm::rule_name(*stack.innermost.attempted_rule);
    } else {
        out += "a token";
    }
    if (stack.parent) {
        out += " (in ";
        out += vorn_vm::rule_name(*stack.parent);
        out += ')';
    }
    out += '\n';
    return out;
}

}  // namespace

std::string describe_attempts(const std::optional<vorn::ParseAttempts<vorn_vm::Rule>>& attempts,
                              std::string_view input) {
    if (!attempts) {
        return "no parse attempts recorded\n";
    }
    std::string out = "farthest position: ";
    // A position past the end of the input is moved to its end before line and column are worked
    // out.
    const std::size_t at =
        attempts->max_position() <= input.size() ? attempts->max_position() : input.size();
    const auto [line, column] = vorn::Position::new_internal(input, at).line_col();
    out += std::to_string(line) + ":" + std::to_string(column) + "\n";
    append_tokens(out, "expected tokens:", attempts->expected_tokens());
    append_tokens(out, "unexpected tokens:", attempts->unexpected_tokens());
    out += "call stacks:";
    if (attempts->call_stacks().empty()) {
        out += " none";
    }
    out += '\n';
    std::unordered_set<std::string> seen;
    for (const vorn::RulesCallStack<vorn_vm::Rule>& stack : attempts->call_stacks()) {
        std::string line = describe_stack(stack);
        // First appearance decides the order: stacks rendered as A, B, A print as A, B.
        if (seen.insert(line).second) {
            out += line;
        }
    }
    return out;
}

}  // namespace vorn_report
