// The counts and yields of the pair-shape analysis: see pair_yield.hpp.

#include "lower/pair_yield.hpp"

#include <algorithm>

namespace vorn_lower::pair_yield {

namespace {

std::uint32_t saturating_multiply(std::uint32_t a, std::uint32_t b) {
    // Keeps the division below from dividing by zero, and makes zero pairs repeated without bound
    // still zero, not `unbounded`.
    if (a == 0 || b == 0) {
        return 0;
    }
    // The product exceeds `unbounded` exactly when `a` is above this quotient; testing beforehand
    // avoids the wrapped result of an unsigned multiplication.
    return a > unbounded / b ? unbounded : a * b;
}

// Two slots' tags are the same tag.
bool same_tag(const std::optional<SlotTag>& a, const std::optional<SlotTag>& b) {
    // Only names count, not offsets or holders. `!a` comes first so that two missing tags are
    // equal without being dereferenced.
    return a.has_value() == b.has_value() && (!a || a->name == b->name);
}

}  // namespace

std::uint32_t saturating_add(std::uint32_t a, std::uint32_t b) {
    // Compares with the room left, as `a + b` itself could wrap; `unbounded` plus anything stays
    // `unbounded`.
    return a > unbounded - b ? unbounded : a + b;
}

Count operator+(Count a, Count b) {
    return {saturating_add(a.min, b.min), saturating_add(a.max, b.max)};
}

Count operator*(Count a, Count b) {
    return {saturating_multiply(a.min, b.min), saturating_multiply(a.max, b.max)};
}

// A child missing from one alternative counts {0, 0} there, so with {1, 1} it becomes {0, 1}, an
// optional one.
Count either(Count a, Count b) {
    return {std::min(a.min, b.min), std::max(a.max, b.max)};
}

bool is_fixed(Count count) {
    // Two saturated bounds are equal too, but stand for no known number, hence the second test.
    return count.min == count.max && count.max != unbounded;
}

// {1, 1} followed by {1, 2} gives {1, unbounded}. A bound that has jumped to its extreme cannot
// move again, so each moves at most once over an iteration.
Count widen(Count old, Count now) {
    Count out = either(old, now);
    if (out.min < old.min) {
        out.min = 0;
    }
    if (out.max > old.max) {
        out.max = unbounded;
    }
    return out;
}

Count Layout::total() const {
    Count sum{0, 0};
    for (const Slot& slot : slots) {
        sum = sum + slot.count;
    }
    // The runs' own minima assume the group is present: two runs of {1, 1} under `all_or_none`
    // total {0, 2}, not {2, 2}.
    if (all_or_none) {
        sum.min = 0;
    }
    return sum;
}

// Trades the shared flag for a zero minimum in each run. The total stays the same, but the
// knowledge that the runs come together is lost, so a second run's place is no longer fixed.
void Layout::settle() {
    if (all_or_none) {
        for (Slot& slot : slots) {
            slot.count.min = 0;
        }
        all_or_none = false;
    }
}

std::size_t Layout::first_use() const {
    std::size_t first = std::numeric_limits<std::size_t>::max();
    for (const Slot& slot : slots) {
        first = std::min(first, slot.use);
    }
    return first;
}

Layout* Yield::find(std::string_view rule) {
    const auto at = index.find(rule);
    return at == index.end() ? nullptr : &layouts[at->second];
}

const Layout* Yield::find(std::string_view rule) const {
    const auto at = index.find(rule);
    return at == index.end() ? nullptr : &layouts[at->second];
}

Layout& Yield::layout(std::string_view rule) {
    if (Layout* found = find(rule)) {
        return *found;
    }
    // The size before `push_back` is the new layout's position. The index holds positions, not
    // pointers, so it survives the vector's growth.
    index.emplace(rule, layouts.size());
    layouts.push_back(Layout{rule, {}, false});
    return layouts.back();
}

bool same_runs(const Layout& a, const Layout& b) {
    // Sizes are compared first because this form of `std::equal` reads as many elements of `b` as
    // `a` has.
    return a.slots.size() == b.slots.size() &&
           std::equal(a.slots.begin(), a.slots.end(), b.slots.begin(),
                      [](const Slot& x, const Slot& y) { return same_tag(x.tag, y.tag); });
}

// Layouts are compared by position, so the same rules first made in another order differ.
// First-use offsets are not compared.
bool same_yield(const Yield& a, const Yield& b) {
    if (a.matches != b.matches || a.layouts.size() != b.layouts.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.layouts.size(); ++i) {
        const Layout& x = a.layouts[i];
        const Layout& y = b.layouts[i];
        if (x.rule != y.rule || x.all_or_none != y.all_or_none || !same_runs(x, y)) {
            return false;
        }
        for (std::size_t k = 0; k < x.slots.size(); ++k) {
            if (!(x.slots[k].count == y.slots[k].count)) {
                return false;
            }
        }
    }
    return true;
}

void collapse_quietly(Layout& layout) {
    // Built before the slots are replaced, since both calls read them; the total already accounts
    // for `all_or_none`, which can then be cleared.
    const Slot slot{layout.total(), layout.first_use(), std::nullopt};
    layout.slots.assign(1, slot);
    layout.all_or_none = false;
}

void append(Yield& yield, const Yield& next) {
    // A sequence with a part that cannot match cannot match either, so the pairs gathered so far
    // are dropped.
    if (!yield.matches || !next.matches) {
        yield = Yield::never();
        return;
    }
    for (const Layout& layout : next.layouts) {
        Layout& into = yield.layout(layout.rule);
        // The rule is new to `yield`: its layout is taken whole, `all_or_none` included, so the
        // runs keep their fixed places.
        if (into.slots.empty()) {
            into = layout;
            continue;
        }
        // One flag covers a whole layout, and two groups joined here may be missing independently,
        // so each side settles before their runs are mixed.
        into.settle();
        Layout added = layout;
        added.settle();
        for (const Slot& slot : added.slots) {
            // Neighbouring untagged runs merge, so `a ~ a` is one run of {2, 2}; a tagged run
            // stays separate to keep its place.
            if (!into.slots.back().tag && !slot.tag) {
                into.slots.back().count = into.slots.back().count + slot.count;
                into.slots.back().use = std::min(into.slots.back().use, slot.use);
            } else {
                into.slots.push_back(slot);
            }
        }
    }
}

Yield widen(const Yield& old, Yield next) {
    if (!old.matches || !next.matches) {
        return next;
    }
    for (Layout& layout : next.layouts) {
        const Layout* before = old.find(layout.rule);
        if (before == nullptr) {
            continue;
        }
        // With different runs there is no pairing them one to one, so only totals are widened: {1,
        // 1} before and {2, 2} now give one run of {1, unbounded}.
        if (!same_runs(*before, layout)) {
            collapse_quietly(layout);
            layout.slots.front().count = widen(before->total(), layout.slots.front().count);
            continue;
        }
        for (std::size_t k = 0; k < layout.slots.size(); ++k) {
            layout.slots[k].count = widen(before->slots[k].count, layout.slots[k].count);
        }
        // Once set in an earlier round the flag stays set, so it cannot flip back and forth and
        // keep the iteration going.
        layout.all_or_none = layout.all_or_none || before->all_or_none;
    }
    return next;
}

}  // namespace vorn_lower::pair_yield
