#ifndef VORN_META_VALIDATOR_EXPANSION_LIMIT_HPP
#define VORN_META_VALIDATOR_EXPANSION_LIMIT_HPP

#include <vector>

#include "meta/parser/parser.hpp"

namespace vorn_meta::validator {

/// Rules whose repetitions would expand to more than 4,194,304 expressions (each
/// repetition's operand counted twice), positioned at each such rule's largest counted
/// repetition, or at its body when it has none (see Note [expansion limit]).
parser::Errors expansion_errors(const std::vector<parser::ParserRule>& rules);

}  // namespace vorn_meta::validator

#endif
