#ifndef VORN_ITERATORS_LINE_INDEX_HPP
#define VORN_ITERATORS_LINE_INDEX_HPP

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "vorn/detail/utf8.hpp"

namespace vorn::iterators {

/// The byte offsets at which the lines of a text begin, for fast line and column lookup.
/// `line_offsets()[k]` is where line k + 1 begins; only `\n` ends a line (a `\r` before it
/// belongs to the line it ends).
class LineIndex {
  public:
    /// Indexes `text`. Complexity: one `memchr` scan.
    explicit LineIndex(std::string_view text) {
        line_offsets_.push_back(0);
        const char* const data = text.data();
        std::size_t at = 0;
        while (at < text.size()) {
            const void* nl = std::memchr(data + at, '\n', text.size() - at);
            if (nl == nullptr) {
                break;
            }
            at = static_cast<std::size_t>(static_cast<const char*>(nl) - data) + 1;
            line_offsets_.push_back(at);
        }
    }

    /// The line start offsets, beginning with 0.
    [[nodiscard]] const std::vector<std::size_t>& line_offsets() const noexcept {
        return line_offsets_;
    }

    /// The 1-based (line, column) of byte offset `pos` in `input`, the text this index was built
    /// over (or a text that begins with it). Columns count characters.
    ///
    /// Complexity: a binary search over the lines, then a scan of the line up to `pos`.
    [[nodiscard]] std::pair<std::size_t, std::size_t> line_col(std::string_view input,
                                                               std::size_t pos) const noexcept {
        pos = std::min(pos, input.size());
        const auto after = std::upper_bound(line_offsets_.begin(), line_offsets_.end(), pos);
        const auto line = static_cast<std::size_t>(after - line_offsets_.begin());
        const std::size_t line_start = line_offsets_[line - 1];
        return {line, 1 + detail::count_chars(input.data(), line_start, pos)};
    }

  private:
    std::vector<std::size_t> line_offsets_;
};

}  // namespace vorn::iterators

#endif
