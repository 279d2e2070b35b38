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
#include "vorn/iterators/pair_iterator.hpp"
#include "vorn/queueable_token.hpp"

namespace vorn::iterators {

template <class R>
class FlatPairs;
template <class R>
class RulePairs;

/// A sequence of sibling pairs: the top level of a parse, or the children of one pair.
///
/// A window of indices into the parse's shared token queue: copying, taking children and
/// iterating copy no tokens and no text. It is a forward range of `Pair` values (`for (auto
/// pair : pairs)` and the standard algorithms iterate it and leave `pairs` as it was; a sized,
/// borrowed `std::ranges::forward_range` to C++20 code) and also a cursor (`next()`
/// consumes).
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
    [[nodiscard]] static Pairs from_parse(TokenQueue<R> queue, std::string_view input) {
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
    /// The number of pairs not yet yielded: `len()` under its standard name.
    [[nodiscard]] std::size_t size() const noexcept { return count_; }

    /// True if no pair remains.
    [[nodiscard]] bool is_empty() const noexcept { return count_ == 0; }
    /// True if no pair remains: `is_empty()` under its standard name.
    [[nodiscard]] bool empty() const noexcept { return count_ == 0; }

    /// The remaining pair at index `n` (0 for the next one), without consuming anything, or
    /// nothing when fewer than `n + 1` remain.
    ///
    /// Complexity: linear in `n` (siblings are found by skipping whole pairs).
    [[nodiscard]] std::optional<Pair<R>> nth(std::size_t n) const {
        if (n >= count_) {
            return std::nullopt;
        }
        std::size_t at = start_;
        for (; n > 0; --n) {
            at = data_->queue[at].end_token_index() + 1;
        }
        return Pair<R>(data_, at);
    }

    /// The remaining pairs of rule `rule`, in order, as a lazy range: nothing is searched
    /// until it is iterated, and this object does not move.
    [[nodiscard]] RulePairs<R> of_rule(R rule) const {
        return RulePairs<R>(data_, start_, end_, rule);
    }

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
    [[nodiscard]] const TokenQueue<R>& tokens() const noexcept { return data_->queue; }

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

    /// A forward iterator over the remaining pairs; see Note [pair iterators].
    using iterator = PairIterator<R, detail::SiblingStep>;
    /// The same iterator: pairs are read-only.
    using const_iterator = iterator;

    /// The first remaining pair (iterating leaves this object as it is).
    [[nodiscard]] iterator begin() const { return iterator(data_, start_); }
    /// The end iterator.
    [[nodiscard]] iterator end() const noexcept { return iterator::end_at(end_); }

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
#include "vorn/iterators/rule_pairs.hpp"

#if __cplusplus >= 202002L
#include <ranges>

// The pair ranges are views: copying one copies a handle and two indices, whatever its length.
// And every pair iterator holds its own handle on the parse (Note [pair iterators]), so an
// iterator outlives the range it came from: they are borrowed ranges too. Declared views,
// they go into range adaptors by copy, with no `owning_view` around them.
namespace std::ranges {
template <class R>
inline constexpr bool enable_view<vorn::iterators::Pairs<R>> = true;
template <class R>
inline constexpr bool enable_view<vorn::iterators::FlatPairs<R>> = true;
template <class R>
inline constexpr bool enable_view<vorn::iterators::RulePairs<R>> = true;
template <class R>
inline constexpr bool enable_borrowed_range<vorn::iterators::Pairs<R>> = true;
template <class R>
inline constexpr bool enable_borrowed_range<vorn::iterators::FlatPairs<R>> = true;
template <class R>
inline constexpr bool enable_borrowed_range<vorn::iterators::RulePairs<R>> = true;
}  // namespace std::ranges
#endif

#endif
