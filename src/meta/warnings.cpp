#include "meta/warnings.hpp"

#include <optional>
#include <string_view>
#include <utility>
#include <variant>

#include "meta/report.hpp"
#include "vorn/position.hpp"

namespace vorn_meta {

namespace {

using Error = vorn::error::Error<parser::grammar::Rule>;
using Variant = vorn::error::ErrorVariant<parser::grammar::Rule>;

// The warning for `node` if it is a range that matches nothing.
std::optional<Error> empty_range(const parser::ParserNode& node) {
    const auto* range = std::get_if<parser::CharRange>(&node.expr);
    if (range == nullptr || nodes::range_bound(range->start) <= nodes::range_bound(range->end)) {
        return std::nullopt;
    }
    return Error::new_from_span(
        Variant::custom("range " + std::string(node.span.as_str()) +
                        " matches nothing: its first character comes after its last"),
        node.span);
}

}  // namespace

parser::Errors grammar_warnings(std::string_view text,
                                const std::vector<parser::ParserRule>& rules) {
    parser::Errors warnings;
    if (rules.empty()) {
        warnings.push_back(Error::new_from_pos(Variant::custom("the grammar has no rules"),
                                               vorn::Position::new_internal(text, 0)));
    }
    for (const parser::ParserRule& rule : rules) {
        for (Error& warning : rule.node.filter_map_top_down(empty_range)) {
            warnings.push_back(std::move(warning));
        }
    }
    return warnings;
}

std::string report_warnings(const parser::Errors& warnings, std::string_view text,
                            const SourceNames& sources) {
    return report_titled("grammar warning", warnings, text, sources);
}

}  // namespace vorn_meta
