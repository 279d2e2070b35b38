#ifndef VORN_REPORT_COVERAGE_REPORT_HPP
#define VORN_REPORT_COVERAGE_REPORT_HPP

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "meta/coverage_items.hpp"
#include "meta/source_names.hpp"

namespace vorn_report {

/// What the parses run found of a grammar's coverage items: the items, what each came to
/// (`vorn_vm::coverage_matched`, ...), and the grammar text they lie in, with its sources.
struct CoverageFindings {
    const std::vector<vorn_meta::CoverageItem>& items;  ///< the items
    const std::vector<std::uint8_t>& found;             ///< per item, what the parses found
    std::string_view text;                              ///< the (joined) grammar text
    const vorn_meta::SourceNames& sources;              ///< its sources; empty for one unnamed
};

/// Where an item lies: its source's name, its line and column (from 1, the column counted in
/// characters), as a report names it.
struct CoveragePlace {
    std::string source;  ///< the source's name; `<grammar>` for an unnamed text
    std::size_t line;    ///< from 1
    std::size_t column;  ///< from 1, in characters
};

/// Where `offset` of `text` lies among `sources` (see `CoveragePlace`).
[[nodiscard]] CoveragePlace coverage_place(std::string_view text,
                                           const vorn_meta::SourceNames& sources,
                                           std::size_t offset);

// Note [coverage reports]
// The text report lists first every part that never matched, in grammar order, each as
// `file:line:column`, its kind, the rule it is in and the start of its text; then the parts
// not tracked (no node of the optimized grammar runs them on their own, see Note [what
// coverage counts]); then one line per kind and a total, "matched of counted" with the
// percentage, the untracked parts counted in neither. The LCOV report has one record per
// grammar source (`SF:` its name as given), one `DA:` line per line holding a tracked part,
// hit (1) when every tracked part on the line matched and not (0) otherwise, and one `BRDA:`
// per alternative (block: the rule's number, branch: the alternative's number within the
// rule), so that editors mark the lines and branches on the grammar.

/// The text report of `findings` (see Note [coverage reports]).
[[nodiscard]] std::string coverage_text(const CoverageFindings& findings);

/// The LCOV report of `findings` (see Note [coverage reports]).
[[nodiscard]] std::string coverage_lcov(const CoverageFindings& findings);

}  // namespace vorn_report

#endif
