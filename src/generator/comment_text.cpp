#include "generator/comment_text.hpp"

#include <cstddef>
#include <cstdint>

#include "vorn/detail/utf8.hpp"

namespace vorn_generator {

namespace {

constexpr char hex_digits[] = "0123456789ABCDEF";

void append_hex(std::string& out, std::uint32_t value, int digits) {
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) {
        out += hex_digits[(value >> shift) & 0xFU];
    }
}

void append_byte_escape(std::string& out, unsigned char byte) {
    out += "\\x";
    append_hex(out, byte, 2);
}

// True for the code points above U+007F that are written as `\uHHHH`: the C1 controls, the
// line and paragraph separators and the bidirectional formatting characters.
bool escaped_code_point(char32_t cp) noexcept {
    return (cp >= 0x80 && cp <= 0x9F) || cp == 0x061C || cp == 0x200E || cp == 0x200F ||
           cp == 0x2028 || cp == 0x2029 || (cp >= 0x202A && cp <= 0x202E) ||
           (cp >= 0x2066 && cp <= 0x2069);
}

// The offset where the spaces and tabs that end `text` begin.
std::size_t trailing_blanks(std::string_view text) noexcept {
    std::size_t end = text.size();
    while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\t')) {
        --end;
    }
    return end;
}

}  // namespace

std::string comment_text(std::string_view text) {
    // The character that would splice the next line: a backslash, or the `/` of a `??/`,
    // followed by blanks alone.
    const std::size_t blanks = trailing_blanks(text);
    std::size_t splice = std::string_view::npos;
    if (blanks > 0 &&
        (text[blanks - 1] == '\\' || (blanks >= 3 && text.substr(blanks - 3, 3) == "?\?/"))) {
        splice = blanks - 1;
    }

    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto byte = static_cast<unsigned char>(text[pos]);
        if (pos == splice) {
            append_byte_escape(out, byte);
            ++pos;
        } else if (byte < 0x80) {
            if ((byte < 0x20 && byte != '\t') || byte == 0x7F) {
                append_byte_escape(out, byte);
            } else {
                out += static_cast<char>(byte);
            }
            ++pos;
        } else {
            std::size_t length = 0;
            const char32_t cp = vorn::detail::decode_at(text.data(), text.size(), pos, length);
            if (cp == vorn::detail::invalid_code_point) {
                append_byte_escape(out, byte);
                ++pos;
            } else {
                if (escaped_code_point(cp)) {
                    out += "\\u";
                    append_hex(out, static_cast<std::uint32_t>(cp), 4);
                } else {
                    out.append(text.data() + pos, length);
                }
                pos += length;
            }
        }
    }
    return out;
}

}  // namespace vorn_generator
