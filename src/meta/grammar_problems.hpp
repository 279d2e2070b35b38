#ifndef VORN_META_GRAMMAR_PROBLEMS_HPP
#define VORN_META_GRAMMAR_PROBLEMS_HPP

#include <optional>
#include <string>
#include <string_view>

#include "meta/parser/parser.hpp"

namespace vorn_meta {

/// What the front end finds wrong with a grammar, as values: what `check_grammar` would put
/// into its one message, for tools that show each finding at its place (an editor).
struct GrammarProblems {
    /// The errors of the first stage that failed, each at its place: the syntax error (one,
    /// its meta rules named as in messages), the rule-name errors, the error of the rule that
    /// failed to convert, or every finding of the expression checks. Empty for a sound grammar.
    parser::Errors errors;
    /// The warnings of `grammar_warnings`, once the rules have been converted.
    parser::Errors warnings;
    /// The message of a failure that has no place in the text (a grammar nested too deeply for
    /// the thread's stack, an escape that is no Unicode scalar value); then `errors` is empty.
    std::optional<std::string> failure;
};

/// Runs the front end's stages up to the expression checks over `text`, stopping at the first
/// that fails, and returns what they found instead of throwing it. Each error's message is the
/// one `check_grammar` shows (`Error::message`). Throws nothing but `std::bad_alloc`.
[[nodiscard]] GrammarProblems find_problems(std::string_view text);

}  // namespace vorn_meta

#endif
