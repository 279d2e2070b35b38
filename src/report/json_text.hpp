#ifndef VORN_REPORT_JSON_TEXT_HPP
#define VORN_REPORT_JSON_TEXT_HPP

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "vorn/detail/quoted_text.hpp"

namespace vorn_report {

/// Appends `text` to `out` as a JSON string: quoted, escaped so that the result is valid JSON
/// whatever the bytes (a byte that is not part of well-formed UTF-8 becomes `\ufffd`).
inline void append_json_string(std::string& out, std::string_view text) {
    out += '"';
    vorn::detail::append_escaped(out, text, vorn::detail::EscapeStyle::Json);
    out += '"';
}

/// Appends `value` to `out` in decimal.
inline void append_json_number(std::string& out, std::uint64_t value) {
    char digits[24];
    const std::to_chars_result written = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, written.ptr);
}

/// Appends `"name":`, `name` being a plain key that needs no escaping.
inline void append_json_key(std::string& out, std::string_view name) {
    out += '"';
    out += name;
    out += "\":";
}

/// A member of a JSON object whose value is a whole number: its plain key (which needs no
/// escaping) and the number.
struct JsonCount {
    std::string_view key;  ///< the key
    std::uint64_t value;   ///< the number
};

/// Appends `"key":value` for each of `members`, separated by commas.
inline void append_json_counts(std::string& out, std::initializer_list<JsonCount> members) {
    bool first = true;
    for (const JsonCount& member : members) {
        if (!first) {
            out += ',';
        }
        first = false;
        append_json_key(out, member.key);
        append_json_number(out, member.value);
    }
}

}  // namespace vorn_report

#endif
