/*
 * Turns the problems stored in a document's analysis into protocol diagnostics, keeping their
 * order.
 */
#include "lsp/features.hpp"

namespace vorn_lsp {

Json diagnostics(const Document& document) {
    // Made an array from the start, so a grammar without problems gives an empty list and not
    // null.
    Json list = Json::array();
    for (const Problem& problem : document.analysis().problems) {
        list.push_back({{"range", document.range(problem.range)},
                        {"severity", static_cast<int>(problem.severity)},
                        {"source", "vorn"},
                        {"message", problem.message}});
    }
    return list;
}

}  // namespace vorn_lsp
