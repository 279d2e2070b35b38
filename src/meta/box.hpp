#ifndef VORN_META_BOX_HPP
#define VORN_META_BOX_HPP

#include <memory>
#include <utility>

namespace vorn_meta {

/// An owned, heap-allocated value with value semantics: copying copies the value, `==`
/// compares values. Used for the children of recursive trees. A moved-from box holds nothing
/// and may only be assigned to or destroyed.
template <class T>
class Box {
  public:
    /// A box holding `value`.
    Box(T value) : ptr_(std::make_unique<T>(std::move(value))) {}  // NOLINT
    Box(const Box& other) : ptr_(std::make_unique<T>(*other.ptr_)) {}
    Box(Box&& other) noexcept = default;
    Box& operator=(const Box& other) {
        if (this != &other) {
            ptr_ = std::make_unique<T>(*other.ptr_);
        }
        return *this;
    }
    Box& operator=(Box&& other) noexcept = default;
    ~Box() = default;

    /// The value.
    [[nodiscard]] T& operator*() noexcept { return *ptr_; }
    [[nodiscard]] const T& operator*() const noexcept { return *ptr_; }
    [[nodiscard]] T* operator->() noexcept { return ptr_.get(); }
    [[nodiscard]] const T* operator->() const noexcept { return ptr_.get(); }

    /// True unless moved from.
    [[nodiscard]] bool has_value() const noexcept { return ptr_ != nullptr; }

    /// Takes the value's storage out of the box, leaving it empty (for iterative destruction).
    [[nodiscard]] std::unique_ptr<T> release() noexcept { return std::move(ptr_); }

    friend bool operator==(const Box& a, const Box& b) { return *a == *b; }
    friend bool operator!=(const Box& a, const Box& b) { return !(*a == *b); }

  private:
    std::unique_ptr<T> ptr_;
};

}  // namespace vorn_meta

#endif
