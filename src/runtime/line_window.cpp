// See Note [long lines in errors].

#include "line_window.hpp"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "vorn/detail/utf8.hpp"
#include "vorn/error.hpp"

namespace vorn::error::detail {

namespace {

constexpr std::string_view cut_mark = "...";

// The characters shown on each side of the marked columns in a window around one end.
constexpr std::size_t context = max_line_columns / 4;
constexpr std::size_t half_window = max_line_columns / 2;

bool starts_character(std::string_view line, std::size_t i) noexcept {
    return i == 0 || !vorn::detail::is_continuation(static_cast<unsigned char>(line[i]));
}

std::size_t count_characters(std::string_view line) noexcept {
    std::size_t count = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        count += starts_character(line, i) ? 1 : 0;
    }
    return count;
}

// The byte offset of the 0-based character `index`, or the line's size past its end.
std::size_t byte_of(std::string_view line, std::size_t index) noexcept {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (starts_character(line, i)) {
            if (seen == index) {
                return i;
            }
            ++seen;
        }
    }
    return line.size();
}

}  // namespace

LineWindow LineWindow::of(std::string_view line, std::size_t first, std::size_t last) {
    LineWindow window;
    first = std::max<std::size_t>(first, 1) - 1;
    last = std::max(std::max<std::size_t>(last, 1) - 1, first);
    const std::size_t characters = count_characters(line);
    const std::size_t extent = std::max(characters, last + 1);
    if (extent <= max_line_columns) {
        window.text_ = std::string(line);
        return window;
    }
    window.characters_ = characters;

    const std::size_t width = last - first + 1;
    if (width + 2 * context <= max_line_columns) {
        std::size_t start = first - std::min(first, (max_line_columns - width) / 2);
        const std::size_t end = std::min(start + max_line_columns, extent);
        start = end - max_line_columns;
        window.slices_[0] = {start, end};
        window.slice_count_ = 1;
    } else {
        const std::size_t start = first - std::min(first, context);
        const std::size_t end = std::min(last + 1 + context, extent);
        const Slice before{start, start + half_window};
        const Slice after{end - half_window, end};
        if (after.start <= before.end) {
            window.slices_[0] = {before.start, after.end};
            window.slice_count_ = 1;
        } else {
            window.slices_[0] = before;
            window.slices_[1] = after;
            window.slice_count_ = 2;
        }
    }

    std::string& text = window.text_;
    for (std::size_t i = 0; i < window.slice_count_; ++i) {
        const Slice slice = window.slices_[i];
        if (i > 0 || slice.start > 0) {
            text += cut_mark;
        }
        const std::size_t from = byte_of(line, slice.start);
        const std::size_t to = byte_of(line, slice.end);
        text.append(line.substr(from, to - from));
        const bool last_slice = i + 1 == window.slice_count_;
        if (!last_slice && slice.end > characters) {
            // Blanks stand for the columns past the line's end, so that the next slice's
            // columns stay where the underline expects them.
            text.append(slice.end - std::max(slice.start, characters), ' ');
        }
        if (last_slice && slice.end < characters) {
            text += cut_mark;
        }
    }
    return window;
}

std::size_t LineWindow::shown_column(std::size_t column) const noexcept {
    if (slice_count_ == 0) {
        return column;
    }
    const std::size_t index = column > 0 ? column - 1 : 0;
    std::size_t shown = 0;  // 0-based shown column where the current slice begins
    std::size_t mark = 0;   // 0-based shown column of the cut mark before it
    for (std::size_t i = 0; i < slice_count_; ++i) {
        const Slice slice = slices_[i];
        if (i > 0 || slice.start > 0) {
            mark = shown;
            shown += cut_mark.size();
        }
        if (index < slice.start) {
            return mark + 1;
        }
        if (index < slice.end) {
            return shown + (index - slice.start) + 1;
        }
        shown += slice.end - slice.start;
    }
    const Slice final_slice = slices_[slice_count_ - 1];
    if (final_slice.end < characters_) {
        return shown + 1;  // on the trailing cut mark
    }
    return shown + (index - final_slice.end) + 1;
}

}  // namespace vorn::error::detail
