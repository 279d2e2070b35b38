#include "fmt/comments.hpp"

namespace vorn_fmt {

namespace {

bool starts_with_at(std::string_view text, std::size_t at, std::string_view prefix) {
    return text.size() >= at && text.substr(at, prefix.size()) == prefix;
}

}  // namespace

std::optional<Comment> next_comment(std::string_view text, std::size_t from, std::size_t limit,
                                    std::size_t& newlines) {
    newlines = 0;
    limit = limit < text.size() ? limit : text.size();
    std::size_t at = from;
    while (at < limit &&
           (text[at] == ' ' || text[at] == '\t' || text[at] == '\r' || text[at] == '\n')) {
        if (text[at] == '\n') {
            ++newlines;
        }
        ++at;
    }
    if (at >= limit) {
        return std::nullopt;
    }
    if (starts_with_at(text, at, "/*")) {
        // A depth count reads nested comments as the meta grammar's recursive rule does: "/*"
        // and "*/" cannot start at the same byte, and no byte of a multibyte character is '/'
        // or '*'.
        std::size_t depth = 0;
        std::size_t i = at;
        while (i + 1 < limit) {
            if (text[i] == '/' && text[i + 1] == '*') {
                ++depth;
                i += 2;
            } else if (text[i] == '*' && text[i + 1] == '/') {
                i += 2;
                if (--depth == 0) {
                    return Comment{at, i, false};
                }
            } else {
                ++i;
            }
        }
        return std::nullopt;
    }
    if (starts_with_at(text, at, "//") && !starts_with_at(text, at, "///") &&
        !starts_with_at(text, at, "//!")) {
        // A line comment stops before "\n" and before "\r\n"; a lone '\r' is part of it.
        std::size_t i = at + 2;
        while (i < limit && text[i] != '\n' &&
               !(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
            ++i;
        }
        return Comment{at, i, true};
    }
    return std::nullopt;
}

std::string comment_text(std::string_view text, const Comment& comment) {
    std::string_view raw = text.substr(comment.start, comment.end - comment.start);
    if (comment.line) {
        while (!raw.empty() && (raw.back() == ' ' || raw.back() == '\t' || raw.back() == '\r')) {
            raw.remove_suffix(1);
        }
        return std::string(raw);
    }
    // Every carriage return that ends a line goes, not only the last: what is left has no
    // `\r\n` for the next formatting to shorten again.
    std::string shown;
    shown.reserve(raw.size());
    for (const char c : raw) {
        if (c == '\n') {
            while (!shown.empty() && shown.back() == '\r') {
                shown.pop_back();
            }
        }
        shown += c;
    }
    return shown;
}

}  // namespace vorn_fmt
