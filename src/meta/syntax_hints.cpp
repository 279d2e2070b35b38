#include "meta/syntax_hints.hpp"

#include <algorithm>
#include <cstddef>

namespace vorn_meta {

// Note [syntax hints]
// Most syntax errors in a new grammar come from habits of other notations, and the meta
// parser's message ("expected `~`, `|`, ...") names what it wanted, not what was meant. Where
// the text at the error shows one such habit beyond doubt, the message gets one more line
// that says what vorn writes instead:
//   - two terms side by side (`"a" "b"`, `a b`), where the parser wanted an operator;
//   - `/` for a choice, as other PEG notations write it;
//   - a name starting with `PUSH`, which the grammar reserves for `PUSH(e)`;
//   - an escape the grammar does not know (`"\q"`);
//   - a string in single quotes (`'abc'`), which are for one character;
//   - a string without its closing quote, which runs on to the next string's opening one.
// Each test looks only at the error's position and the text around it, so a hint never
// changes what is rejected, and a grammar that matches none gets the message alone.

namespace {

using parser::grammar::Rule;

bool is_name_char(char c) noexcept {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Whether a term can start with `c`: a name, a literal, a group or a prefix operator.
bool starts_term(char c) noexcept {
    return is_name_char(c) || c == '"' || c == '\'' || c == '(' || c == '&' || c == '!' ||
           c == '^' || c == '#';
}

bool expects(const vorn::error::Error<parser::grammar::Rule>& error, Rule rule) {
    const auto* mismatch = error.variant().if_rule_mismatch();
    return mismatch != nullptr &&
           std::find(mismatch->expected_rules.begin(), mismatch->expected_rules.end(), rule) !=
               mismatch->expected_rules.end();
}

// Whether the term just before `at` is a string that holds a line break: one whose closing
// quote is missing, so that it ran on to the next string's opening quote.
bool string_over_lines(std::string_view text, std::size_t at) {
    std::size_t end = at;
    while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\t')) {
        --end;
    }
    if (end < 2 || text[end - 1] != '"') {
        return false;
    }
    const std::size_t start = text.rfind('"', end - 2);
    return start != std::string_view::npos &&
           text.substr(start, end - start).find('\n') != std::string_view::npos;
}

}  // namespace

std::optional<std::string> syntax_hint(const vorn::error::Error<parser::grammar::Rule>& error,
                                       std::string_view text) {
    const std::size_t at = error.location().start;
    if (at >= text.size()) {
        return std::nullopt;
    }
    const std::string_view rest = text.substr(at);
    const char c = rest.front();
    // A rule named so, or a call of one, which stops after `PUSH` waiting for its `(`.
    const bool after_push = at >= 4 && text.substr(at - 4, 4) == "PUSH" && is_name_char(c) &&
                            (at == 4 || !is_name_char(text[at - 5]));
    if (after_push || (rest.size() > 4 && rest.substr(0, 4) == "PUSH" && is_name_char(rest[4]))) {
        return "a name cannot start with `PUSH`, which is kept for `PUSH(e)`";
    }
    if (c == '/' && (rest.size() == 1 || (rest[1] != '/' && rest[1] != '*'))) {
        return "a choice is written with `|`: `a | b`";
    }
    if (c == '\\' && at > 0) {
        const std::size_t end = std::min(rest.size(), std::size_t{2});
        return "`" + std::string(rest.substr(0, end)) +
               "` is not an escape; a literal knows `\\\"`, `\\\\`, `\\n`, `\\r`, `\\t`, `\\0`, "
               "`\\'`, `\\x41` and `\\u{1F600}`";
    }
    if (at >= 2 && text[at - 2] == '\'' && c != '\'') {
        return "a literal in single quotes is one character; write a string as `\"...\"`";
    }
    if (string_over_lines(text, at)) {
        return "the string before this runs over a line break: is its closing `\"` missing?";
    }
    if (starts_term(c) && expects(error, Rule::sequence_operator)) {
        return "terms in a sequence are joined with `~`: `a ~ b`";
    }
    return std::nullopt;
}

}  // namespace vorn_meta
