// See Note [quoted text].

#include "vorn/detail/quoted_text.hpp"

#include "vorn/detail/utf8.hpp"

namespace vorn::detail {

namespace {

constexpr const char* hex = "0123456789abcdef";

// The length in bytes of the first `max_chars` characters of `text`, or of all of it.
std::size_t prefix_length(std::string_view text, std::size_t max_chars) noexcept {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!is_continuation(static_cast<unsigned char>(text[i]))) {
            // Stopping at the lead byte after the last wanted character keeps that character's
            // continuation bytes. For "aéb" and a limit of 2, the result is 3: one byte for `a`,
            // two for `é`.
            if (chars == max_chars) {
                return i;
            }
            ++chars;
        }
    }
    return text.size();
}

// No value accepted here exceeds 0x9F, so two hexadecimal digits are enough to escape it.
constexpr bool is_control(char32_t c) noexcept {
    return c < 0x20U || (c >= 0x7FU && c <= 0x9FU);
}

// `open`, two hexadecimal digits of `value` and `close`: `\u{1b}`, `\u001b`.
void append_hex(std::string& out, const char* open, unsigned value, const char* close) {
    // Only the low eight bits of `value` are written; callers pass a single byte or a control
    // character.
    out += open;
    out += hex[(value >> 4U) & 0xFU];
    out += hex[value & 0xFU];
    out += close;
}

// A character that needs escaping, `c`, in `style`.
void append_character(std::string& out, char32_t c, EscapeStyle style) {
    const char* named = nullptr;
    switch (c) {
        case U'\n':
            named = "\\n";
            break;
        case U'\r':
            named = "\\r";
            break;
        case U'\t':
            named = "\\t";
            break;
        case U'\b':
            named = style == EscapeStyle::Json ? "\\b" : nullptr;
            break;
        case U'\f':
            named = style == EscapeStyle::Json ? "\\f" : nullptr;
            break;
        default:
            break;
    }
    if (named != nullptr) {
        out += named;
    } else if (style == EscapeStyle::Json) {
        append_hex(out, "\\u00", static_cast<unsigned>(c), "");
    } else {
        append_hex(out, "\\u{", static_cast<unsigned>(c), "}");
    }
}

}  // namespace

// `Message` text has no surrounding quotes, so quotes, backslashes, newlines and tabs pass through
// unchanged there. JSON ignores the `quote` argument, since its strings are delimited by double
// quotes only.
void append_escaped(std::string& out, std::string_view text, EscapeStyle style, char quote) {
    const bool quoted = style != EscapeStyle::Message;
    if (style == EscapeStyle::Json) {
        quote = '"';
    }
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = 1;
        const char32_t c = decode_at(text.data(), text.size(), i, length);
        if (c == invalid_code_point) {
            // Each undecodable byte gets an escape of its own. JSON cannot express a raw byte, so
            // there its value is lost to the replacement character; the other styles keep it, as
            // in `\x{ff}`.
            for (std::size_t k = 0; k < length; ++k) {
                const auto byte = static_cast<unsigned char>(text[i + k]);
                if (style == EscapeStyle::Json) {
                    out += "\\ufffd";
                } else {
                    append_hex(out, "\\x{", byte, "}");
                }
            }
        } else if (quoted && (c == static_cast<unsigned char>(quote) || c == U'\\')) {
            out += '\\';
            out += static_cast<char>(c);
        } else if (is_control(c) && (quoted || (c != U'\n' && c != U'\t'))) {
            append_character(out, c, style);
        } else {
            out.append(text, i, length);
        }
        i += length;
    }
}

void append_quoted(std::string& out, std::string_view text, std::size_t max_chars) {
    const std::size_t shown = prefix_length(text, max_chars);
    out += '"';
    append_escaped(out, text.substr(0, shown), EscapeStyle::Quoted, '"');
    out += '"';
    // The dots go after the closing quote, so they cannot be mistaken for text: `abcdef` limited
    // to 3 gives `"abc"...`.
    if (shown < text.size()) {
        out += "...";
    }
}

std::string quoted(std::string_view text) {
    std::string out;
    append_quoted(out, text);
    return out;
}

void append_quoted_character(std::string& out, char32_t character) {
    // Encoding first lets a lone character share the escaping loop, which reads UTF-8.
    std::string encoded;
    append_utf8(encoded, character);
    out += '\'';
    append_escaped(out, encoded, EscapeStyle::Quoted, '\'');
    out += '\'';
}

}  // namespace vorn::detail
