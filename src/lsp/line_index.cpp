/*
 * Records where each line starts in one pass, then maps a byte offset to a line by binary search
 * and a position back by direct lookup. Both directions use line_end, so no column reaches into a
 * line break.
 */
#include "lsp/line_index.hpp"

#include <algorithm>

#include "text/utf16.hpp"

namespace vorn_lsp {

LineIndex::LineIndex(std::string_view text) : text_(text) {
    line_starts_.push_back(0);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            line_starts_.push_back(i + 1);
        } else if (text[i] == '\r') {
            // Stepping over the "\n" makes "\r\n" one break with one line start.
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
    // The first start is 0, so the search never returns begin() and subtracting 1 cannot wrap.
    const auto after = std::upper_bound(line_starts_.begin(), line_starts_.end(), offset);
    const auto line = static_cast<std::size_t>(after - line_starts_.begin()) - 1;
    const std::size_t end = std::min(offset, line_end(line));
    return {line, vorn_text::utf16_units(text_, line_starts_[line], end)};
}

std::size_t LineIndex::offset(TextPosition position) const noexcept {
    if (position.line >= line_starts_.size()) {
        return text_.size();
    }
    const std::size_t end = line_end(position.line);
    return vorn_text::utf8_offset(text_, line_starts_[position.line], end, position.character);
}

}  // namespace vorn_lsp
