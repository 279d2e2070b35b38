#ifndef VORN_META_UNWRAP_OR_REPORT_HPP
#define VORN_META_UNWRAP_OR_REPORT_HPP

#include <string>
#include <utility>

#include "meta/failure.hpp"
#include "meta/parser/parser.hpp"
#include "vorn/result.hpp"

namespace vorn_meta {

/// The message of a list of grammar errors: "grammar error", a blank line, then every error's
/// rendering, separated by blank lines.
std::string report(const parser::Errors& errors);

/// The value of `result`; for errors, throws `Failure` with `report` of them.
template <class T>
T unwrap_or_report(vorn::Result<T, parser::Errors> result) {
    if (!result) {
        throw Failure(report(result.error()));
    }
    return std::move(result).value();
}

}  // namespace vorn_meta

#endif
