#ifndef VORN_ITERATORS_RULE_PAIRS_HPP
#define VORN_ITERATORS_RULE_PAIRS_HPP

#include <cstddef>
#include <optional>
#include <utility>

#include "vorn/detail/pairs_data.hpp"
#include "vorn/iterators/pair.hpp"
#include "vorn/iterators/pair_iterator.hpp"

namespace vorn::iterators {

/// The pairs of one rule among a sequence of siblings, in order: what `Pairs::of_rule` returns.
/// A lazy forward range of `Pair` values: each step skips the siblings of other rules (whole
/// pairs, never their children), and nothing is searched before it is iterated.
template <class R>
class RulePairs {
  public:
    /// The siblings of rule `rule` in the chain starting at queue index `start`, before `end`,
    /// of `data`.
    RulePairs(detail::SharedPairsData<R> data, std::size_t start, std::size_t end, R rule) noexcept
        : data_(std::move(data)), start_(start), end_(end), rule_(rule) {}

    /// A forward iterator over the pairs; see Note [pair iterators].
    using iterator = PairIterator<R, detail::RuleStep<R>>;
    /// The same iterator: pairs are read-only.
    using const_iterator = iterator;

    /// The first pair of the rule. Complexity: linear in the siblings before it.
    [[nodiscard]] iterator begin() const {
        return iterator(data_, start_, detail::RuleStep<R>{end_, rule_});
    }
    /// The end iterator.
    [[nodiscard]] iterator end() const noexcept { return iterator::end_at(end_); }

    /// The first pair of the rule, or nothing if there is none. Complexity: linear in the
    /// siblings before it.
    [[nodiscard]] std::optional<Pair<R>> first() const {
        const iterator it = begin();
        if (it == end()) {
            return std::nullopt;
        }
        return *it;
    }

  private:
    detail::SharedPairsData<R> data_;
    std::size_t start_;
    std::size_t end_;
    R rule_;
};

}  // namespace vorn::iterators

#endif
