#ifndef VORN_ITERATORS_FLAT_PAIRS_HPP
#define VORN_ITERATORS_FLAT_PAIRS_HPP

#include <cstddef>
#include <iterator>
#include <optional>
#include <utility>

#include "vorn/detail/pairs_data.hpp"
#include "vorn/iterators/pair.hpp"
#include "vorn/iterators/pair_iterator.hpp"

namespace vorn::iterators {

/// Every pair of a range of the queue, in document order (parents before their children),
/// regardless of depth. A forward range of `Pair` values, as `Pairs` is, and a cursor
/// (`next()` consumes).
template <class R>
class FlatPairs {
  public:
    /// The pairs whose `Start` tokens lie in queue indices `[start, end)` of `data`.
    FlatPairs(detail::SharedPairsData<R> data, std::size_t start, std::size_t end) noexcept
        : data_(std::move(data)), start_(start), end_(end) {
        skip_to_start();
    }

    /// The next pair, or nothing when exhausted.
    std::optional<Pair<R>> next() {
        if (start_ >= end_) {
            return std::nullopt;
        }
        Pair<R> pair(data_, start_);
        ++start_;
        skip_to_start();
        return pair;
    }

    /// The number of pairs not yet yielded.
    [[nodiscard]] std::size_t len() const noexcept { return (end_ - start_) / 2; }
    /// The number of pairs not yet yielded: `len()` under its standard name.
    [[nodiscard]] std::size_t size() const noexcept { return len(); }

    /// True if no pair remains.
    [[nodiscard]] bool is_empty() const noexcept { return start_ >= end_; }
    /// True if no pair remains: `is_empty()` under its standard name.
    [[nodiscard]] bool empty() const noexcept { return is_empty(); }

    /// A forward iterator over the remaining pairs; see Note [pair iterators].
    using iterator = PairIterator<R, detail::FlatStep>;
    /// The same iterator: pairs are read-only.
    using const_iterator = iterator;

    /// The first remaining pair (iterating leaves this object as it is).
    [[nodiscard]] iterator begin() const { return iterator(data_, start_, detail::FlatStep{end_}); }
    /// The end iterator.
    [[nodiscard]] iterator end() const noexcept { return iterator::end_at(end_); }

  private:
    void skip_to_start() noexcept { start_ = detail::FlatStep{end_}.first(data_->queue, start_); }

    detail::SharedPairsData<R> data_;
    std::size_t start_;
    std::size_t end_;
};

}  // namespace vorn::iterators

#endif
