#include "meta/warnings.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "meta/report.hpp"
#include "vorn/position.hpp"
#include "vorn/span.hpp"

namespace vorn_meta {

namespace {

using Error = vorn::error::Error<parser::grammar::Rule>;
using Variant = vorn::error::ErrorVariant<parser::grammar::Rule>;

// The warning for `node` if it is a range that matches nothing.
std::optional<Error> empty_range(const parser::ParserNode& node) {
    const auto* range = std::get_if<parser::CharRange>(&node.expr);
    // The null test must come first, as the node may be of another kind. Equal bounds give no
    // warning: 'a'..'a' still matches one character, while 'b'..'a' goes on to the error below.
    if (range == nullptr || nodes::range_bound(range->start) <= nodes::range_bound(range->end)) {
        return std::nullopt;
    }
    return Error::new_from_span(
        Variant::custom("range " + std::string(node.span.as_str()) +
                        " matches nothing: its first character comes after its last"),
        node.span);
}

// The warning for `node` if it is a counted repetition `e{m, n}` whose minimum is above its
// maximum: it is accepted, and repeats `e` exactly `n` times, which is rarely what was meant.
// The warning marks the count, the `{...}` that ends the node's span.
std::optional<Error> inverted_count(const parser::ParserNode& node) {
    const auto* repeat = std::get_if<parser::RepeatMinMax>(&node.expr);
    if (repeat == nullptr || repeat->min <= repeat->max) {
        return std::nullopt;
    }
    const std::string_view written = node.span.as_str();
    const std::size_t brace = written.rfind('{');
    const vorn::Span count = vorn::Span::new_internal(
        node.span.input(), node.span.start() + (brace == std::string_view::npos ? 0 : brace),
        node.span.end());
    const std::string max = std::to_string(repeat->max);
    return Error::new_from_span(
        Variant::custom("repetition " + std::string(count.as_str()) + " repeats exactly " + max +
                        (repeat->max == 1 ? " time" : " times") +
                        ": its minimum comes after its maximum"),
        count);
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
        for (Error& warning : rule.node.filter_map_top_down([](const parser::ParserNode& node) {
                 if (std::optional<Error> warning = empty_range(node)) {
                     return warning;
                 }
                 return inverted_count(node);
             })) {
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
