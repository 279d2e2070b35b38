#ifndef VORN_VIEW_HPP
#define VORN_VIEW_HPP

#include <cstddef>
#include <iterator>
#include <optional>
#include <string_view>
#include <utility>

#include "vorn/detail/pairs_data.hpp"
#include "vorn/error.hpp"
#include "vorn/internal_error.hpp"
#include "vorn/iterators/pair.hpp"
#include "vorn/iterators/pair_iterator.hpp"
#include "vorn/iterators/pairs.hpp"
#include "vorn/result.hpp"
#include "vorn/span.hpp"

// Note [typed views]
// A generated parser declares one view type per rule that makes pairs (`views::member`), a
// `View` holding one `Pair` of that rule, with an accessor per child the grammar's shape gives
// the pair. A view is the pair and nothing more: it copies no text and allocates nothing, and
// its accessors walk the pair's children in the shared token queue where they are, skipping
// whole pairs of other rules, as `Pairs::of_rule` does.
//
// The three functions below give the three shapes of accessor: `one_child` (exactly one),
// `optional_child` (zero or one) and `children` (a range, for zero or more and one or more),
// each for the children of one view type's rule. Each may skip the first `skip` of them: a tag
// that names the second `string` of a pair is the `string` child after one skipped.
//
// The grammar's shape promises what `one_child` and `optional_child` find; a pair made by
// another parser, or by hand, can break the promise, and then `one_child` throws
// `InternalError` where it finds none (it never reads past the pair's children).

namespace vorn::detail {

// The typed views' way into a pair's place in the queue.
struct PairAccess {
    template <class R>
    [[nodiscard]] static const SharedPairsData<R>& data(const iterators::Pair<R>& pair) noexcept {
        return pair.data_;
    }
    template <class R>
    [[nodiscard]] static std::size_t start(const iterators::Pair<R>& pair) noexcept {
        return pair.start_;
    }
};

}  // namespace vorn::detail

namespace vorn {

/// What every generated view is: one pair of a finished parse, of the rule the view type is
/// named after, with its text, span and position. Copying copies a handle on the parse (see
/// Note [shared parse result]); the input text must outlive the view. See Note [typed views].
///
/// `R` is the grammar's rule enumeration.
template <class R>
class View {
  public:
    /// The grammar's rule enumeration.
    using rule_type = R;

    /// The view of `pair`. Precondition: `pair` is of the rule the view type is named after
    /// (the generated parser's `parse_view` checks that of the pair it returns).
    explicit View(iterators::Pair<R> pair) noexcept : pair_(std::move(pair)) {}

    /// The pair the view stands for.
    [[nodiscard]] const iterators::Pair<R>& pair() const noexcept { return pair_; }

    /// The matched text.
    [[nodiscard]] std::string_view text() const { return pair_.as_str(); }

    /// The matched span.
    [[nodiscard]] Span span() const { return pair_.as_span(); }

    /// The 1-based (line, column) where the pair starts.
    [[nodiscard]] std::pair<std::size_t, std::size_t> line_col() const { return pair_.line_col(); }

    /// True if the pair holds a child of the view type `V`: what tells apart the alternatives
    /// of a rule whose alternatives hold different children.
    ///
    /// Complexity: linear in the children before the first one of `V`.
    template <class V>
    [[nodiscard]] bool is() const;

    /// The first child of the view type `V`. Throws `InternalError` if there is none:
    /// ask `is<V>()` first where the grammar does not promise one.
    ///
    /// Complexity: linear in the children before it.
    template <class V>
    [[nodiscard]] V as() const;

  private:
    iterators::Pair<R> pair_;
};

/// The children of one view's pair of the view type `V`'s rule, in order, as views: a lazy
/// forward range iterating the token queue in place (each step skips whole pairs of other
/// rules; nothing is searched before it is iterated). What the accessor of a child that comes
/// zero or more, or one or more, times returns.
///
/// There is no `size()`: counting walks the children (`count()` does, in linear time).
template <class V>
class ViewRange {
    using R = typename V::rule_type;
    // The step that `Pairs::of_rule` takes: to the next sibling of one rule.
    using Base = iterators::PairIterator<R, detail::RuleStep<R>>;

  public:
    /// A forward iterator over the views (input to C++17 code, as pair iterators are; see Note
    /// [pair iterators]). Dereferencing makes the view by value.
    class iterator {
      public:
        /// What `operator->` returns: the view, held for the expression.
        class ArrowProxy {
          public:
            /// The view.
            const V* operator->() const noexcept { return &view_; }

          private:
            friend iterator;
            explicit ArrowProxy(V view) noexcept : view_(std::move(view)) {}
            V view_;
        };

        /// Forward to C++20 code.
        using iterator_concept = std::forward_iterator_tag;
        /// Input to C++17 code: the views are made, not stored.
        using iterator_category = std::input_iterator_tag;
        /// A view.
        using value_type = V;
        /// A count of views.
        using difference_type = std::ptrdiff_t;
        /// The proxy `operator->` returns: views are made on dereference.
        using pointer = ArrowProxy;
        /// A view by value.
        using reference = value_type;

        /// An iterator that denotes nothing.
        iterator() = default;

        /// The view this iterator denotes. Precondition: not an end iterator.
        [[nodiscard]] reference operator*() const noexcept { return V(*base_); }
        /// The view this iterator denotes, for member access.
        [[nodiscard]] pointer operator->() const noexcept { return ArrowProxy(**this); }

        /// Moves to the next view.
        iterator& operator++() noexcept {
            ++base_;
            return *this;
        }
        /// Moves to the next view, returning the iterator as it was.
        iterator operator++(int) noexcept {
            iterator before = *this;
            ++base_;
            return before;
        }

        /// Both denote the same child, or both are at the end.
        friend bool operator==(const iterator& a, const iterator& b) noexcept {
            return a.base_ == b.base_;
        }
        friend bool operator!=(const iterator& a, const iterator& b) noexcept { return !(a == b); }

      private:
        friend ViewRange;
        explicit iterator(Base base) noexcept : base_(std::move(base)) {}
        Base base_;
    };
    /// The same iterator: views are read-only.
    using const_iterator = iterator;

    /// The children of `parent` of `V`'s rule, after the first `skip` of them.
    ViewRange(const iterators::Pair<R>& parent, std::size_t skip)
        : data_(detail::PairAccess::data(parent)),
          first_(detail::PairAccess::start(parent) + 1),
          end_(parent.pair()),
          skip_(skip) {}

    /// The first view. Complexity: linear in the children before it.
    [[nodiscard]] iterator begin() const {
        iterator it(Base(data_, first_, detail::RuleStep<R>{end_, V::view_rule}));
        for (std::size_t i = 0; i < skip_ && it != end(); ++i) {
            ++it;
        }
        return it;
    }
    /// The end iterator.
    [[nodiscard]] iterator end() const noexcept { return iterator(Base::end_at(end_)); }

    /// True if there is no view. Complexity: as `begin()`.
    [[nodiscard]] bool empty() const { return begin() == end(); }

    /// The number of views. Complexity: linear in the parent's children.
    [[nodiscard]] std::size_t count() const {
        std::size_t n = 0;
        for (iterator it = begin(); it != end(); ++it) {
            ++n;
        }
        return n;
    }

  private:
    detail::SharedPairsData<R> data_;
    std::size_t first_;
    std::size_t end_;
    std::size_t skip_;
};

/// The children of `parent`'s pair of the view type `V`, after the first `skip`.
/// Complexity: constant (the range is lazy).
template <class V, class R>
[[nodiscard]] ViewRange<V> children(const View<R>& parent, std::size_t skip = 0) {
    return ViewRange<V>(parent.pair(), skip);
}

/// The child of `parent`'s pair of the view type `V` after the first `skip`, or
/// nothing. Complexity: linear in the children before it.
template <class V, class R>
[[nodiscard]] std::optional<V> optional_child(const View<R>& parent, std::size_t skip = 0) {
    const ViewRange<V> range(parent.pair(), skip);
    const auto it = range.begin();
    if (it == range.end()) {
        return std::nullopt;
    }
    return *it;
}

/// The child of `parent`'s pair of the view type `V` after the first `skip`, which
/// the grammar's shape says is there. Throws `InternalError` if it is not (see Note [typed
/// views]). Complexity: linear in the children before it.
template <class V, class R>
[[nodiscard]] V one_child(const View<R>& parent, std::size_t skip = 0) {
    const ViewRange<V> range(parent.pair(), skip);
    const auto it = range.begin();
    if (it == range.end()) {
        detail::throw_unreachable();
    }
    return *it;
}

/// The view `V` of the one pair of a parse from `V`'s rule, or the parse's error: what the
/// generated parser's `parse_view` returns. Throws `InternalError` if the parse holds anything
/// but one pair of that rule.
template <class V, class R>
[[nodiscard]] Result<V, error::Error<R>> view_result(
    Result<iterators::Pairs<R>, error::Error<R>> parsed) {
    using Outcome = Result<V, error::Error<R>>;
    if (!parsed.has_value()) {
        return Outcome::err(std::move(parsed).error());
    }
    const iterators::Pairs<R>& pairs = parsed.value();
    std::optional<iterators::Pair<R>> pair = pairs.peek();
    if (!pair || pairs.len() != 1 || pair->as_rule() != V::view_rule) {
        detail::throw_unreachable();
    }
    return Outcome::ok(V(std::move(*pair)));
}

/// Calls `f` with the view of each child of `parent`'s pair, in order, whatever its rule:
/// `visit_view(child, f)` of the generated parser, found by argument-dependent lookup, for
/// each. `f` takes every view type (a generic lambda, or overloads with a template).
template <class R, class F>
void visit_children(const View<R>& parent, F&& f) {
    const iterators::Pair<R>& pair = parent.pair();
    const auto& queue = detail::PairAccess::data(pair)->queue;
    const std::size_t end = pair.pair();
    for (std::size_t i = detail::PairAccess::start(pair) + 1; i < end;
         i = queue[i].end_token_index() + 1) {
        visit_view(iterators::Pair<R>(detail::PairAccess::data(pair), i), f);
    }
}

template <class R>
template <class V>
bool View<R>::is() const {
    const ViewRange<V> range(pair_, 0);
    return range.begin() != range.end();
}

template <class R>
template <class V>
V View<R>::as() const {
    return one_child<V>(*this);
}

}  // namespace vorn

#if __cplusplus >= 202002L
#include <ranges>

// Like the pair ranges, a view range is a handle and three indices, and its iterators hold their
// own handle on the parse: a view and a borrowed range.
namespace std::ranges {
template <class V>
inline constexpr bool enable_view<vorn::ViewRange<V>> = true;
template <class V>
inline constexpr bool enable_borrowed_range<vorn::ViewRange<V>> = true;
}  // namespace std::ranges
#endif

#endif
