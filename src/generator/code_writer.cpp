/*
 * Appends to one text buffer, putting the current indentation before each non-empty line.
 */
#include "generator/code_writer.hpp"

#include <cassert>
#include <utility>

namespace vorn_generator {

void CodeWriter::line(std::string_view text) {
    assert(text.find('\n') == std::string_view::npos);
    if (!text.empty()) {
        text_.append(indentation_, ' ');
        text_ += text;
    }
    text_ += '\n';
}

void CodeWriter::blank_line() {
    text_ += '\n';
}

void CodeWriter::lines(std::string_view text) {
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        line(text.substr(0, end));
        // Steps over the line feed as well, so `"a\n"` leaves nothing behind and gives one line.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
}

void CodeWriter::write(const Doc& doc) {
    render_to(text_, doc, indentation_, width_);
    text_ += '\n';
}

std::string CodeWriter::take() noexcept {
    std::string out = std::move(text_);
    // A moved-from string has an unspecified value, so it is emptied explicitly.
    text_.clear();
    indentation_ = 0;
    return out;
}

}  // namespace vorn_generator
