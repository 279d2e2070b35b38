#ifndef VORN_LOWER_TAG_WARNINGS_HPP
#define VORN_LOWER_TAG_WARNINGS_HPP

#include <string_view>

#include "lower/pair_shape.hpp"
#include "meta/parser/parser.hpp"

namespace vorn_lower {

/// `warnings` (the front end's, in text order) with a warning for each of `shape`'s tag
/// problems, at its tag in `text`, the grammar text whose converted rules `shape` describes;
/// all of them in text order, those at one place in the order given. Rendered and reported as
/// the front end's warnings are (`vorn_meta::report_warnings`).
[[nodiscard]] vorn_meta::parser::Errors with_tag_warnings(vorn_meta::parser::Errors warnings,
                                                          const GrammarShape& shape,
                                                          std::string_view text);

}  // namespace vorn_lower

#endif
