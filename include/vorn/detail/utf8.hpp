#ifndef VORN_DETAIL_UTF8_HPP
#define VORN_DETAIL_UTF8_HPP

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace vorn::detail {

// Note [bounded decoding]
// Every character step in the runtime goes through the helpers below. They never look past
// the end of the text, whatever its bytes: a lead byte announces at most three continuation
// bytes, and each one is taken only while it is present and really is a continuation byte.
// On valid UTF-8 (which `vorn::state` guarantees) this is exactly the character's length;
// on anything else it still ends inside the text, so a Position or Span built by hand over
// arbitrary bytes can only give odd answers, never read out of bounds.

/// True if `byte` is a UTF-8 continuation byte (10xxxxxx).
constexpr bool is_continuation(unsigned char byte) noexcept {
    return (byte & 0xC0U) == 0x80U;
}

/// Length in bytes of the character starting at `data[pos]`; `pos < len`. See Note [bounded
/// decoding].
inline std::size_t char_length_at(const char* data, std::size_t len, std::size_t pos) noexcept {
    const auto lead = static_cast<unsigned char>(data[pos]);
    if (lead < 0x80U) {
        return 1;
    }
    std::size_t n = 1;
    while (n < 4 && pos + n < len && is_continuation(static_cast<unsigned char>(data[pos + n]))) {
        ++n;
    }
    return n;
}

/// Length in bytes of the character that ends just before `data[pos]`; `pos > 0`.
inline std::size_t char_length_before(const char* data, std::size_t pos) noexcept {
    std::size_t n = 1;
    while (n < 4 && n < pos && is_continuation(static_cast<unsigned char>(data[pos - n]))) {
        ++n;
    }
    return n;
}

/// A code point that no character range or predicate accepts: the value decoding gives for
/// bytes that are not a well-formed UTF-8 sequence.
inline constexpr char32_t invalid_code_point = 0xFFFFFFFFU;

/// Decodes the character at `data[pos]` (`pos < len`), storing its byte length in `length`.
/// Malformed sequences decode to `invalid_code_point`.
inline char32_t decode_at(const char* data, std::size_t len, std::size_t pos,
                          std::size_t& length) noexcept {
    const auto lead = static_cast<unsigned char>(data[pos]);
    if (lead < 0x80U) {
        length = 1;
        return lead;
    }
    length = char_length_at(data, len, pos);
    std::size_t expected = 0;
    char32_t cp = 0;
    if (lead >= 0xC2U && lead <= 0xDFU) {
        expected = 2;
        cp = lead & 0x1FU;
    } else if (lead >= 0xE0U && lead <= 0xEFU) {
        expected = 3;
        cp = lead & 0x0FU;
    } else if (lead >= 0xF0U && lead <= 0xF4U) {
        expected = 4;
        cp = lead & 0x07U;
    } else {
        return invalid_code_point;
    }
    if (length != expected) {
        return invalid_code_point;
    }
    for (std::size_t i = 1; i < length; ++i) {
        cp = (cp << 6) | (static_cast<unsigned char>(data[pos + i]) & 0x3FU);
    }
    const bool overlong = (expected == 3 && cp < 0x800) || (expected == 4 && cp < 0x10000);
    if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return invalid_code_point;
    }
    return cp;
}

/// Number of characters (non-continuation bytes) in `data[begin, end)`.
inline std::size_t count_chars(const char* data, std::size_t begin, std::size_t end) noexcept {
    std::size_t count = 0;
    for (std::size_t i = begin; i < end; ++i) {
        count += is_continuation(static_cast<unsigned char>(data[i])) ? 0 : 1;
    }
    return count;
}

/// Appends the UTF-8 encoding of `cp` (a Unicode scalar value) to `out`.
inline void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Note [UTF-8 validation]
// Validation runs over every input before parsing, so it must cost little next to the parse.
// ASCII runs are checked sixteen bytes per step with two word loads. Everything else goes
// through a small deterministic automaton (after Bjoern Hoehrmann's): each byte is mapped to
// one of twelve classes, and a transition table over (state, class) accepts exactly the
// well-formed sequences, rejecting overlong forms, surrogates and values above U+10FFFF. The
// automaton runs over chunks of 64 bytes (and on to the end of the sequence in progress)
// before the ASCII path is tried again, so mixed text does not bounce between the two.

/// Byte classes of the validating automaton.
inline constexpr unsigned char utf8_class[256] = {
    0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 00..0F
    0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 10..1F
    0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 20..2F
    0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 30..3F
    0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 40..4F
    0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 50..5F
    0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 60..6F
    0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 70..7F
    1,  1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 80..8F
    9,  9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9,  // 90..9F
    7,  7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7,  // A0..AF
    7,  7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7,  // B0..BF
    8,  8, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,  // C0..CF
    2,  2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,  // D0..DF
    10, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 4, 3, 3,  // E0..EF
    11, 6, 6, 6, 5, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8,  // F0..FF
};

/// The automaton's transitions: state (a multiple of 12; 0 accepts, 12 rejects) plus class.
inline constexpr unsigned char utf8_transition[108] = {
    0,  12, 24, 36, 60, 96, 84, 12, 12, 12, 48, 72, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12,
    12, 12, 12, 0,  12, 12, 12, 12, 12, 0,  12, 0,  12, 12, 12, 24, 12, 12, 12, 12, 12, 24,
    12, 24, 12, 12, 12, 12, 12, 12, 12, 12, 12, 24, 12, 12, 12, 12, 12, 24, 12, 12, 12, 12,
    12, 12, 12, 24, 12, 12, 12, 12, 12, 12, 12, 12, 12, 36, 12, 36, 12, 12, 12, 36, 12, 12,
    12, 12, 12, 36, 12, 36, 12, 12, 12, 36, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12};

/// Offset of the first byte of `data[0, len)` that does not belong to a well-formed UTF-8
/// sequence (the lead byte of a malformed or truncated sequence, or a stray continuation
/// byte), or `len` when the whole text is valid. See Note [UTF-8 validation].
///
/// Complexity: linear.
inline std::size_t first_invalid_utf8(const char* data, std::size_t len) noexcept {
    constexpr std::uint64_t high_bits = 0x8080808080808080ULL;
    constexpr unsigned accept = 0;
    constexpr unsigned reject = 12;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    std::size_t i = 0;
    while (i < len) {
        while (i + 16 <= len) {
            std::uint64_t a;
            std::uint64_t b;
            std::memcpy(&a, bytes + i, 8);
            std::memcpy(&b, bytes + i + 8, 8);
            if (((a | b) & high_bits) != 0) {
                break;
            }
            i += 16;
        }
        const std::size_t chunk_end = len - i > 64 ? i + 64 : len;
        unsigned state = accept;
        std::size_t sequence_start = i;
        for (; i < len && (i < chunk_end || state != accept); ++i) {
            if (state == accept) {
                sequence_start = i;
            }
            state = utf8_transition[state + utf8_class[bytes[i]]];
            if (state == reject) {
                return sequence_start;
            }
        }
        if (state != accept) {
            return sequence_start;  // truncated at the end
        }
    }
    return len;
}

}  // namespace vorn::detail

#endif
