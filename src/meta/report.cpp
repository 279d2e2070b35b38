/*
 * Joins a title and a list of grammar errors into one message; `report` only fixes the title, and
 * `report_titled` passes each error through `in_source` before formatting it.
 */
#include "meta/report.hpp"

#include <string>

namespace vorn_meta {

std::string report(const parser::Errors& errors, std::string_view text,
                   const SourceNames& sources) {
    return report_titled("grammar error", errors, text, sources);
}

std::string report_titled(std::string_view title, const parser::Errors& errors,
                          std::string_view text, const SourceNames& sources) {
    std::string message(title);
    message += "\n\n";
    bool first = true;
    for (const auto& error : errors) {
        // Separators go only between errors, so an empty list yields just the title and its two
        // line breaks.
        if (!first) {
            message += "\n\n";
        }
        first = false;
        message += in_source(error, text, sources).format();
    }
    return message;
}

}  // namespace vorn_meta
