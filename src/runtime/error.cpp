// The parts of error reporting that do not depend on the rule type: what an error shows of the
// input, and its fixed text rendering. Compiled once into the runtime library instead of into
// every generated parser.

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "vorn/detail/utf8.hpp"
#include "vorn/error.hpp"
#include "vorn/position.hpp"
#include "vorn/span.hpp"

namespace vorn::error::detail {

namespace {

/// Replaces every `\r` by "␍" and then every `\n` by "␊".
std::string visualize_whitespace(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c == '\r') {
            out += "\xE2\x90\x8D";  // U+240D
        } else if (c == '\n') {
            out += "\xE2\x90\x8A";  // U+240A
        } else {
            out += c;
        }
    }
    return out;
}

/// `text` with every `\r` and `\n` removed.
std::string remove_line_breaks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c != '\r' && c != '\n') {
            out += c;
        }
    }
    return out;
}

std::size_t decimal_digits(std::size_t n) noexcept {
    std::size_t digits = 1;
    while (n >= 10) {
        n /= 10;
        ++digits;
    }
    return digits;
}

std::string right_aligned(std::size_t n, std::size_t width) {
    std::string digits = std::to_string(n);
    if (digits.size() < width) {
        digits.insert(0, width - digits.size(), ' ');
    }
    return digits;
}

std::size_t spacing(const LineColLocation& line_col) noexcept {
    std::size_t n = line_col.start.first;
    if (line_col.kind == LocationKind::Stretch) {
        n = std::max(n, line_col.end.first);
    }
    return decimal_digits(n);
}

std::string underline(const LineColLocation& line_col, const std::string& line) {
    std::size_t start = line_col.start.second;
    std::size_t end = line_col.end.second;
    if (line_col.kind == LocationKind::Stretch && start > end) {
        std::swap(start, end);
        start = start > 0 ? start - 1 : 0;
        ++end;
    }
    std::string out;
    // Copy tabs so the mark lines up under tab-indented text.
    std::size_t remaining = start > 0 ? start - 1 : 0;
    for (std::size_t i = 0; i < line.size() && remaining > 0; ++i) {
        const auto byte = static_cast<unsigned char>(line[i]);
        if (vorn::detail::is_continuation(byte)) {
            continue;
        }
        out += byte == '\t' ? '\t' : ' ';
        --remaining;
    }
    if (line_col.kind == LocationKind::Point) {
        out += "^---";
    } else {
        out += '^';
        if (end > start && end - start > 1) {
            out.append(end - start - 2, '-');
            out += '^';
        }
    }
    return out;
}

}  // namespace

Excerpt excerpt_at(const Position& pos) {
    const bool visualize_ws = pos.match_char(U'\n') || pos.match_char(U'\r');
    const std::string_view line_text = pos.line_of();
    std::string line =
        visualize_ws ? visualize_whitespace(line_text) : remove_line_breaks(line_text);
    return Excerpt{OffsetLocation::point(pos.pos()), LineColLocation::point(pos.line_col()),
                   std::move(line), std::nullopt};
}

Excerpt excerpt_over(const Span& span) {
    const Position end = span.end_pos();
    LineCol end_line_col = end.line_col();
    if (end_line_col.second == 1) {
        Position before = end;
        static_cast<void>(before.skip_back(1));
        const LineCol previous = before.line_col();
        end_line_col = {previous.first, previous.second + 1};
    }

    std::optional<std::string_view> first_line;
    std::optional<std::string_view> last_line;
    std::size_t line_count = 0;
    for (const std::string_view line : span.lines()) {
        if (!first_line) {
            first_line = line;
        }
        last_line = line;
        ++line_count;
    }
    const std::string_view start_line = first_line.value_or(std::string_view());

    const std::string_view text = span.as_str();
    auto is_break = [](char c) { return c == '\n' || c == '\r'; };
    const bool visualize_ws = !text.empty() && (is_break(text.front()) || is_break(text.back()));

    std::string line =
        visualize_ws ? visualize_whitespace(start_line) : remove_line_breaks(start_line);
    std::optional<std::string> continued_line;
    if (line_count > 1) {
        continued_line = visualize_ws ? std::string(*last_line) : visualize_whitespace(*last_line);
    }
    return Excerpt{OffsetLocation::stretch(span.start(), span.end()),
                   LineColLocation::stretch(span.start_pos().line_col(), end_line_col),
                   std::move(line), std::move(continued_line)};
}

std::string render(const LineColLocation& line_col, const std::string& line,
                   const std::optional<std::string>& continued_line,
                   const std::optional<std::string>& path, const std::string& message) {
    const std::string s(spacing(line_col), ' ');
    const std::size_t w = s.size();
    const std::string p = path ? *path + ":" : std::string();
    const LineCol start = line_col.start;

    std::string out;
    out += s + "--> " + p + std::to_string(start.first) + ":" + std::to_string(start.second);
    out += "\n" + s + " |";
    if (line_col.kind == LocationKind::Stretch && continued_line) {
        const std::size_t end_line = line_col.end.first;
        out += "\n" + right_aligned(start.first, w) + " | " + line;
        if (end_line > start.first && end_line - start.first > 1) {
            out += "\n" + s + " | ...";
        }
        out += "\n" + right_aligned(end_line, w) + " | " + *continued_line;
    } else {
        out += "\n" + std::to_string(start.first) + " | " + line;
    }
    out += "\n" + s + " | " + underline(line_col, line);
    out += "\n" + s + " |";
    out += "\n" + s + " = " + message;
    return out;
}

}  // namespace vorn::error::detail
