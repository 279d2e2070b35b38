#include "report/error_detail.hpp"

#include <cstddef>
#include <vector>

#include "vorn/error.hpp"
#include "vorn/position.hpp"

namespace vorn_report {

namespace {

void append_tokens(std::string& out, const char* label,
                   const std::vector<vorn::ParsingToken>& tokens) {
    out += label;
    if (tokens.empty()) {
        out += " none";
    }
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        out += i == 0 ? " " : ", ";
        out += vorn::error::describe_token(tokens[i]);
    }
    out += '\n';
}

}  // namespace

std::string describe_attempts(const std::optional<vorn::ParseAttempts<vorn_vm::Rule>>& attempts,
                              std::string_view input) {
    if (!attempts) {
        return "no parse attempts recorded\n";
    }
    std::string out = "farthest position: ";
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
    for (const vorn::RulesCallStack<vorn_vm::Rule>& stack : attempts->call_stacks()) {
        out += "  ";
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
    }
    return out;
}

}  // namespace vorn_report
