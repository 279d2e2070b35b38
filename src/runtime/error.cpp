// The parts of error reporting that do not depend on the rule type: what an error shows of the
// input, and its fixed text rendering. Compiled once into the runtime library instead of into
// every generated parser.

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "line_window.hpp"
#include "vorn/detail/quoted_text.hpp"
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

// The width of the widest line number an excerpt at `line_col` shows.
std::size_t line_number_width(const LineColLocation& line_col) noexcept {
    std::size_t n = line_col.start.first;
    if (line_col.kind == LocationKind::Stretch) {
        n = std::max(n, line_col.end.first);
    }
    return decimal_digits(n);
}

// The underline under `line`, marking the 1-based columns `start` (`^---` for a point) to
// `end - 1` (a stretch, `^` at both ends) of the shown text.
std::string underline(LocationKind kind, std::size_t start, std::size_t end,
                      const std::string& line) {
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
    if (kind == LocationKind::Point) {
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

// The first line as shown, windowed around what its underline marks (see Note [long lines in
// errors]), and the underline.
std::pair<std::string, std::string> underlined(const LineColLocation& line_col,
                                               const std::string& line) {
    std::size_t start = line_col.start.second;
    std::size_t end = line_col.end.second;
    // A stretch over several lines has one underline, shown under its last line, from the start
    // column (of the first line) to the end column (of the last). When the end column comes
    // before the start column, the two change places: the underline then runs from the column
    // of the stretch's last character (`end - 1`, as `end` is just past it) to that of its first,
    // both included (`start + 1` is just past it).
    if (line_col.kind == LocationKind::Stretch && start > end) {
        std::swap(start, end);
        start = start > 0 ? start - 1 : 0;
        ++end;
    }
    const bool wide = line_col.kind == LocationKind::Stretch && end > start && end - start > 1;
    const LineWindow window = LineWindow::of(line, start, wide ? end - 1 : start);
    const std::size_t shown_start = window.shown_column(start);
    std::size_t shown_end = shown_start + (end > start ? end - start : 0);
    if (wide) {
        shown_end = window.shown_column(end - 1) + 1;
    }
    std::string mark = underline(line_col.kind, shown_start, shown_end, window.text());
    return {window.text(), std::move(mark)};
}

}  // namespace

Excerpt::Excerpt(OffsetLocation location, LineColLocation line_col, std::string line,
                 std::optional<std::string> continued_line) noexcept
    : location(location),
      line_col(line_col),
      line(std::move(line)),
      continued_line(std::move(continued_line)) {}

Excerpt::Excerpt(const Excerpt& other) = default;
Excerpt::Excerpt(Excerpt&& other) noexcept = default;
Excerpt& Excerpt::operator=(const Excerpt& other) = default;
Excerpt& Excerpt::operator=(Excerpt&& other) noexcept = default;
Excerpt::~Excerpt() = default;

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

    // A span that starts or ends on a line break shows the line breaks of its first line as
    // symbols; any other span leaves them out. The last line is shown the other way round: as it
    // is after such a span, line break included (the excerpt then has a blank line after it),
    // and with its line breaks as symbols after any other. The layout is kept as it is (the
    // runtime's error tests pin it).
    const std::string_view text = span.as_str();
    auto is_break = [](char c) { return c == '\n' || c == '\r'; };
    const bool on_line_break = !text.empty() && (is_break(text.front()) || is_break(text.back()));

    std::string line =
        on_line_break ? visualize_whitespace(start_line) : remove_line_breaks(start_line);
    std::optional<std::string> continued_line;
    if (line_count > 1) {
        continued_line = on_line_break ? std::string(*last_line) : visualize_whitespace(*last_line);
    }
    return Excerpt{OffsetLocation::stretch(span.start(), span.end()),
                   LineColLocation::stretch(span.start_pos().line_col(), end_line_col),
                   std::move(line), std::move(continued_line)};
}

std::string render(const LineColLocation& line_col, const std::string& line,
                   const std::optional<std::string>& continued_line,
                   const std::optional<std::string>& path, const std::string& message) {
    // The margin left of the `|` rule, as wide as the line numbers.
    const std::string gutter(line_number_width(line_col), ' ');
    const std::string path_prefix = path ? *path + ":" : std::string();
    const LineCol start = line_col.start;

    const auto [shown_line, mark] = underlined(line_col, line);
    std::string out;
    out += gutter + "--> " + path_prefix + std::to_string(start.first) + ":" +
           std::to_string(start.second);
    out += "\n" + gutter + " |";
    if (line_col.kind == LocationKind::Stretch && continued_line) {
        const std::size_t end_line = line_col.end.first;
        out += "\n" + right_aligned(start.first, gutter.size()) + " | " + shown_line;
        if (end_line > start.first && end_line - start.first > 1) {
            out += "\n" + gutter + " | ...";
        }
        const std::size_t end_column = line_col.end.second;
        out += "\n" + right_aligned(end_line, gutter.size()) + " | " +
               LineWindow::of(*continued_line, end_column, end_column).text();
    } else {
        out += "\n" + std::to_string(start.first) + " | " + shown_line;
    }
    out += "\n" + gutter + " | " + mark;
    out += "\n" + gutter + " |";
    out += "\n" + gutter + " = " + message;
    return out;
}

std::vector<std::string> listed_attempts(std::vector<std::string> texts) {
    // The first appearance of each text: the indices sorted by text, then by position, give
    // each run of equal texts its first index. A record may hold tens of thousands of
    // terminals (a choice of as many keywords), so no pairwise comparison.
    std::vector<std::size_t> order(texts.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::stable_sort(order.begin(), order.end(),
                     [&texts](std::size_t a, std::size_t b) { return texts[a] < texts[b]; });
    std::vector<bool> first(texts.size(), false);
    for (std::size_t i = 0; i < order.size(); ++i) {
        first[order[i]] = i == 0 || texts[order[i]] != texts[order[i - 1]];
    }
    std::vector<std::string> listed;
    std::size_t more = 0;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (!first[i]) {
            continue;
        }
        if (listed.size() < max_listed_attempts) {
            listed.push_back(std::move(texts[i]));
        } else {
            ++more;
        }
    }
    if (more > 0) {
        listed.push_back(std::to_string(more) + " more");
    }
    return listed;
}

}  // namespace vorn::error::detail

namespace vorn::error {

std::string describe_token(const ParsingToken& token) {
    std::string out;
    switch (token.kind()) {
        case ParsingToken::Kind::TextToken:
        case ParsingToken::Kind::InsensitiveTextToken:
            if (token.kind() == ParsingToken::Kind::InsensitiveTextToken) {
                out += '^';
            }
            vorn::detail::append_quoted(out, token.text());
            break;
        case ParsingToken::Kind::RangeToken:
            vorn::detail::append_quoted_character(out, token.first());
            out += "..";
            vorn::detail::append_quoted_character(out, token.last());
            break;
        case ParsingToken::Kind::BuiltInToken:
            out += "BUILTIN";
            break;
    }
    return out;
}

}  // namespace vorn::error
