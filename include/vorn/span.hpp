#ifndef VORN_SPAN_HPP
#define VORN_SPAN_HPP

#include <cstddef>
#include <iterator>
#include <optional>
#include <string_view>

#include "vorn/detail/utf8.hpp"
#include "vorn/position.hpp"

namespace vorn {

class LinesSpan;
class Lines;

/// A half-open byte range `[start, end)` of a borrowed UTF-8 input.
///
/// Four words: the input's address and length, and two offsets (packing the offsets into 32
/// bits would cap inputs at 4 GiB). Never owns or copies the text. Spans made through the
/// checked factory `new_` have `start <= end <= input length`, both on character boundaries.
class Span {
  public:
    /// The span `[start, end)` of `input`, or nothing unless `start <= end <= input.size()`
    /// and both are character boundaries.
    [[nodiscard]] static std::optional<Span> new_(std::string_view input, std::size_t start,
                                                  std::size_t end) noexcept {
        if (start > end || end > input.size() || !is_boundary(input, start) ||
            !is_boundary(input, end)) {
            return std::nullopt;
        }
        return Span(input.data(), input.size(), start, end);
    }

    /// The span `[start, end)` without any check.
    [[nodiscard]] static Span new_internal(std::string_view input, std::size_t start,
                                           std::size_t end) noexcept {
        return Span(input.data(), input.size(), start, end);
    }

    /// The start offset.
    [[nodiscard]] std::size_t start() const noexcept { return start_; }

    /// The end offset (exclusive).
    [[nodiscard]] std::size_t end() const noexcept { return end_; }

    /// The position at the start.
    [[nodiscard]] Position start_pos() const noexcept {
        return Position::new_internal(input(), start_);
    }

    /// The position at the end.
    [[nodiscard]] Position end_pos() const noexcept {
        return Position::new_internal(input(), end_);
    }

    /// The text of the span.
    [[nodiscard]] std::string_view as_str() const noexcept {
        return {data_ + start_, end_ - start_};
    }

    /// The whole input text this span refers into.
    [[nodiscard]] std::string_view input() const noexcept { return {data_, len_}; }

    /// The full lines that the span touches, each with its terminator, as spans. A range: use
    /// it in a range-based `for`, or call `next()` on it.
    [[nodiscard]] LinesSpan lines_span() const noexcept;

    /// The same lines as `lines_span`, as text.
    [[nodiscard]] Lines lines() const noexcept;

    /// Same input and same offsets.
    friend bool operator==(const Span& a, const Span& b) noexcept {
        return a.data_ == b.data_ && a.len_ == b.len_ && a.start_ == b.start_ && a.end_ == b.end_;
    }
    friend bool operator!=(const Span& a, const Span& b) noexcept { return !(a == b); }

  private:
    Span(const char* data, std::size_t len, std::size_t start, std::size_t end) noexcept
        : data_(data), len_(len), start_(start), end_(end) {}

    static bool is_boundary(std::string_view input, std::size_t at) noexcept {
        return at >= input.size() ||
               !detail::is_continuation(static_cast<unsigned char>(input[at]));
    }

    const char* data_;
    std::size_t len_;
    std::size_t start_;
    std::size_t end_;
};

namespace detail {

/// Input iterator over a line range; `Range::next()` gives the values. Compares equal to the
/// default-constructed end iterator once the range is exhausted.
template <class Range, class Value>
class LineIterator {
  public:
    using iterator_category = std::input_iterator_tag;
    using value_type = Value;
    using difference_type = std::ptrdiff_t;
    using pointer = const Value*;
    using reference = const Value&;

    LineIterator() = default;
    explicit LineIterator(const Range& range) : range_(range) { advance(); }

    reference operator*() const { return *current_; }
    pointer operator->() const { return &*current_; }
    LineIterator& operator++() {
        advance();
        return *this;
    }
    LineIterator operator++(int) {
        LineIterator before = *this;
        advance();
        return before;
    }
    friend bool operator==(const LineIterator& a, const LineIterator& b) {
        return a.current_.has_value() == b.current_.has_value();
    }
    friend bool operator!=(const LineIterator& a, const LineIterator& b) { return !(a == b); }

  private:
    void advance() { current_ = range_ ? range_->next() : std::nullopt; }

    std::optional<Range> range_;
    std::optional<Value> current_;
};

}  // namespace detail

/// The lines a span touches, as spans: each full line once, with its terminator. An empty span
/// inside the text yields the line that contains it; an empty span at the end of the input
/// yields nothing; a span ending just after a line break does not yield the next line.
///
/// Holds a copy of the span (not a reference), so it may outlive the span it came from.
class LinesSpan {
  public:
    /// Iterates the lines of `span`.
    explicit LinesSpan(const Span& span) noexcept : span_(span), cursor_(span.start()) {}

    /// The next line, or nothing when the span's lines are exhausted.
    std::optional<Span> next() noexcept {
        if (cursor_ >= span_.end() && cursor_ > span_.start()) {
            return std::nullopt;
        }
        const std::optional<Position> at = Position::new_(span_.input(), cursor_);
        if (!at || at->at_end()) {
            return std::nullopt;
        }
        const std::size_t line_end = at->find_line_end();
        const Span line = Span::new_internal(span_.input(), at->find_line_start(), line_end);
        cursor_ = line_end;
        return line;
    }

    using iterator = detail::LineIterator<LinesSpan, Span>;
    /// Iterator over the remaining lines (iterating a copy; this object does not move).
    [[nodiscard]] iterator begin() const { return iterator(*this); }
    /// The end iterator.
    [[nodiscard]] iterator end() const { return iterator(); }

  private:
    Span span_;
    std::size_t cursor_;
};

/// The lines a span touches, as text: `LinesSpan` yielding each line's `as_str()`.
class Lines {
  public:
    /// Iterates the lines of `span` as text.
    explicit Lines(const Span& span) noexcept : inner_(span) {}

    /// The next line's text, or nothing when exhausted.
    std::optional<std::string_view> next() noexcept {
        const std::optional<Span> line = inner_.next();
        if (!line) {
            return std::nullopt;
        }
        return line->as_str();
    }

    using iterator = detail::LineIterator<Lines, std::string_view>;
    /// Iterator over the remaining lines (iterating a copy; this object does not move).
    [[nodiscard]] iterator begin() const { return iterator(*this); }
    /// The end iterator.
    [[nodiscard]] iterator end() const { return iterator(); }

  private:
    LinesSpan inner_;
};

inline LinesSpan Span::lines_span() const noexcept {
    return LinesSpan(*this);
}

inline Lines Span::lines() const noexcept {
    return Lines(*this);
}

inline Span Position::span(const Position& other) const {
    if (!same_input(other)) {
        throw InternalError("span created from positions from different inputs");
    }
    return Span::new_internal(input(), pos_, other.pos_);
}

}  // namespace vorn

#endif
