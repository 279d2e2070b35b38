#ifndef VORN_META_VALIDATOR_COMPONENTS_HPP
#define VORN_META_VALIDATOR_COMPONENTS_HPP

#include <cstddef>
#include <vector>

namespace vorn_meta::validator {

/// The strongly connected components of a graph given by adjacency lists: each node's
/// component id, and for each component whether it holds a cycle (more than one node, or a
/// self-loop).
struct Components {
    std::vector<std::size_t> of;  ///< each node's component id
    std::vector<bool> cyclic;     ///< for each component, whether it holds a cycle
};

/// The strongly connected components of the graph whose node `i` has edges to `edges[i]`.
/// Tarjan's algorithm with an explicit stack, so long chains cannot exhaust the machine stack.
Components strongly_connected(const std::vector<std::vector<std::size_t>>& edges);

}  // namespace vorn_meta::validator

#endif
