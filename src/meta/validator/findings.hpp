#ifndef VORN_META_VALIDATOR_FINDINGS_HPP
#define VORN_META_VALIDATOR_FINDINGS_HPP

#include <iterator>
#include <string>
#include <utility>

#include "meta/parser/parser.hpp"
#include "vorn/error.hpp"
#include "vorn/span.hpp"

namespace vorn_meta::validator {

/// One finding of a check: a positioned custom error.
using Finding = vorn::error::Error<parser::grammar::Rule>;

/// The finding `message` at `span`.
inline Finding error_at(const vorn::Span& span, std::string message) {
    using Variant = vorn::error::ErrorVariant<parser::grammar::Rule>;
    return Finding::new_from_span(Variant::custom(std::move(message)), span);
}

/// Moves every finding of `more` to the end of `into`.
inline void append(parser::Errors& into, parser::Errors more) {
    into.insert(into.end(), std::make_move_iterator(more.begin()),
                std::make_move_iterator(more.end()));
}

}  // namespace vorn_meta::validator

#endif
