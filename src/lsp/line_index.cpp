/*
 * Converts between byte offsets in UTF-8 text and lines with UTF-16 columns. The constructor
 * records where each line starts; both conversions find the line from that table, then walk its
 * characters with utf8_step, adding up bytes and code units until they reach the target. Both stop
 * at line_end, so no result lies inside a line break.
 */
#include "lsp/line_index.hpp"

#include <algorithm>

namespace vorn_lsp {

namespace {

bool is_continuation(unsigned char byte) noexcept {
    return (byte & 0xC0U) == 0x80U;
}

}  // namespace

// Decodes one character and checks it; whatever fails a check is stepped over as a single byte, so
// a walk always advances. For example, F0 9F 98 80 decodes to 0x1F600 and gives 4 bytes and 2
// units.
Utf8Step utf8_step(std::string_view text, std::size_t offset) noexcept {
    const auto lead = static_cast<unsigned char>(text[offset]);
    std::size_t length = 0;
    char32_t min = 0;
    char32_t value = 0;
    if (lead < 0x80U) {
        return {1, 1};
    }
    // C0 and C1 could only start overlong forms, and F5 and up only values past 0x10FFFF, so
    // neither is accepted as a lead byte.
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
    if (text.size() - offset < length) {
        return {1, 1};
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[offset + i]);
        if (!is_continuation(byte)) {
            return {1, 1};
        }
        value = (value << 6U) | (byte & 0x3FU);
    }
    // The minimum rejects overlong forms: E0 80 80 decodes to 0, below 0x800. Surrogates are no
    // characters in UTF-8 either.
    if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return {1, 1};
    }
    return {length, length == 4 ? std::size_t{2} : std::size_t{1}};
}

LineIndex::LineIndex(std::string_view text) : text_(text) {
    line_starts_.push_back(0);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            line_starts_.push_back(i + 1);
        } else if (text[i] == '\r') {
            if (i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
            line_starts_.push_back(i + 1);
        }
    }
}

std::size_t LineIndex::line_end(std::size_t line) const noexcept {
    std::size_t end = line + 1 < line_starts_.size() ? line_starts_[line + 1] : text_.size();
    if (end > line_starts_[line] && line + 1 < line_starts_.size()) {
        --end;  // the "\n" or lone "\r"
        if (end > line_starts_[line] && text_[end] == '\n' && text_[end - 1] == '\r') {
            --end;
        }
    }
    return end;
}

TextPosition LineIndex::position(std::size_t offset) const noexcept {
    offset = std::min(offset, text_.size());
    const auto after = std::upper_bound(line_starts_.begin(), line_starts_.end(), offset);
    const auto line = static_cast<std::size_t>(after - line_starts_.begin()) - 1;
    const std::size_t end = std::min(offset, line_end(line));
    std::size_t units = 0;
    std::size_t at = line_starts_[line];
    while (at < end) {
        const Utf8Step step = utf8_step(text_, at);
        if (at + step.bytes > end) {
            break;  // `offset` is inside this character
        }
        at += step.bytes;
        units += step.units;
    }
    return {line, units};
}

std::size_t LineIndex::offset(TextPosition position) const noexcept {
    if (position.line >= line_starts_.size()) {
        return text_.size();
    }
    const std::size_t end = line_end(position.line);
    std::size_t at = line_starts_[position.line];
    std::size_t units = 0;
    while (at < end) {
        const Utf8Step step = utf8_step(text_, at);
        if (units + step.units > position.character) {
            break;
        }
        at += step.bytes;
        units += step.units;
    }
    return at;
}

}  // namespace vorn_lsp
