#ifndef VORN_STACK_HPP
#define VORN_STACK_HPP

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "vorn/detail/config.hpp"

namespace vorn {

/// The value stack of the grammar's `PUSH`/`POP` constructs, with nested snapshots that roll
/// back every push and pop made since they were taken.
///
/// Every change goes through `push` and `pop`, which keep what open snapshots need: an element
/// removed while a snapshot that knew it is open is kept aside (`popped`) until that snapshot
/// is closed or restored.
template <class T>
class Stack {
  public:
    /// An empty stack with no snapshot.
    Stack() = default;

    /// True if the stack holds no element.
    [[nodiscard]] bool is_empty() const noexcept { return cache_.empty(); }

    /// The number of elements.
    [[nodiscard]] std::size_t len() const noexcept { return cache_.size(); }

    /// The top element, or nullptr when empty.
    [[nodiscard]] const T* peek() const noexcept {
        return cache_.empty() ? nullptr : &cache_.back();
    }

    /// The element at `index` counted from the bottom (0). Precondition: `index < len()`.
    [[nodiscard]] const T& operator[](std::size_t index) const noexcept { return cache_[index]; }

    /// The elements, bottom first.
    [[nodiscard]] const std::vector<T>& elements() const noexcept { return cache_; }

    /// Pushes `value` on top.
    void push(T value) { cache_.push_back(std::move(value)); }

    /// Removes the top element and returns true, or returns false when empty.
    bool pop() {
        if (cache_.empty()) {
            return false;
        }
        const std::size_t index = cache_.size() - 1;
        if (!lengths_.empty() && index < lengths_.back().remained) {
            // The innermost snapshot knew this element: keep it for a rollback.
            popped_.push_back(std::move(cache_.back()));
            lengths_.back().remained = index;
        }
        cache_.pop_back();
        return true;
    }

    /// Opens a snapshot of the current contents.
    void snapshot();

    /// Closes the innermost snapshot, keeping every change made since it was taken. Does
    /// nothing when no snapshot is open.
    void clear_snapshot();

    /// Rolls back to the innermost snapshot and closes it; with no snapshot open, empties the
    /// stack.
    void restore();

    /// Drops every element that no open snapshot knows: the rollback of a snapshot that would
    /// have been taken of an empty stack (see Note [cheap stack snapshots]). Precondition: the
    /// stack was empty when that snapshot would have been taken, and every snapshot opened since
    /// has been closed.
    void drop_unsnapshotted() noexcept;

    /// The number of open snapshots.
    [[nodiscard]] std::size_t snapshot_depth() const noexcept { return lengths_.size(); }

  private:
    struct Snapshot {
        std::size_t len;       // length of the stack when the snapshot was taken
        std::size_t remained;  // how many of those elements are still untouched at the bottom
    };

    std::vector<T> cache_;
    std::vector<T> popped_;
    std::vector<Snapshot> lengths_;
};

// Out of class, so that a stack explicitly instantiated in the library (as every parser
// state's is) is not compiled again wherever it is used.
template <class T>
void Stack<T>::snapshot() {
    lengths_.push_back({cache_.size(), cache_.size()});
}

template <class T>
void Stack<T>::clear_snapshot() {
    if (lengths_.empty()) {
        return;
    }
    const Snapshot inner = lengths_.back();
    lengths_.pop_back();
    const std::size_t own = inner.len - inner.remained;
    if (own == 0) {
        return;  // nothing was kept aside, and the outer snapshot's untouched part stands
    }
    if (lengths_.empty()) {
        popped_.erase(popped_.end() - static_cast<std::ptrdiff_t>(own), popped_.end());
        return;
    }
    // Of the elements this snapshot kept aside, those that sat below the outer
    // snapshot's untouched part existed when the outer one was taken: it still needs them.
    // They are the last ones removed, so they sit at the end of `popped_`.
    Snapshot& outer = lengths_.back();
    const std::size_t kept_low = std::min(outer.remained, inner.remained);
    const std::size_t keep = outer.remained - kept_low;
    const std::size_t first_own = popped_.size() - own;
    popped_.erase(popped_.begin() + static_cast<std::ptrdiff_t>(first_own),
                  popped_.begin() + static_cast<std::ptrdiff_t>(first_own + own - keep));
    outer.remained = kept_low;
}

template <class T>
void Stack<T>::restore() {
    if (lengths_.empty()) {
        cache_.clear();
        return;
    }
    const Snapshot inner = lengths_.back();
    lengths_.pop_back();
    if (cache_.size() > inner.remained) {
        cache_.erase(cache_.begin() + static_cast<std::ptrdiff_t>(inner.remained), cache_.end());
    }
    if (inner.len > inner.remained) {
        const std::size_t own = inner.len - inner.remained;
        // The element removed last comes back first, so the earlier order returns.
        for (std::size_t i = 0; i < own; ++i) {
            cache_.push_back(std::move(popped_.back()));
            popped_.pop_back();
        }
    }
}

template <class T>
void Stack<T>::drop_unsnapshotted() noexcept {
    cache_.clear();
}

}  // namespace vorn

#endif
