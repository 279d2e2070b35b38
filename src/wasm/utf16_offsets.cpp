/*
 * Builds the whole table once, in the constructor, so that a lookup is one clamped index. ASCII
 * text leaves the table empty, and a lookup then returns the clamped byte offset itself.
 */
#include "wasm/utf16_offsets.hpp"

#include <algorithm>

#include "vorn/detail/utf8.hpp"

namespace vorn_wasm {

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
        std::size_t length = 0;
        const char32_t code_point = vorn::detail::decode_at(text.data(), text.size(), i, length);
        if (code_point == vorn::detail::invalid_code_point) {
            length = 1;  // one replacement character per byte
        }
        // The bytes inside a character share its start: for "é" followed by "x", bytes 0, 1 and 2
        // map to 0, 0 and 1, and the end, 3, to 2.
        for (std::size_t k = 0; k < length; ++k) {
            units_[i + k] = units;
        }
        units += code_point != vorn::detail::invalid_code_point && code_point > 0xFFFF ? 2 : 1;
        i += length;
    }
    units_[text.size()] = units;
}

std::size_t Utf16Offsets::at(std::size_t byte) const noexcept {
    const std::size_t clamped = std::min(byte, size_);
    return units_.empty() ? clamped : units_[clamped];
}

}  // namespace vorn_wasm
