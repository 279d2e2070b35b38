#ifndef VORN_META_VALIDATOR_LEFT_RECURSION_HPP
#define VORN_META_VALIDATOR_LEFT_RECURSION_HPP

#include "meta/parser/parser.hpp"
#include "meta/validator/predicates.hpp"

namespace vorn_meta::validator {

/// "rule {} is left-recursive ({path}); ..." for each rule that can reach itself without
/// consuming input, at the identifier that closes the path, in the order of `context.rules()`.
/// See Note [left recursion search].
parser::Errors left_recursion_errors(const Context& context);

}  // namespace vorn_meta::validator

#endif
