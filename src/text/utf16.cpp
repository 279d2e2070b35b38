/*
 * Converts between UTF-8 byte offsets and UTF-16 code unit counts. Every walk over non-ASCII text
 * advances by `utf8_step`, which takes malformed input one byte at a time, so the loops move
 * forward on any bytes. `utf16_units` and `utf8_offset` scan their range on each call, while
 * `Utf16Offsets` scans once and then answers by lookup.
 */
#include "text/utf16.hpp"

#include <algorithm>

#include "vorn/detail/utf8.hpp"

namespace vorn_text {

Utf8Step utf8_step(std::string_view text, std::size_t offset) noexcept {
    const auto lead = static_cast<unsigned char>(text[offset]);
    std::size_t length = 0;
    char32_t min = 0;
    char32_t value = 0;
    if (lead < 0x80U) {
        return {1, 1};
    }
    // 0xC0 and 0xC1 could only start overlong forms, and a lead above 0xF4 would pass U+10FFFF, so
    // both fall through to the single-byte result.
    if (lead >= 0xC2U && lead <= 0xDFU) {
        length = 2;
        min = 0x80;
        value = lead & 0x1FU;
    } else if (lead >= 0xE0U && lead <= 0xEFU) {
        length = 3;
        min = 0x800;
        value = lead & 0x0FU;
    } else if (lead >= 0xF0U && lead <= 0xF4U) {
        length = 4;
        min = 0x10000;
        value = lead & 0x07U;
    } else {
        return {1, 1};
    }
    // A sequence cut short by the end of the text counts as one byte, which also keeps the loop
    // below inside `text`.
    if (text.size() - offset < length) {
        return {1, 1};
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[offset + i]);
        if (!vorn::detail::is_continuation(byte)) {
            return {1, 1};
        }
        value = (value << 6U) | (byte & 0x3FU);
    }
    // Well-placed continuation bytes are not enough: E0 80 80 decodes to 0, below `min` 0x800, and
    // ED A0 80 decodes to the surrogate 0xD800.
    if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return {1, 1};
    }
    return {length, length == 4 ? std::size_t{2} : std::size_t{1}};
}

std::size_t utf16_units(std::string_view text, std::size_t from, std::size_t to) noexcept {
    std::size_t units = 0;
    while (from < to) {
        const Utf8Step step = utf8_step(text, from);
        if (from + step.bytes > to) {
            break;  // `to` is inside this character
        }
        from += step.bytes;
        units += step.units;
    }
    return units;
}

std::size_t utf8_offset(std::string_view text, std::size_t from, std::size_t to,
                        std::size_t units) noexcept {
    std::size_t counted = 0;
    while (from < to) {
        const Utf8Step step = utf8_step(text, from);
        if (counted + step.units > units) {
            break;
        }
        from += step.bytes;
        counted += step.units;
    }
    return from;
}

Utf16Offsets::Utf16Offsets(std::string_view text) : size_(text.size()) {
    const bool ascii = std::all_of(text.begin(), text.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) {
        return;
    }
    units_.resize(text.size() + 1);
    std::uint32_t units = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const Utf8Step step = utf8_step(text, i);
        // Every byte of a character gets the count before it: `a` and then a four-byte character
        // give 0, 1, 1, 1, 1, and 3 for the end.
        std::fill_n(units_.begin() + static_cast<std::ptrdiff_t>(i), step.bytes, units);
        units += static_cast<std::uint32_t>(step.units);
        i += step.bytes;
    }
    units_[text.size()] = units;
}

std::size_t Utf16Offsets::at(std::size_t byte) const noexcept {
    const std::size_t clamped = std::min(byte, size_);
    return units_.empty() ? clamped : units_[clamped];
}

}  // namespace vorn_text
