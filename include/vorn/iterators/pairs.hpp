#ifndef VORN_ITERATORS_PAIRS_HPP
#define VORN_ITERATORS_PAIRS_HPP

#include <cstddef>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vorn/detail/pairs_data.hpp"
#include "vorn/internal_error.hpp"
#include "vorn/iterators/pair.hpp"
#include "vorn/queueable_token.hpp"

namespace vorn::iterators {

template <class R>
class FlatPairs;

/// A sequence of sibling pairs: the top level of a parse, or the children of one pair.
///
/// A window of indices into the parse's shared token queue: copying, taking children and
/// iterating copy no tokens and no text. It is a range (`for (auto pair : pairs)` iterates a
/// copy and leaves `pairs` as it was) and also a cursor (`next()` consumes).
template <class R>
class Pairs {
  public:
    /// The top-level pairs of a whole token queue over `input`, which must outlive the result.
    /// Throws `InternalError` if the queue is not properly nested.
    ///
    /// Complexity: linear in the queue (it is validated, since it comes from outside).
    [[nodiscard]] static Pairs new_(const std::vector<QueueableToken<R>>& queue,
                                    std::string_view input) {
        detail::validate_queue(queue);
        return from_parse(TokenQueue<R>(queue), input);
    }

    /// The top-level pairs of a queue produced by a `ParserState` over `input` (not validated).
    [[nodiscard]] static Pairs from_parse(TokenQueue<R> queue,
                                          std::string_view input) {
        const std::size_t end = queue.size();
        return Pairs(detail::SharedPairsData<R>(std::move(queue), input), 0, end);
    }

    /// The pairs whose `Start` tokens begin the sibling chain at queue index `start`, up to
    /// (not including) index `end`, of `data`.
    ///
    /// Complexity: linear in the number of siblings (they are counted up front).
    Pairs(detail::SharedPairsData<R> data, std::size_t start, std::size_t end)
        : data_(std::move(data)), start_(start), end_(end) {
        const auto& queue = data_->queue;
        for (std::size_t i = start_; i < end_; i = queue[i].end_token_index() + 1) {
            if (!queue[i].is_start()) {
                detail::throw_unreachable();
            }
            ++count_;
        }
    }

    /// The next pair without consuming it, or nothing when exhausted.
    [[nodiscard]] std::optional<Pair<R>> peek() const {
        if (start_ >= end_) {
            return std::nullopt;
        }
        return Pair<R>(data_, start_);
    }

    /// The next pair, consuming it, or nothing when exhausted.
    std::optional<Pair<R>> next() {
        if (start_ >= end_) {
            return std::nullopt;
        }
        Pair<R> pair(data_, start_);
        start_ = pair.pair() + 1;
        --count_;
        return pair;
    }

    /// The number of pairs not yet yielded.
    [[nodiscard]] std::size_t len() const noexcept { return count_; }

    /// True if no pair remains.
    [[nodiscard]] bool is_empty() const noexcept { return count_ == 0; }

    /// The queue index of the next pair's `End` token.
    [[nodiscard]] std::size_t pair() const {
        const auto& token = data_->queue.at(start_);
        if (!token.is_start()) {
            detail::throw_unreachable();
        }
        return token.end_token_index();
    }

    /// Every pair of this range, at any depth, in document order.
    [[nodiscard]] FlatPairs<R> flatten() const { return FlatPairs<R>(data_, start_, end_); }

    /// The input text the pairs refer into.
    [[nodiscard]] std::string_view get_input() const noexcept { return data_->input; }

    /// The whole token queue of the parse.
    [[nodiscard]] const TokenQueue<R>& tokens() const noexcept {
        return data_->queue;
    }

    /// The alternate text forms of the remaining pairs, joined with ", " inside brackets:
    /// `[a(0, 1), b(1, 2, [c(1, 2)])]`.
    [[nodiscard]] std::string to_alternate_string() const {
        std::string out = "[";
        bool first = true;
        for (const Pair<R>& pair : *this) {
            if (!first) {
                out += ", ";
            }
            first = false;
            out += pair.to_alternate_string();
        }
        out += ']';
        return out;
    }

    /// Input iterator over the remaining pairs (iterating a copy; this object does not move).
    class iterator {
      public:
        using iterator_category = std::input_iterator_tag;
        using value_type = Pair<R>;
        using difference_type = std::ptrdiff_t;
        using pointer = const Pair<R>*;
        using reference = const Pair<R>&;

        iterator() = default;
        explicit iterator(const Pairs& pairs) : rest_(pairs) { current_ = rest_->next(); }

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
        std::optional<Pairs> rest_;
        std::optional<Pair<R>> current_;
    };

    /// The first remaining pair.
    [[nodiscard]] iterator begin() const { return iterator(*this); }
    /// The end iterator.
    [[nodiscard]] iterator end() const { return iterator(); }

  private:
    detail::SharedPairsData<R> data_;
    std::size_t start_;
    std::size_t end_;
    std::size_t count_ = 0;
};

template <class R>
Pairs<R> Pair<R>::into_inner() const {
    return Pairs<R>(data_, start_ + 1, pair());
}

template <class R>
std::string Pair<R>::to_alternate_string() const {
    // Walk the tokens once; see the class documentation for the form.
    const auto& queue = data_->queue;
    const std::size_t last = pair();
    std::string out;
    for (std::size_t i = start_; i <= last; ++i) {
        const QueueableToken<R>& token = queue[i];
        if (token.is_start()) {
            if (i > start_) {
                out += queue[i - 1].is_start() ? ", [" : ", ";
            }
            const QueueableToken<R>& closing = queue[token.end_token_index()];
            out += rule_name(closing.rule());
            out += '(';
            out += std::to_string(token.input_pos());
            out += ", ";
            out += std::to_string(closing.input_pos());
        } else {
            // The token before an `End` is its own `Start` unless the pair has children.
            out += queue[i - 1].is_end() ? "])" : ")";
        }
    }
    return out;
}

}  // namespace vorn::iterators

#include "vorn/iterators/flat_pairs.hpp"

#endif
