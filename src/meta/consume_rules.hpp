#ifndef VORN_META_CONSUME_RULES_HPP
#define VORN_META_CONSUME_RULES_HPP

#include <vector>

#include "meta/ast.hpp"
#include "meta/parser/parser.hpp"
#include "vorn/result.hpp"

namespace vorn_meta::parser {

/// The grammar's rules as AST, after `consume_rules_with_spans` and `validator::validate_ast`;
/// or the errors of the first stage that failed. (The front end runs the same stages with
/// the checks beside the later ones: see `check_grammar`.)
vorn::Result<std::vector<ast::Rule>, Errors> consume_rules(const Pairs& pairs);

}  // namespace vorn_meta::parser

#endif
