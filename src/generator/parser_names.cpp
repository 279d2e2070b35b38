#include "generator/parser_names.hpp"

#include <cctype>

#include "generator/identifiers.hpp"

namespace vorn_generator {

bool is_usable_identifier(std::string_view text) {
    if (text.empty() || std::isdigit(static_cast<unsigned char>(text.front())) != 0) {
        return false;
    }
    for (const char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c)) == 0 && c != '_') {
            return false;
        }
    }
    return !needs_escape(text);
}

bool clashes_with_emitted_code(std::string_view name, bool global) noexcept {
    // `views`, `view_of` and `visit_view` stand beside the parser type, views on or off.
    return name == "parse" || name == "parse_view" || name == "rule_type" || name == "views" ||
           name == "view_of" || name == "visit_view" ||
           (global && (name == "std" || name == "vorn"));
}

}  // namespace vorn_generator
