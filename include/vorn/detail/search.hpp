#ifndef VORN_DETAIL_SEARCH_HPP
#define VORN_DETAIL_SEARCH_HPP

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "vorn/detail/utf8.hpp"

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
#if defined(_MSC_VER) && !defined(__clang__)
#include <intrin.h>
#endif
#define VORN_HAVE_SSE2 1
#endif

namespace vorn::detail {

// Note [skip_until searches]
// `skip_until` finds the earliest offset at or after `pos` where one of a few strings begins.
// The basic form tests every character boundary against every string; the fast forms scan
// for candidate first bytes and only then compare:
//   - one string: memchr for its first byte (glibc vectorises it), then memcmp;
//   - two or three non-empty strings: a SIMD (or word-at-a-time) scan for any of their first
//     bytes; candidates are tested in increasing order, strings in list order.
// A non-empty UTF-8 string never starts with a continuation byte, so every candidate is a
// character boundary. A string that does start with one (possible only when a caller passes
// bytes that are not UTF-8) sends the call to the basic form, which checks boundaries itself.

inline bool starts_with_at(const char* data, std::size_t len, std::size_t at,
                           std::string_view s) noexcept {
    return s.size() <= len - at && (s.empty() || std::memcmp(data + at, s.data(), s.size()) == 0);
}

/// The reference form: every character boundary in [pos, len), strings in list order.
inline std::size_t skip_until_basic(const char* data, std::size_t len, std::size_t pos,
                                    const std::string_view* strings, std::size_t count) noexcept {
    for (std::size_t at = pos; at < len; ++at) {
        if (is_continuation(static_cast<unsigned char>(data[at]))) {
            continue;
        }
        for (std::size_t k = 0; k < count; ++k) {
            if (starts_with_at(data, len, at, strings[k])) {
                return at;
            }
        }
    }
    return len;
}

/// One non-empty string: memchr for the first byte, memcmp for the rest.
inline std::size_t find_one(const char* data, std::size_t len, std::size_t pos,
                            std::string_view s) noexcept {
    const char first = s.front();
    std::size_t at = pos;
    while (at < len) {
        const void* hit = std::memchr(data + at, first, len - at);
        if (hit == nullptr) {
            return len;
        }
        at = static_cast<std::size_t>(static_cast<const char*>(hit) - data);
        if (starts_with_at(data, len, at, s)) {
            return at;
        }
        ++at;
    }
    return len;
}

#if defined(VORN_HAVE_SSE2)
inline std::size_t lowest_set_bit(unsigned mask) noexcept {
#if defined(_MSC_VER) && !defined(__clang__)
    unsigned long index;
    _BitScanForward(&index, mask);
    return index;
#else
    return static_cast<std::size_t>(__builtin_ctz(mask));
#endif
}
#endif

/// Offset of the first byte in [at, len) equal to any of `b[0..n)` (n is 2 or 3), or `len`.
inline std::size_t find_first_of_bytes(const char* data, std::size_t len, std::size_t at,
                                       const unsigned char* b, std::size_t n) noexcept {
#if defined(VORN_HAVE_SSE2)
    const __m128i v0 = _mm_set1_epi8(static_cast<char>(b[0]));
    const __m128i v1 = _mm_set1_epi8(static_cast<char>(b[1]));
    const __m128i v2 = _mm_set1_epi8(static_cast<char>(n > 2 ? b[2] : b[1]));
    while (at + 16 <= len) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
        const __m128i eq =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, v0), _mm_cmpeq_epi8(chunk, v1)),
                         _mm_cmpeq_epi8(chunk, v2));
        const auto mask = static_cast<unsigned>(_mm_movemask_epi8(eq));
        if (mask != 0) {
            return at + lowest_set_bit(mask);
        }
        at += 16;
    }
#else
    // Word at a time: a byte of (word ^ broadcast(c)) is zero exactly where the word holds c.
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    constexpr std::uint64_t highs = 0x8080808080808080ULL;
    const std::uint64_t w0 = ones * b[0];
    const std::uint64_t w1 = ones * b[1];
    const std::uint64_t w2 = ones * (n > 2 ? b[2] : b[1]);
    auto has_zero = [](std::uint64_t x) { return ((x - ones) & ~x & highs) != 0; };
    while (at + 8 <= len) {
        std::uint64_t word;
        std::memcpy(&word, data + at, 8);
        if (has_zero(word ^ w0) || has_zero(word ^ w1) || has_zero(word ^ w2)) {
            break;  // the byte loop below finds the exact offset
        }
        at += 8;
    }
#endif
    for (; at < len; ++at) {
        const auto c = static_cast<unsigned char>(data[at]);
        if (c == b[0] || c == b[1] || (n > 2 && c == b[2])) {
            return at;
        }
    }
    return len;
}

/// Two or three non-empty strings: scan for any first byte, then test in list order.
inline std::size_t find_few(const char* data, std::size_t len, std::size_t pos,
                            const std::string_view* strings, std::size_t count) noexcept {
    unsigned char firsts[3];
    for (std::size_t k = 0; k < count; ++k) {
        firsts[k] = static_cast<unsigned char>(strings[k].front());
    }
    std::size_t at = pos;
    while (at < len) {
        at = find_first_of_bytes(data, len, at, firsts, count);
        if (at >= len) {
            return len;
        }
        for (std::size_t k = 0; k < count; ++k) {
            if (starts_with_at(data, len, at, strings[k])) {
                return at;
            }
        }
        ++at;
    }
    return len;
}

/// The offset `skip_until` moves to from `pos` (`len` when nothing is found); `found` tells
/// whether one of the strings occurs there. See Note [skip_until searches].
inline std::size_t skip_until_offset(const char* data, std::size_t len, std::size_t pos,
                                     const std::string_view* strings, std::size_t count,
                                     bool& found) noexcept {
    bool fast = count >= 1 && count <= 3;
    for (std::size_t k = 0; fast && k < count; ++k) {
        if (strings[k].empty()) {
            fast = count == 1;  // one empty string: found at pos itself
        } else if (is_continuation(static_cast<unsigned char>(strings[k].front()))) {
            fast = false;
        }
    }
    std::size_t at;
    if (!fast) {
        at = skip_until_basic(data, len, pos, strings, count);
        found = at < len;
        return at;
    }
    if (count == 1) {
        if (strings[0].empty()) {
            found = true;
            return pos;
        }
        at = find_one(data, len, pos, strings[0]);
    } else {
        at = find_few(data, len, pos, strings, count);
    }
    found = at < len;
    return at;
}

}  // namespace vorn::detail

#endif
