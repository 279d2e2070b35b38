#ifndef VORN_ITERATORS_PAIR_HPP
#define VORN_ITERATORS_PAIR_HPP

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>

#include "vorn/detail/pairs_data.hpp"
#include "vorn/internal_error.hpp"
#include "vorn/span.hpp"
#include "vorn/write_text.hpp"

namespace vorn::detail {
struct PairAccess;
}  // namespace vorn::detail

namespace vorn::iterators {

template <class R>
class Pairs;

/// One matched rule of a finished parse: a `Start`/`End` couple of the shared token queue,
/// with its rule, text and span. Copying shares the queue (see Note [shared parse result]);
/// the input text must outlive the pair.
template <class R>
class Pair {
  public:
    /// The pair whose `Start` token is at queue index `start` of `data`.
    Pair(detail::SharedPairsData<R> data, std::size_t start) noexcept
        : data_(std::move(data)), start_(start) {}

    /// The queue index of this pair's `End` token.
    [[nodiscard]] std::size_t pair() const {
        const auto& token = data_->queue[start_];
        if (!token.is_start()) {
            detail::throw_unreachable();
        }
        return token.end_token_index();
    }

    /// The byte offset stored in the token at queue index `i`.
    [[nodiscard]] std::size_t pos(std::size_t i) const { return data_->queue.at(i).input_pos(); }

    /// The matched rule.
    [[nodiscard]] R as_rule() const {
        const auto& token = data_->queue[pair()];
        if (!token.is_end()) {
            detail::throw_unreachable();
        }
        return token.rule();
    }

    /// The matched text.
    [[nodiscard]] std::string_view as_str() const {
        const std::size_t from = start_offset();
        return data_->input.substr(from, end_offset() - from);
    }

    /// The matched span.
    [[nodiscard]] Span as_span() const {
        return Span::new_internal(data_->input, start_offset(), end_offset());
    }

    /// The 1-based (line, column) where the pair starts, found through the parse's shared line
    /// index (a binary search over line starts, not a walk from the input's start).
    [[nodiscard]] std::pair<std::size_t, std::size_t> line_col() const {
        return data_->line_index().line_col(data_->input, start_offset());
    }

    /// The children of this pair, in order.
    [[nodiscard]] Pairs<R> into_inner() const;

    /// The alternate text form: `rule(start, end)` without children,
    /// `rule(start, end, [child, child])` with them, children in alternate form. `rule` is the
    /// rule's name, `rule_name(r)` found by argument-dependent lookup.
    ///
    /// Complexity: linear in the pair's tokens; no recursion, so any depth is fine.
    [[nodiscard]] std::string to_alternate_string() const;

    /// The same pair of the same parse.
    friend bool operator==(const Pair& a, const Pair& b) noexcept {
        return a.data_.get() == b.data_.get() && a.start_ == b.start_;
    }
    friend bool operator!=(const Pair& a, const Pair& b) noexcept { return !(a == b); }

    /// Writes the plain text form: the matched text, undecorated.
    friend std::ostream& operator<<(std::ostream& out, const Pair& pair) {
        return write_text(out, pair.as_str());
    }

  private:
    // The typed views walk a pair's children in place (vorn/view.hpp).
    friend detail::PairAccess;

    std::size_t start_offset() const { return data_->queue[start_].input_pos(); }
    std::size_t end_offset() const { return data_->queue[pair()].input_pos(); }

    detail::SharedPairsData<R> data_;
    std::size_t start_;
};

/// The plain text form of `pair`: its matched text.
template <class R>
std::string to_string(const Pair<R>& pair) {
    return std::string(pair.as_str());
}

}  // namespace vorn::iterators

#include "vorn/iterators/pairs.hpp"

#endif
