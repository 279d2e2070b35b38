/*
 * Appends a warning for each tag problem to those passed in, then sorts the whole list by start
 * offset.
 */
#include "lower/tag_warnings.hpp"

#include <algorithm>
#include <utility>

#include "vorn/error.hpp"
#include "vorn/span.hpp"

namespace vorn_lower {

vorn_meta::parser::Errors with_tag_warnings(vorn_meta::parser::Errors warnings,
                                            const GrammarShape& shape, std::string_view text) {
    using Error = vorn::error::Error<vorn_meta::parser::grammar::Rule>;
    using Variant = vorn::error::ErrorVariant<vorn_meta::parser::grammar::Rule>;
    // The end is exclusive and the added 1 covers the `#`: tag `ab` at offset 4 spans 4 to 7.
    for (const TagProblem& problem : shape.problems) {
        // The tag as written: `#` and its name.
        const vorn::Span tag =
            vorn::Span::new_internal(text, problem.offset, problem.offset + 1 + problem.tag.size());
        warnings.push_back(Error::new_from_span(Variant::custom(problem.message), tag));
    }
    // Must be stable: at equal starts, the warnings passed in stay ahead of those appended above.
    std::stable_sort(warnings.begin(), warnings.end(), [](const Error& a, const Error& b) {
        return a.location().start < b.location().start;
    });
    return warnings;
}

}  // namespace vorn_lower
