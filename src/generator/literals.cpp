#include "generator/literals.hpp"

#include <algorithm>
#include <limits>

#include "meta/expr_nodes.hpp"
#include "vorn/internal_error.hpp"

namespace vorn_generator {

namespace {

constexpr char hex_digits[] = "0123456789ABCDEF";

// Compares the bounds directly, so the result does not depend on the locale; 0x7F, the delete
// code, falls outside.
bool printable_ascii(unsigned char byte) noexcept {
    return byte >= 0x20U && byte < 0x7FU;
}

// Writes all three digits even when the leading ones are zero: a line feed, 10, becomes `\012`.
void append_octal(std::string& out, unsigned char byte) {
    out += '\\';
    out += static_cast<char>('0' + ((byte >> 6U) & 7U));
    out += static_cast<char>('0' + ((byte >> 3U) & 7U));
    out += static_cast<char>('0' + (byte & 7U));
}

// Appends the body of a literal for `text[begin, end)`; `text[begin - 1]`, when there is one,
// decides whether a leading `?` is escaped. See Note [string literals].
void append_escaped(std::string& out, std::string_view text, std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // Tested before printability, because both characters are printable and would otherwise be
        // copied bare.
        if (byte == '"' || byte == '\\') {
            out += '\\';
            out += static_cast<char>(byte);
        } else if (byte == '?' && i > 0 && text[i - 1] == '?') {
            out += "\\?";
        } else if (printable_ascii(byte)) {
            out += static_cast<char>(byte);
        } else {
            append_octal(out, byte);
        }
    }
}

std::string literal_of(std::string_view text, std::size_t begin, std::size_t end) {
    std::string out = "\"";
    append_escaped(out, text, begin, end);
    out += '"';
    return out;
}

}  // namespace

std::string string_literal(std::string_view text) {
    return literal_of(text, 0, text.size());
}

std::vector<std::string> string_literal_pieces(std::string_view text, std::size_t max_bytes) {
    // A limit of zero would leave `end` equal to `begin`, and the loop would never advance.
    max_bytes = std::max<std::size_t>(max_bytes, 1);
    std::vector<std::string> pieces;
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t end = std::min(text.size(), begin + max_bytes);
        const std::size_t newline = text.substr(begin, end - begin).find('\n');
        if (newline != std::string_view::npos) {
            // The line feed stays with the piece it ends: with a limit of 4, `ab\ncd` gives a
            // first window of four bytes, cut back to three, and then `cd`.
            end = begin + newline + 1;
        }
        pieces.push_back(literal_of(text, begin, end));
        begin = end;
    }
    if (pieces.empty()) {
        pieces.emplace_back("\"\"");
    }
    return pieces;
}

std::string char_literal(char c) {
    const auto byte = static_cast<unsigned char>(c);
    std::string out = "'";
    if (c == '\'' || c == '\\') {
        out += '\\';
        out += c;
    } else if (printable_ascii(byte)) {
        out += c;
    } else {
        append_octal(out, byte);
    }
    out += '\'';
    return out;
}

std::string char32_literal(std::string_view text) {
    return char32_literal_of(vorn_meta::nodes::range_bound(text));
}

std::string char32_literal_of(char32_t code) {
    std::string out = "U'";
    if (code == '\'' || code == '\\') {
        out += '\\';
        out += static_cast<char>(code);
    } else if (code < 0x80) {
        const auto byte = static_cast<unsigned char>(code);
        if (printable_ascii(byte)) {
            out += static_cast<char>(byte);
        } else {
            append_octal(out, byte);
        }
    } else {
        // The digit count sets the first shift: U+00E9 takes four digits, so shifts 12, 8, 4 and 0
        // yield `00E9`.
        const int digits = code < 0x10000 ? 4 : 8;
        out += digits == 4 ? "\\u" : "\\U";
        for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
            out += hex_digits[(code >> static_cast<unsigned>(shift)) & 0xFU];
        }
    }
    out += '\'';
    return out;
}

std::string integer_literal(std::int32_t value) {
    if (value == std::numeric_limits<std::int32_t>::min()) {
        // The expression has no parentheses, so it must stand where a whole expression is
        // expected.
        return "-2147483647 - 1";
    }
    return std::to_string(value);
}

const char* atomicity_code(vorn::Atomicity atomicity) {
    switch (atomicity) {
        case vorn::Atomicity::Atomic:
            return "::vorn::Atomicity::Atomic";
        case vorn::Atomicity::CompoundAtomic:
            return "::vorn::Atomicity::CompoundAtomic";
        case vorn::Atomicity::NonAtomic:
            return "::vorn::Atomicity::NonAtomic";
    }
    vorn::detail::throw_unreachable();
}

}  // namespace vorn_generator
