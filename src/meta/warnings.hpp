#ifndef VORN_META_WARNINGS_HPP
#define VORN_META_WARNINGS_HPP

#include <string>
#include <string_view>
#include <vector>

#include "meta/parser/parser.hpp"
#include "meta/source_names.hpp"

namespace vorn_meta {

/// What is most likely a mistake in a grammar that is still sound: a grammar with no rules at
/// all (only comments and white space), and each character range whose first character comes
/// after its last (`'z'..'a'`), which matches nothing. Each finding is an error value at its
/// place in `text` (the start, for a grammar without rules), rendered as errors are, in the
/// order of the rules and, within a rule, of the text. `rules` are `text`'s rules.
[[nodiscard]] parser::Errors grammar_warnings(std::string_view text,
                                              const std::vector<parser::ParserRule>& rules);

/// The message of a list of warnings: "grammar warning", a blank line, then every warning's
/// rendering, separated by blank lines, each shown in the source of `sources` it lies in (as
/// `report` gives errors).
[[nodiscard]] std::string report_warnings(const parser::Errors& warnings,
                                          std::string_view text = {},
                                          const SourceNames& sources = {});

}  // namespace vorn_meta

#endif
