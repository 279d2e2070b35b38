#ifndef VORN_ITERATORS_FLAT_PAIRS_HPP
#define VORN_ITERATORS_FLAT_PAIRS_HPP

#include <cstddef>
#include <iterator>
#include <optional>
#include <utility>

#include "vorn/detail/pairs_data.hpp"
#include "vorn/iterators/pair.hpp"

namespace vorn::iterators {

/// Every pair of a range of the queue, in document order (parents before their children),
/// regardless of depth.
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

    /// Input iterator over the remaining pairs (iterating a copy; this object does not move).
    class iterator {
      public:
        using iterator_category = std::input_iterator_tag;
        using value_type = Pair<R>;
        using difference_type = std::ptrdiff_t;
        using pointer = const Pair<R>*;
        using reference = const Pair<R>&;

        iterator() = default;
        explicit iterator(const FlatPairs& pairs) : rest_(pairs) { current_ = rest_->next(); }

        reference operator*() const { return *current_; }
        pointer operator->() const { return &*current_; }
        iterator& operator++() {
            current_ = rest_->next();
            return *this;
        }
        friend bool operator==(const iterator& a, const iterator& b) {
            return a.current_.has_value() == b.current_.has_value();
        }
        friend bool operator!=(const iterator& a, const iterator& b) { return !(a == b); }

      private:
        std::optional<FlatPairs> rest_;
        std::optional<Pair<R>> current_;
    };

    /// The first remaining pair.
    [[nodiscard]] iterator begin() const { return iterator(*this); }
    /// The end iterator.
    [[nodiscard]] iterator end() const { return iterator(); }

  private:
    void skip_to_start() noexcept {
        while (start_ < end_ && !data_->queue[start_].is_start()) {
            ++start_;
        }
    }

    detail::SharedPairsData<R> data_;
    std::size_t start_;
    std::size_t end_;
};

}  // namespace vorn::iterators

#endif
