#include "meta/source_names.hpp"

#include <algorithm>
#include <iterator>

#include "vorn/position.hpp"
#include "vorn/span.hpp"

namespace vorn_meta {

vorn::error::Error<parser::grammar::Rule> in_source(
    const vorn::error::Error<parser::grammar::Rule>& error, std::string_view text,
    const SourceNames& sources) {
    using Error = vorn::error::Error<parser::grammar::Rule>;
    const vorn::error::OffsetLocation& at = error.location();
    const auto next = std::upper_bound(
        sources.begin(), sources.end(), at.start,
        [](std::size_t offset, const SourceName& source) { return offset < source.offset; });
    if (next == sources.begin() || at.start > text.size()) {
        return error;
    }
    const SourceName& source = *std::prev(next);
    // `source.offset <= at.start <= end`, so the slice holds the error's start.
    const std::size_t end =
        next == sources.end() ? text.size() : std::min(next->offset, text.size());
    const std::string_view own = text.substr(source.offset, end - source.offset);
    const std::size_t start = at.start - source.offset;
    if (at.kind == vorn::error::LocationKind::Point) {
        const vorn::Position pos = vorn::Position::new_internal(own, start);
        Error located = error.parse_attempts() ? Error::new_from_pos_with_parsing_attempts(
                                                     error.variant(), pos, *error.parse_attempts())
                                               : Error::new_from_pos(error.variant(), pos);
        return std::move(located).with_path(source.name);
    }
    std::size_t stop = std::max(std::min(at.end, end), at.start) - source.offset;
    if (at.end > end) {
        // Cut off where the source ends, before the line break that ends its last line: a
        // stretch ending just after a line break is drawn as if it ran on to the next line.
        if (stop > start && own[stop - 1] == '\n') {
            --stop;
            if (stop > start && own[stop - 1] == '\r') {
                --stop;
            }
        }
    }
    return Error::new_from_span(error.variant(), vorn::Span::new_internal(own, start, stop))
        .with_path(source.name);
}

}  // namespace vorn_meta
