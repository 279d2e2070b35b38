/*
 * Groups the nodes of a directed graph by mutual reachability in one depth-first pass. `walk`
 * holds the path being explored and `stack` the visited nodes that have no component yet; a
 * component is cut off `stack` when its first-visited node finishes. It therefore gets its id
 * after every other component it can reach.
 */
#include "meta/validator/components.hpp"

#include <algorithm>
#include <utility>

namespace vorn_meta::validator {

Components strongly_connected(const std::vector<std::vector<std::size_t>>& edges) {
    constexpr std::size_t unvisited = static_cast<std::size_t>(-1);
    const std::size_t n = edges.size();
    Components result{std::vector<std::size_t>(n, unvisited), {}};
    std::vector<std::size_t> order(n, unvisited);
    std::vector<std::size_t> low(n, 0);
    std::vector<std::size_t> stack;
    std::size_t counter = 0;
    for (std::size_t root = 0; root < n; ++root) {
        if (order[root] != unvisited) {
            continue;
        }
        std::vector<std::pair<std::size_t, std::size_t>> walk{{root, 0}};
        order[root] = low[root] = counter++;
        stack.push_back(root);
        while (!walk.empty()) {
            const std::size_t node = walk.back().first;
            if (walk.back().second < edges[node].size()) {
                const std::size_t target = edges[node][walk.back().second++];
                if (order[target] == unvisited) {
                    order[target] = low[target] = counter++;
                    stack.push_back(target);
                    walk.emplace_back(target, 0);
                } else if (result.of[target] == unvisited) {
                    // Only targets still without a component count: an edge into a finished one
                    // cannot lead back to `node`, and its lower order could keep `node`'s own
                    // component from closing.
                    low[node] = std::min(low[node], order[target]);
                }
                continue;
            }
            walk.pop_back();
            if (!walk.empty()) {
                low[walk.back().first] = std::min(low[walk.back().first], low[node]);
            }
            // A smaller `low` means `node` reaches an earlier open node and is popped with that
            // one. With edges 0 to 1 and 1 to 0, node 1 ends with order 1 and low 0, so both leave
            // `stack` at node 0.
            if (low[node] != order[node]) {
                continue;
            }
            const std::size_t id = result.cyclic.size();
            std::size_t members = 0;
            std::size_t member;
            do {
                member = stack.back();
                stack.pop_back();
                result.of[member] = id;
                ++members;
            } while (member != node);
            const auto& own = edges[node];
            result.cyclic.push_back(members > 1 ||
                                    std::find(own.begin(), own.end(), node) != own.end());
        }
    }
    return result;
}

}  // namespace vorn_meta::validator
