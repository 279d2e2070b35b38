#ifndef VORN_VM_MACHINE_HPP
#define VORN_VM_MACHINE_HPP

#include "vm/program.hpp"

namespace vorn_vm {

/// Gives every node of `program` its handler and its children as pointers (see Note
/// [interpreter dispatch]). Run once, after lowering; the node array must not change after.
void link(Program& program);

/// Runs node `node` of a linked program on `state`.
inline bool run_node(const Node& node, vorn::ParserState<Rule>& state) {
    return node.run(node, state);
}

}  // namespace vorn_vm

#endif
