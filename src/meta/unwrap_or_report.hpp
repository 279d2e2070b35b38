#ifndef VORN_META_UNWRAP_OR_REPORT_HPP
#define VORN_META_UNWRAP_OR_REPORT_HPP

#include <string>
#include <string_view>
#include <utility>

#include "base/failure.hpp"
#include "meta/parser/parser.hpp"
#include "meta/source_names.hpp"
#include "vorn/result.hpp"

namespace vorn_meta {

/// The message of a list of grammar errors over the grammar `text`: "grammar error", a blank
/// line, then every error's rendering, separated by blank lines. Each error is shown in the
/// source of `sources` it lies in (see `in_source`); as it is when `sources` is empty.
std::string report(const parser::Errors& errors, std::string_view text = {},
                   const SourceNames& sources = {});

/// `report` under another first line: `title`, a blank line, then every error's rendering.
std::string report_titled(std::string_view title, const parser::Errors& errors,
                          std::string_view text = {}, const SourceNames& sources = {});

/// The value of `result`; for errors, throws `Failure` with `report` of them.
template <class T>
T unwrap_or_report(vorn::Result<T, parser::Errors> result, std::string_view text = {},
                   const SourceNames& sources = {}) {
    if (!result) {
        throw vorn_base::Failure(report(result.error(), text, sources));
    }
    return std::move(result).value();
}

}  // namespace vorn_meta

#endif
