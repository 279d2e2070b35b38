#ifndef VORN_ITERATORS_PAIR_ITERATOR_HPP
#define VORN_ITERATORS_PAIR_ITERATOR_HPP

#include <cstddef>
#include <iterator>
#include <utility>

#include "vorn/detail/pairs_data.hpp"
#include "vorn/token_queue.hpp"

// Note [pair iterators]
// An iterator over pairs is a queue index (the `Start` token of the pair it denotes) and a
// handle on the parse's shared block; a step policy says which `Start` comes next: the next
// sibling, the next pair at any depth, or the next sibling of one rule. Two iterators over the
// same range are equal when they stand at the same index, so copies iterate independently and
// `++` on one leaves the other where it was: the iterators are multipass.
//
// Dereferencing makes a `Pair` (a handle and an index) by value: there is no stored `Pair` to
// refer to. That makes `reference` a value type, which C++20 allows of a forward iterator
// (`iterator_concept` says forward) but the C++17 requirements do not (a forward iterator's
// `reference` must be a real reference), so to C++17 code the category is input, as it is for
// other iterators that compute their elements. `operator->` returns a small proxy holding the
// `Pair`.
//
// The iterator holds its own handle, so it stays valid when the range it came from is gone
// (the ranges are borrowed ranges to C++20 code). An end iterator needs no handle: it is
// only compared.

namespace vorn::detail {

// Each step has `first(queue, index)`, the first `Start` it accepts at or after `index` (or the
// range's end), and `next(queue, index)`, the `Start` it moves to from the pair at `index`.

/// The step from one pair to its next sibling.
struct SiblingStep {
    template <class R>
    [[nodiscard]] std::size_t first(const TokenQueue<R>& /*queue*/,
                                    std::size_t index) const noexcept {
        return index;
    }
    template <class R>
    [[nodiscard]] std::size_t next(const TokenQueue<R>& queue, std::size_t index) const noexcept {
        return queue[index].end_token_index() + 1;
    }
};

/// The step from one pair to the next one at any depth (the next `Start` before `end`).
struct FlatStep {
    template <class R>
    [[nodiscard]] std::size_t first(const TokenQueue<R>& queue, std::size_t index) const noexcept {
        while (index < end && !queue[index].is_start()) {
            ++index;
        }
        return index;
    }
    template <class R>
    [[nodiscard]] std::size_t next(const TokenQueue<R>& queue, std::size_t index) const noexcept {
        return first(queue, index + 1);
    }

    std::size_t end = 0;
};

/// The step from one pair to its next sibling of rule `rule` (before `end`).
template <class R>
struct RuleStep {
    [[nodiscard]] std::size_t first(const TokenQueue<R>& queue, std::size_t index) const noexcept {
        while (index < end && queue[queue[index].end_token_index()].rule() != rule) {
            index = queue[index].end_token_index() + 1;
        }
        return index;
    }
    [[nodiscard]] std::size_t next(const TokenQueue<R>& queue, std::size_t index) const noexcept {
        return first(queue, queue[index].end_token_index() + 1);
    }

    std::size_t end = 0;
    R rule{};
};

}  // namespace vorn::detail

namespace vorn::iterators {

template <class R>
class Pair;

/// A forward iterator over the pairs of a parse, as `Pairs`, `FlatPairs` and `RulePairs`
/// iterate them; `Step` chooses the next pair. Dereferencing yields a `Pair` by value. See
/// Note [pair iterators].
template <class R, class Step>
class PairIterator : private Step {
  public:
    /// What `operator->` returns: the dereferenced pair, held for the expression.
    class ArrowProxy {
      public:
        /// The pair.
        const Pair<R>* operator->() const noexcept { return &pair_; }

      private:
        friend PairIterator;
        explicit ArrowProxy(Pair<R> pair) noexcept : pair_(std::move(pair)) {}
        Pair<R> pair_;
    };

    /// Forward to C++20 code (multipass, compared by position).
    using iterator_concept = std::forward_iterator_tag;
    /// Input to C++17 code, whose forward iterators must yield real references.
    using iterator_category = std::input_iterator_tag;
    /// A pair.
    using value_type = Pair<R>;
    /// A count of pairs.
    using difference_type = std::ptrdiff_t;
    /// The proxy `operator->` returns.
    using pointer = ArrowProxy;
    /// A pair by value: see Note [pair iterators].
    using reference = Pair<R>;

    /// An iterator that denotes nothing; equal to every other default-constructed one.
    PairIterator() = default;

    /// The iterator at the first pair that `step` accepts at or after the `Start` at queue
    /// index `index` of `data`.
    PairIterator(detail::SharedPairsData<R> data, std::size_t index, Step step = Step())
        : Step(std::move(step)), data_(std::move(data)) {
        index_ = Step::first(data_->queue, index);
    }

    /// The end iterator at queue index `end`: compared with, never dereferenced.
    [[nodiscard]] static PairIterator end_at(std::size_t end) noexcept {
        PairIterator it;
        it.index_ = end;
        return it;
    }

    /// The pair this iterator denotes. Precondition: not an end iterator.
    [[nodiscard]] reference operator*() const noexcept { return Pair<R>(data_, index_); }
    /// The pair this iterator denotes, for member access.
    [[nodiscard]] pointer operator->() const noexcept { return ArrowProxy(**this); }

    /// Moves to the next pair.
    PairIterator& operator++() noexcept {
        index_ = Step::next(data_->queue, index_);
        return *this;
    }
    /// Moves to the next pair, returning the iterator as it was.
    PairIterator operator++(int) noexcept {
        PairIterator before = *this;
        ++*this;
        return before;
    }

    /// Both denote the same pair, or both are at the end. Iterators of different ranges do not
    /// compare meaningfully.
    friend bool operator==(const PairIterator& a, const PairIterator& b) noexcept {
        return a.index_ == b.index_;
    }
    friend bool operator!=(const PairIterator& a, const PairIterator& b) noexcept {
        return !(a == b);
    }

  private:
    detail::SharedPairsData<R> data_;
    std::size_t index_ = 0;
};

}  // namespace vorn::iterators

#include "vorn/iterators/pair.hpp"

#endif
