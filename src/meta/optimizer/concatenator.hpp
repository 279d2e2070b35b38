#ifndef VORN_META_OPTIMIZER_CONCATENATOR_HPP
#define VORN_META_OPTIMIZER_CONCATENATOR_HPP

#include "meta/ast.hpp"

namespace vorn_meta::optimizer {

/// In an `Atomic` rule, every sequence of two exact literals becomes one exact literal of the
/// two texts joined, and every sequence of two case-insensitive literals one case-insensitive
/// literal, from the bottom up. On right-nested chains this merges the run of literals of one
/// kind that ends a chain: `"a" ~ "b" ~ "c"` becomes `"abc"`, `"a" ~ "b" ~ x` stays. Rules of
/// other types are returned unchanged (between the parts of a sequence they skip whitespace).
[[nodiscard]] ast::Rule concatenate(ast::Rule rule);

}  // namespace vorn_meta::optimizer

#endif
