#ifndef VORN_RESULT_HPP
#define VORN_RESULT_HPP

#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "vorn/internal_error.hpp"

namespace vorn {

namespace detail {
template <class T, class = void>
struct has_format : std::false_type {};
template <class T>
struct has_format<T, std::void_t<decltype(std::string(std::declval<const T&>().format()))>>
    : std::true_type {};
}  // namespace detail

/// The outcome of a parse: a value of type `T` or an error of type `E`.
///
/// A small expected-like type. Unlike `std::expected`, every access is checked: asking a
/// failed result for its value (through `value()`, `*` or `->`) throws `InternalError` whose
/// message includes the error's rendering (its `format()`, when `E` has one), and asking a
/// successful one for its error throws too. Test with `has_value()` or `if (result)` first.
template <class T, class E>
class Result {
  public:
    /// A successful result holding `value`.
    [[nodiscard]] static Result ok(T value) {
        return Result(std::in_place_index<0>, std::move(value));
    }
    /// A failed result holding `error`.
    [[nodiscard]] static Result err(E error) {
        return Result(std::in_place_index<1>, std::move(error));
    }

    /// True on success.
    [[nodiscard]] bool has_value() const noexcept { return storage_.index() == 0; }
    /// True on success.
    explicit operator bool() const noexcept { return has_value(); }

    /// The value. Throws `InternalError` on a failed result.
    [[nodiscard]] T& value() & {
        check_value();
        return *std::get_if<0>(&storage_);
    }
    /// The value. Throws `InternalError` on a failed result.
    [[nodiscard]] const T& value() const& {
        check_value();
        return *std::get_if<0>(&storage_);
    }
    /// The value, moved out. Throws `InternalError` on a failed result.
    [[nodiscard]] T&& value() && {
        check_value();
        return std::move(*std::get_if<0>(&storage_));
    }

    /// The error. Throws `InternalError` on a successful result.
    [[nodiscard]] E& error() & {
        check_error();
        return *std::get_if<1>(&storage_);
    }
    /// The error. Throws `InternalError` on a successful result.
    [[nodiscard]] const E& error() const& {
        check_error();
        return *std::get_if<1>(&storage_);
    }
    /// The error, moved out. Throws `InternalError` on a successful result.
    [[nodiscard]] E&& error() && {
        check_error();
        return std::move(*std::get_if<1>(&storage_));
    }

    /// The value (checked, as `value()`).
    [[nodiscard]] T& operator*() & { return value(); }
    /// The value (checked, as `value()`).
    [[nodiscard]] const T& operator*() const& { return value(); }
    /// The value, moved out (checked, as `value()`).
    [[nodiscard]] T&& operator*() && { return std::move(*this).value(); }
    /// Member access to the value (checked, as `value()`).
    [[nodiscard]] T* operator->() { return &value(); }
    /// Member access to the value (checked, as `value()`).
    [[nodiscard]] const T* operator->() const { return &value(); }

  private:
    template <std::size_t I, class U>
    Result(std::in_place_index_t<I> tag, U&& payload) : storage_(tag, std::forward<U>(payload)) {}

    void check_value() const {
        if (storage_.index() == 0) {
            return;
        }
        std::string message = "called value() on a failed result";
        if constexpr (detail::has_format<E>::value) {
            message += ":\n" + std::string(std::get_if<1>(&storage_)->format());
        }
        throw InternalError(message);
    }

    void check_error() const {
        if (storage_.index() != 1) {
            throw InternalError("called error() on a successful result");
        }
    }

    std::variant<T, E> storage_;
};

}  // namespace vorn

#endif
