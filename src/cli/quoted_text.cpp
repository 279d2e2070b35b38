/*
 * Escapes text for display between quotes, optionally cut to a number of characters.
 * `append_quoted` finds the cut in the raw text first and escapes only that part, so escapes
 * neither count toward the limit nor get split.
 */
#include "cli/quoted_text.hpp"

namespace vorn_cli {

namespace {

constexpr bool is_continuation(unsigned char byte) noexcept {
    return (byte & 0xC0U) == 0x80U;
}

// The length in bytes of the first `max_chars` characters of `text`, or of all of it.
std::size_t prefix_length(std::string_view text, std::size_t max_chars) noexcept {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!is_continuation(static_cast<unsigned char>(text[i]))) {
            // Checked only when the next character starts, so the last one kept has all its
            // continuation bytes: for `éa` and a limit of 1, the cut falls at byte 2.
            if (chars == max_chars) {
                return i;
            }
            ++chars;
        }
    }
    return text.size();
}

}  // namespace

void append_escaped(std::string& out, std::string_view text, char quote) {
    constexpr const char* hex = "0123456789abcdef";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == quote || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (byte < 0x20U || byte == 0x7FU) {
            out += "\\u{";
            out += hex[byte >> 4U];
            out += hex[byte & 0xFU];
            out += '}';
        } else {
            out += c;
        }
    }
}

void append_quoted(std::string& out, std::string_view text, std::size_t max_chars) {
    const std::size_t shown = prefix_length(text, max_chars);
    out += '"';
    append_escaped(out, text.substr(0, shown), '"');
    out += '"';
    if (shown < text.size()) {
        out += "...";
    }
}

}  // namespace vorn_cli
