#ifndef VORN_META_VALIDATOR_PREDICATE_CHECKS_HPP
#define VORN_META_VALIDATOR_PREDICATE_CHECKS_HPP

#include <vector>

#include "meta/parser/parser.hpp"
#include "meta/validator/predicates.hpp"

/// The checks that ask whether an expression cannot fail or can succeed without consuming
/// input, each reading the tables of one shared `Context`, so that they may run side by side.
namespace vorn_meta::validator {

/// Unbounded repetitions of expressions that cannot fail or make no progress, in pre-order.
parser::Errors repetition_errors(const std::vector<parser::ParserRule>& rules,
                                 const Context& context);
/// Alternatives that cannot fail, so the later ones can never be reached, in pre-order.
parser::Errors choice_errors(const std::vector<parser::ParserRule>& rules, const Context& context);
/// `WHITESPACE` and `COMMENT` rules that cannot fail or make no progress.
parser::Errors whitespace_comment_errors(const std::vector<parser::ParserRule>& rules,
                                         const Context& context);

}  // namespace vorn_meta::validator

#endif
