#ifndef VORN_SPAN_OR_LITERAL_HPP
#define VORN_SPAN_OR_LITERAL_HPP

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "vorn/span.hpp"

namespace vorn {

/// Text that is either borrowed for the whole program (a string literal) or owned and shared
/// by reference count.
class BorrowedOrArc {
  public:
    /// Borrows `text`, which must outlive every use (typically a string literal).
    [[nodiscard]] static BorrowedOrArc borrowed(std::string_view text) noexcept {
        return BorrowedOrArc(text, nullptr);
    }

    /// Takes ownership of `text`; copies share it.
    [[nodiscard]] static BorrowedOrArc owned(std::string text) {
        auto shared = std::make_shared<const std::string>(std::move(text));
        const std::string_view view(*shared);
        return BorrowedOrArc(view, std::move(shared));
    }

    /// The text.
    [[nodiscard]] std::string_view as_str() const noexcept { return view_; }

  private:
    BorrowedOrArc(std::string_view view, std::shared_ptr<const std::string> owned) noexcept
        : view_(view), owned_(std::move(owned)) {}

    std::string_view view_;
    std::shared_ptr<const std::string> owned_;
};

/// An element of the parser's `PUSH`/`POP` stack: a span of the input, or a literal text.
class SpanOrLiteral {
  public:
    /// A span of the input (what `PUSH` stores).
    SpanOrLiteral(const Span& span) noexcept
        : value_(span) {}  // NOLINT(google-explicit-constructor)
    /// A literal text.
    SpanOrLiteral(BorrowedOrArc literal) noexcept  // NOLINT(google-explicit-constructor)
        : value_(std::move(literal)) {}

    /// The text the element stands for.
    [[nodiscard]] std::string_view as_str() const noexcept {
        if (const Span* span = std::get_if<Span>(&value_)) {
            return span->as_str();
        }
        return std::get<BorrowedOrArc>(value_).as_str();
    }

    /// The span, or nullptr for a literal.
    [[nodiscard]] const Span* span() const noexcept { return std::get_if<Span>(&value_); }

  private:
    std::variant<Span, BorrowedOrArc> value_;
};

}  // namespace vorn

#endif
