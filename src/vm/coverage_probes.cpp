/*
 * Decides which lowered nodes mark which coverage items, and supplies the handlers that set the
 * marks during a parse. `plan_probes` joins the program's node places with the items on source
 * place and evidence, one `Probe` per matching pair. The handlers pass on their child's result
 * unchanged, so marking does not alter whether a node succeeds.
 */
#include "vm/coverage_probes.hpp"

#include <algorithm>
#include <cstddef>
#include <map>
#include <utility>

namespace vorn_vm {

namespace {

using State = vorn::ParserState<Rule>;

// `Matches` and `Advances` give the same evidence; what sets them apart is kept in
// `Probe::advances`.
vorn_meta::CoverageEvidence evidence_of(vorn_lower::PlaceMatch match) {
    switch (match) {
        case vorn_lower::PlaceMatch::Succeeds:
            return vorn_meta::CoverageEvidence::Succeeded;
        case vorn_lower::PlaceMatch::Matches:
        case vorn_lower::PlaceMatch::Advances:
            return vorn_meta::CoverageEvidence::OperandMatched;
    }
    return vorn_meta::CoverageEvidence::Succeeded;
}

bool probe(const Node& node, State& state) {
    if (!run_node(*node.child, state)) {
        return false;
    }
    // Setting 1 again is harmless when the node succeeds repeatedly, and the mark is not taken
    // back here if an enclosing node fails later.
    node.marks[node.first] = 1;
    return true;
}

bool advancing_probe(const Node& node, State& state) {
    // Read before the child runs, because the child moves the same state.
    const std::size_t before = state.position().pos();
    if (!run_node(*node.child, state)) {
        return false;
    }
    if (state.position().pos() > before) {
        node.marks[node.first] = 1;
    }
    return true;
}

}  // namespace

ProbePlan plan_probes(const vorn_lower::Program& lowered,
                      const std::vector<vorn_meta::CoverageItem>& items) {
    // A multimap, because several items may share a place and evidence, and each then needs its
    // own probe.
    std::multimap<std::pair<vorn_meta::SourcePlace, vorn_meta::CoverageEvidence>, std::uint32_t>
        by_place;
    for (std::size_t i = 0; i < items.size(); ++i) {
        by_place.emplace(std::make_pair(items[i].place, items[i].evidence),
                         static_cast<std::uint32_t>(i));
    }
    ProbePlan plan;
    // Items that no node place matches stay false.
    plan.tracked.assign(items.size(), false);
    for (const vorn_lower::NodePlace& place : lowered.places) {
        const auto [begin, end] = by_place.equal_range({place.place, evidence_of(place.match)});
        for (auto item = begin; item != end; ++item) {
            plan.probes.push_back(
                Probe{place.node, item->second, place.match == vorn_lower::PlaceMatch::Advances});
            plan.tracked[item->second] = true;
        }
    }
    // A node's probes next to each other, for the linker.
    std::stable_sort(plan.probes.begin(), plan.probes.end(),
                     [](const Probe& a, const Probe& b) { return a.node < b.node; });
    return plan;
}

Node::Handler probe_handler(bool advances) {
    return advances ? advancing_probe : probe;
}

}  // namespace vorn_vm
