#ifndef VORN_VM_HANDLERS_HPP
#define VORN_VM_HANDLERS_HPP

#include <cstddef>

#include "lower/program.hpp"
#include "vm/node.hpp"

namespace vorn_vm {

/// The handler of a node that does `op`, its other fields linked (see Note [interpreter
/// dispatch]); for a `SkipFunction`, `fast` is the op of its fast path (`Call` for none).
Node::Handler handler(vorn_lower::Op op, vorn_lower::Op fast, const Node& node);

}  // namespace vorn_vm

#endif
