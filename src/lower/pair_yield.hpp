#ifndef VORN_LOWER_PAIR_YIELD_HPP
#define VORN_LOWER_PAIR_YIELD_HPP

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

/// What the pair-shape analysis computes for an expression (see Note [pair shapes]): the runs
/// of pairs of each child rule it makes, with their counts and tags. Internal to the analysis
/// (src/lower/pair_shape.cpp).
namespace vorn_lower::pair_yield {

/// No upper bound, as a count's `max`.
inline constexpr std::uint32_t unbounded = std::numeric_limits<std::uint32_t>::max();

/// How many pairs: from `min` to `max`, `unbounded` meaning no upper bound.
struct Count {
    std::uint32_t min = 0;  ///< the fewest
    std::uint32_t max = 0;  ///< the most, or `unbounded`

    /// Same bounds.
    friend bool operator==(const Count& a, const Count& b) {
        return a.min == b.min && a.max == b.max;
    }
};

/// The counts of two in a row, bounds saturating at `unbounded`.
[[nodiscard]] Count operator+(Count a, Count b);
/// The counts of `a` repeated `b` times, bounds saturating at `unbounded`.
[[nodiscard]] Count operator*(Count a, Count b);
/// The counts of either of two alternatives.
[[nodiscard]] Count either(Count a, Count b);
/// Whether `count` is one finite number.
[[nodiscard]] bool is_fixed(Count count);
/// `old` and `now` as one count, each bound that moved from `old` going as far as it can (0, or
/// `unbounded`): what ends an iteration to a fixed point in few rounds.
[[nodiscard]] Count widen(Count old, Count now);
/// The saturating sum of two counts' bounds.
[[nodiscard]] std::uint32_t saturating_add(std::uint32_t a, std::uint32_t b);

/// Exactly one.
inline constexpr Count exactly_one{1, 1};
/// Zero or more.
inline constexpr Count any_number{0, unbounded};

/// A tag on a run of pairs: its name (without `#`), where it is, the rule whose body holds it.
struct SlotTag {
    std::string_view name;    ///< without `#`
    std::size_t offset = 0;   ///< of its `#` in the grammar text
    std::string_view holder;  ///< the rule whose body holds it
};

/// A run of pairs of one rule.
struct Slot {
    Count count;                 ///< how many
    std::size_t use = 0;         ///< offset of the first call that makes them
    std::optional<SlotTag> tag;  ///< the tag naming them, if any
};

/// The runs of one child rule's pairs, in the order they are made. With `all_or_none`, the
/// runs are there all together, each with its count, or not at all (`(#a = x ~ #b = x)?`),
/// which leaves their places fixed.
struct Layout {
    std::string_view rule;     ///< the child rule
    std::vector<Slot> slots;   ///< its runs, in order
    bool all_or_none = false;  ///< the runs may all be missing together

    /// The count of all the runs.
    [[nodiscard]] Count total() const;

    /// The count of `slot`, one of the runs, on its own.
    [[nodiscard]] Count count_of(const Slot& slot) const {
        return all_or_none ? Count{0, slot.count.max} : slot.count;
    }

    /// Makes each run's count say on its own that the runs may all be missing, as the runs
    /// that come after them need.
    void settle();

    /// The smallest offset of the runs' first uses.
    [[nodiscard]] std::size_t first_use() const;
};

/// What an expression makes: nothing at all when it cannot match (`matches` false, the start
/// of every recursion), otherwise the layouts of its child rules in the order first made.
struct Yield {
    bool matches = true;                                      ///< it can match
    std::vector<Layout> layouts;                              ///< one per child rule
    std::unordered_map<std::string_view, std::size_t> index;  ///< of `layouts`, by rule

    /// What an expression that never matches makes.
    [[nodiscard]] static Yield never() {
        Yield yield;
        yield.matches = false;
        return yield;
    }

    /// The layout of `rule`, or nullptr.
    [[nodiscard]] Layout* find(std::string_view rule);
    /// The layout of `rule`, or nullptr.
    [[nodiscard]] const Layout* find(std::string_view rule) const;
    /// The layout of `rule`, added empty at the end if there is none. Invalidates references
    /// to the other layouts.
    Layout& layout(std::string_view rule);
};

/// Two layouts with the same runs, tagged alike (counts aside).
[[nodiscard]] bool same_runs(const Layout& a, const Layout& b);

/// Two yields alike in everything.
[[nodiscard]] bool same_yield(const Yield& a, const Yield& b);

/// Makes `layout` one untagged run of all its pairs.
void collapse_quietly(Layout& layout);

/// Appends what `next` makes after what `yield` makes.
void append(Yield& yield, const Yield& next);

/// `next`, a later round's summary of what `old` summarized, with every bound that moved sent
/// as far as it can go (`widen` of counts), and every layout whose runs changed made one
/// untagged run.
[[nodiscard]] Yield widen(const Yield& old, Yield next);

}  // namespace vorn_lower::pair_yield

#endif
