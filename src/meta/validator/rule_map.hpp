#ifndef VORN_META_VALIDATOR_RULE_MAP_HPP
#define VORN_META_VALIDATOR_RULE_MAP_HPP

#include <functional>
#include <map>
#include <string>

#include "meta/parser/parser.hpp"

namespace vorn_meta::validator {

/// From each rule's name to its body.
using RuleMap = std::map<std::string, const parser::ParserNode*, std::less<>>;

}  // namespace vorn_meta::validator

#endif
