/*
 * Builds one message from a list of grammar errors, mapping each to its source before formatting
 * it.
 */
#include "meta/unwrap_or_report.hpp"

#include <string>

namespace vorn_meta {

std::string report(const parser::Errors& errors, std::string_view text,
                   const SourceNames& sources) {
    std::string message = "grammar error\n\n";
    bool first = true;
    for (const auto& error : errors) {
        // Separating before each later error leaves no blank line after the last.
        if (!first) {
            message += "\n\n";
        }
        first = false;
        message += in_source(error, text, sources).format();
    }
    return message;
}

}  // namespace vorn_meta
