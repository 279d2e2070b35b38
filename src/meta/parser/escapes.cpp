/*
 * Turns the escape sequences in literal text into the characters they name, in one pass from left
 * to right. `unescape` copies ordinary bytes through and branches on the character after each
 * backslash. The numeric forms read their digits with `hex_number`, which asks `hex_value` about
 * each one, and append the code point as UTF-8. An empty result from a helper, or an unknown or
 * cut-off escape, ends the whole call with nothing, so half-resolved text never comes back.
 */
#include "meta/parser/escapes.hpp"

#include <cstddef>
#include <cstdint>

#include "vorn/detail/utf8.hpp"

namespace vorn_meta::parser {

namespace {

// The value of a hex digit, or nothing.
std::optional<std::uint32_t> hex_value(char c) {
    if (c >= '0' && c <= '9') {
        return static_cast<std::uint32_t>(c - '0');
    }
    if (c >= 'a' && c <= 'f') {
        return static_cast<std::uint32_t>(c - 'a' + 10);
    }
    if (c >= 'A' && c <= 'F') {
        return static_cast<std::uint32_t>(c - 'A' + 10);
    }
    return std::nullopt;
}

// The value of the hex digits `text[from, from + count)`, or nothing if any is not one.
std::optional<std::uint32_t> hex_number(std::string_view text, std::size_t from,
                                        std::size_t count) {
    // Checked before the loop, which indexes without bounds checks: `\x4` at the end of the text
    // has one digit where two are asked for.
    if (from + count > text.size()) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    for (std::size_t i = from; i < from + count; ++i) {
        const std::optional<std::uint32_t> digit = hex_value(text[i]);
        if (!digit) {
            return std::nullopt;
        }
        // `41` goes 0, 4, 65. Callers ask for six digits at most, so 32 bits suffice.
        value = value * 16 + *digit;
    }
    return value;
}

// Excludes the surrogates, U+D800 to U+DFFF, as well as values past the last code point.
bool is_scalar_value(std::uint32_t c) {
    return c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
}

}  // namespace

std::optional<std::string> unescape(std::string_view text) {
    std::string out;
    // Enough for any input, since no escape resolves to more bytes than it is written with.
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c != '\\') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 >= text.size()) {
            return std::nullopt;
        }
        const char kind = text[i + 1];
        // From here `i` is the first position after the kind character, where the numeric forms
        // look for their digits.
        i += 2;
        switch (kind) {
            case '"':
                out += '"';
                break;
            case '\\':
                out += '\\';
                break;
            case 'r':
                out += '\r';
                break;
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case '0':
                out += '\0';
                break;
            case '\'':
                out += '\'';
                break;
            case 'x': {
                // Two hex digits: a code point from U+0000 to U+00FF, not a raw byte.
                const std::optional<std::uint32_t> value = hex_number(text, i, 2);
                if (!value) {
                    return std::nullopt;
                }
                // Needs no scalar check, as two digits stay below U+0100.
                vorn::detail::append_utf8(out, static_cast<char32_t>(*value));
                i += 2;
                break;
            }
            case 'u': {
                // `{`, two to six hex digits, `}`.
                if (i >= text.size() || text[i] != '{') {
                    return std::nullopt;
                }
                const std::size_t close = text.find('}', i + 1);
                if (close == std::string_view::npos) {
                    return std::nullopt;
                }
                // For `{1F600}` this is 5.
                const std::size_t digits = close - (i + 1);
                if (digits < 2 || digits > 6) {
                    return std::nullopt;
                }
                const std::optional<std::uint32_t> value = hex_number(text, i + 1, digits);
                if (!value || !is_scalar_value(*value)) {
                    return std::nullopt;
                }
                vorn::detail::append_utf8(out, static_cast<char32_t>(*value));
                i = close + 1;
                break;
            }
            default:
                return std::nullopt;
        }
    }
    return out;
}

}  // namespace vorn_meta::parser
