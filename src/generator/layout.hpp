#ifndef VORN_GENERATOR_LAYOUT_HPP
#define VORN_GENERATOR_LAYOUT_HPP

#include "text/doc.hpp"

/// The code generator: C++ source for the parser of an optimized grammar.
namespace vorn_generator {

// The generator builds its code as `Doc`s and lays them out with exact spacing at
// `default_width` columns; see Note [laying out text].
using vorn_text::default_width;
using vorn_text::Doc;
using vorn_text::render;
using vorn_text::render_to;

}  // namespace vorn_generator

#endif
