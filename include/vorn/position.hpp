#ifndef VORN_POSITION_HPP
#define VORN_POSITION_HPP

#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <utility>

#include "vorn/detail/search.hpp"
#include "vorn/detail/utf8.hpp"
#include "vorn/internal_error.hpp"

namespace vorn {

class Span;

/// A place in an input text: a byte offset into a borrowed UTF-8 string.
///
/// A `Position` is three words (the input's address and length, and the offset) and never
/// owns or copies the text; it is valid only while the text lives. Positions made through the
/// checked factory `new_` always sit on a character boundary at or before the end of the input.
/// Two positions belong to the same input when both the input's address and its length agree.
///
/// Lines and columns are 1-based; a line ends with `\n` or `\r\n`, a lone `\r` is an ordinary
/// character, and columns count characters, not bytes.
class Position {
  public:
    /// The position at `pos` in `input`, or nothing if `pos` is past the end of the input or
    /// not on a character boundary.
    [[nodiscard]] static std::optional<Position> new_(std::string_view input,
                                                      std::size_t pos) noexcept {
        if (pos > input.size()) {
            return std::nullopt;
        }
        if (pos < input.size() && detail::is_continuation(static_cast<unsigned char>(input[pos]))) {
            return std::nullopt;
        }
        return Position(input.data(), input.size(), pos);
    }

    /// The position at offset 0 of `input`.
    [[nodiscard]] static Position from_start(std::string_view input) noexcept {
        return Position(input.data(), input.size(), 0);
    }

    /// The position at `pos` without any check. Only for offsets already known to be in bounds
    /// and on a character boundary.
    [[nodiscard]] static Position new_internal(std::string_view input, std::size_t pos) noexcept {
        return Position(input.data(), input.size(), pos);
    }

    /// The byte offset.
    [[nodiscard]] std::size_t pos() const noexcept { return pos_; }

    /// Moves back to `pos`, an offset this position held before in the same input. Unchecked:
    /// the parse engine's backtracking uses it to return to a saved offset.
    void rewind_internal(std::size_t pos) noexcept { pos_ = pos; }

    /// Moves forward to `pos`, a character boundary at or before the end of the same input.
    /// Unchecked: the fast forms' byte loops use it once they have found where they stop.
    void advance_internal(std::size_t pos) noexcept { pos_ = pos; }

    /// The whole input text this position refers into.
    [[nodiscard]] std::string_view input() const noexcept { return {data_, len_}; }

    /// The span from this position to `other` (unchecked in order).
    /// Throws `InternalError` ("span created from positions from different inputs") if the two
    /// positions belong to different inputs.
    [[nodiscard]] Span span(const Position& other) const;

    /// The (line, column) of this position, both 1-based.
    /// Throws `InternalError` ("position out of bounds") if the offset is past the input's end.
    ///
    /// Complexity: linear in the offset (a byte scan; `Pair::line_col` uses a line index).
    [[nodiscard]] std::pair<std::size_t, std::size_t> line_col() const {
        if (pos_ > len_) {
            throw InternalError("position out of bounds");
        }
        std::size_t line = 1;
        std::size_t line_start = 0;
        const char* cursor = data_;
        const char* const stop = data_ + pos_;
        while (cursor < stop) {
            const void* nl = std::memchr(cursor, '\n', static_cast<std::size_t>(stop - cursor));
            if (nl == nullptr) {
                break;
            }
            ++line;
            cursor = static_cast<const char*>(nl) + 1;
            line_start = static_cast<std::size_t>(cursor - data_);
        }
        return {line, 1 + detail::count_chars(data_, line_start, pos_)};
    }

    /// The whole line that contains this position, with its own terminator (`\n` or `\r\n`).
    /// At the end of a text that ends with a line break it is the empty line after it.
    /// Throws `InternalError` ("position out of bounds") if the offset is past the input's end.
    [[nodiscard]] std::string_view line_of() const {
        if (pos_ > len_) {
            throw InternalError("position out of bounds");
        }
        const std::size_t start = find_line_start();
        return {data_ + start, find_line_end() - start};
    }

    /// The offset just after the last `\n` strictly before this position, or 0.
    [[nodiscard]] std::size_t find_line_start() const noexcept {
        const std::size_t limit = pos_ < len_ ? pos_ : len_;
        for (std::size_t i = limit; i > 0; --i) {
            if (data_[i - 1] == '\n') {
                return i;
            }
        }
        return 0;
    }

    /// The offset just after the first `\n` at or after this position, or the input length.
    [[nodiscard]] std::size_t find_line_end() const noexcept {
        if (pos_ >= len_) {
            return len_;
        }
        const void* nl = std::memchr(data_ + pos_, '\n', len_ - pos_);
        return nl == nullptr ? len_
                             : static_cast<std::size_t>(static_cast<const char*>(nl) - data_) + 1;
    }

    /// True at offset 0.
    [[nodiscard]] bool at_start() const noexcept { return pos_ == 0; }

    /// True at the end of the input.
    [[nodiscard]] bool at_end() const noexcept { return pos_ == len_; }

    /// Moves forward over `n` characters. If fewer remain, returns false and does not move.
    bool skip(std::size_t n) noexcept {
        if (n == 1 && pos_ < len_ && static_cast<unsigned char>(data_[pos_]) < 0x80U) {
            ++pos_;  // the common case, inline: one ASCII character
            return true;
        }
        return skip_slowly(n);
    }

    /// Moves back over `n` characters. If fewer precede, returns false and does not move.
    bool skip_back(std::size_t n) noexcept {
        std::size_t at = pos_ < len_ ? pos_ : len_;
        for (std::size_t i = 0; i < n; ++i) {
            if (at == 0) {
                return false;
            }
            at -= detail::char_length_before(data_, at);
        }
        pos_ = at;
        return true;
    }

    /// Moves to the earliest offset at or after this one where one of `strings` begins and
    /// returns true; if none occurs, moves to the end of the input and returns false. An empty
    /// list moves to the end. A single empty string is found right here, even at the end; an
    /// empty string among several matches anywhere but at the end.
    ///
    /// Complexity: linear; one to three strings use vectorised scans (see Note [skip_until
    /// searches]).
    bool skip_until(const std::string_view* strings, std::size_t count) noexcept {
        bool found = false;
        pos_ = detail::skip_until_offset(data_, len_, pos_, strings, count, found);
        return found;
    }

    /// `skip_until` over a braced list of strings.
    bool skip_until(std::initializer_list<std::string_view> strings) noexcept {
        return skip_until(strings.begin(), strings.size());
    }

    /// Consumes `s` if the input continues with exactly its bytes. The empty string always
    /// matches. On failure nothing moves.
    bool match_string(std::string_view s) noexcept {
        // An empty input or literal may have no storage at all, which `memcmp` must not see.
        if (s.size() > len_ - pos_ ||
            (!s.empty() && std::memcmp(data_ + pos_, s.data(), s.size()) != 0)) {
            return false;
        }
        pos_ += s.size();
        return true;
    }

    /// Consumes `s` if the input continues with it, ASCII letters compared without regard to
    /// case and every other byte compared exactly. On failure nothing moves.
    bool match_insensitive(std::string_view s) noexcept {
        if (s.size() > len_ - pos_) {
            return false;
        }
        for (std::size_t i = 0; i < s.size(); ++i) {
            if (ascii_lower(data_[pos_ + i]) != ascii_lower(s[i])) {
                return false;
            }
        }
        pos_ += s.size();
        return true;
    }

    /// Consumes one character `c` with `first <= c <= last` (code point order). Fails at the
    /// end of the input, and on bytes that are not a well-formed character.
    bool match_range(char32_t first, char32_t last) noexcept {
        if (pos_ >= len_) {
            return false;
        }
        const auto byte = static_cast<unsigned char>(data_[pos_]);
        if (byte < 0x80U) {
            // An ASCII character decodes to its byte: the common case, inline.
            if (byte < first || byte > last) {
                return false;
            }
            ++pos_;
            return true;
        }
        // Any other lead byte starts a character above U+007F, or no character at all.
        return last >= 0x80U && match_range_slowly(first, last);
    }

    /// Consumes one character for which `predicate(char32_t)` holds. Fails at the end of the
    /// input, and on bytes that are not a well-formed character.
    template <class Predicate>
    bool match_char_by(Predicate&& predicate) {
        if (pos_ >= len_) {
            return false;
        }
        std::size_t length;
        const char32_t c = detail::decode_at(data_, len_, pos_, length);
        if (c == detail::invalid_code_point || !predicate(c)) {
            return false;
        }
        pos_ += length;
        return true;
    }

    /// True if the character at this position is `c`. Never moves.
    [[nodiscard]] bool match_char(char32_t c) const noexcept {
        if (pos_ >= len_) {
            return false;
        }
        std::size_t length;
        return detail::decode_at(data_, len_, pos_, length) == c;
    }

    /// Same input and same offset.
    friend bool operator==(const Position& a, const Position& b) noexcept {
        return a.data_ == b.data_ && a.len_ == b.len_ && a.pos_ == b.pos_;
    }
    friend bool operator!=(const Position& a, const Position& b) noexcept { return !(a == b); }

    /// True if both positions refer into the same input.
    [[nodiscard]] bool same_input(const Position& other) const noexcept {
        return data_ == other.data_ && len_ == other.len_;
    }

  private:
    Position(const char* data, std::size_t len, std::size_t pos) noexcept
        : data_(data), len_(len), pos_(pos) {}

    bool skip_slowly(std::size_t n) noexcept {
        std::size_t at = pos_;
        for (std::size_t i = 0; i < n; ++i) {
            if (at >= len_) {
                return false;
            }
            at += detail::char_length_at(data_, len_, at);
        }
        pos_ = at;
        return true;
    }

    // One character in [first, last] that is not a single ASCII byte.
    bool match_range_slowly(char32_t first, char32_t last) noexcept {
        std::size_t length;
        const char32_t c = detail::decode_at(data_, len_, pos_, length);
        if (c == detail::invalid_code_point || c < first || c > last) {
            return false;
        }
        pos_ += length;
        return true;
    }

    static constexpr char ascii_lower(char c) noexcept {
        return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }

    const char* data_;
    std::size_t len_;
    std::size_t pos_;
};

}  // namespace vorn

#include "vorn/span.hpp"

#endif
