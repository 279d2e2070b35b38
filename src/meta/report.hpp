#ifndef VORN_META_REPORT_HPP
#define VORN_META_REPORT_HPP

#include <string>
#include <string_view>

#include "meta/parser/parser.hpp"
#include "meta/source_names.hpp"

namespace vorn_meta {

/// The message of a list of grammar errors over the grammar `text`: "grammar error", a blank
/// line, then every error's rendering, separated by blank lines. Each error is shown in the
/// source of `sources` it lies in (see `in_source`); as it is when `sources` is empty.
[[nodiscard]] std::string report(const parser::Errors& errors, std::string_view text = {},
                                 const SourceNames& sources = {});

/// `report` under another first line: `title`, a blank line, then every error's rendering.
[[nodiscard]] std::string report_titled(std::string_view title, const parser::Errors& errors,
                                        std::string_view text = {},
                                        const SourceNames& sources = {});

}  // namespace vorn_meta

#endif
