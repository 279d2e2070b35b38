#ifndef VORN_VM_HANDLERS_HPP
#define VORN_VM_HANDLERS_HPP

#include <cstddef>

#include "lower/program.hpp"
#include "lower/skip_shape.hpp"
#include "vm/node.hpp"

namespace vorn_vm {

/// The handler of a node that does `op`, its other fields linked (see Note [interpreter
/// dispatch]); for a `SkipFunction`, see `skip_handler`.
Node::Handler handler(vorn_lower::Op op, const Node& node);

/// The handler of a `SkipFunction` of `shape` whose fast path is `fast` and, for a
/// `SkipComments`, the whitespace's fast form `whitespace_fast` (each `Call` for none). Its
/// node holds the nodes of `WHITESPACE` and `COMMENT` as its two `children` (nullptr for a
/// rule `shape` does not call) and the fast path's fields, the whitespace's fast form as its
/// `child`. Throws `vorn::InternalError` for a fast path the lowering does not make for
/// `shape`.
Node::Handler skip_handler(vorn_lower::SkipShape shape, vorn_lower::Op fast,
                           vorn_lower::Op whitespace_fast);

}  // namespace vorn_vm

#endif
