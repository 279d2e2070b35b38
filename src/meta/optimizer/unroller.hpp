#ifndef VORN_META_OPTIMIZER_UNROLLER_HPP
#define VORN_META_OPTIMIZER_UNROLLER_HPP

#include "meta/ast.hpp"

namespace vorn_meta::optimizer {

/// The rule with every counted repetition written out as sequences (nested to the right) of
/// copies, optionals and repetitions, innermost first:
///   - `e+` is `e ~ e*`;
///   - `e{n}` is n copies of `e`;
///   - `e{n,}` is n copies of `e` followed by `e*` (`e*` alone for n = 0);
///   - `e{,n}` is n copies of `e?`;
///   - `e{n,m}` is n copies of `e` followed by m - n copies of `e?` (m copies of `e` when
///     n > m).
/// A sequence of one element is that element. Every rule type; name and type unchanged.
/// Nothing is capped: the result is as large as the counts say, built in time and memory
/// linear in its size. A count or maximum of 0 where one element is needed (which the front
/// end never produces) throws `vorn::InternalError`.
[[nodiscard]] ast::Rule unroll(ast::Rule rule);

}  // namespace vorn_meta::optimizer

#endif
