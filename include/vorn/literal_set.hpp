#ifndef VORN_LITERAL_SET_HPP
#define VORN_LITERAL_SET_HPP

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vorn {

/// A choice of literals as one test: the generated fast forms replace a choice such as
/// `"and" | "as" | "block" | ...` by one look at the next byte, which names the literals that
/// start with it, tried in the choice's order; the first that matches is the choice's match,
/// as it would be. A parse recording its attempts (error detail) tries them all one by one, as
/// the choice does. Made at compile time from an array of at most `max_size` non-empty literals
/// that must outlive it (generated code keeps both in static storage).
class LiteralSet {
  public:
    /// The most literals a set holds.
    static constexpr std::size_t max_size = 255;

    /// The set of `literals`, in the order the choice tries them.
    template <std::size_t N>
    constexpr explicit LiteralSet(const std::string_view (&literals)[N]) noexcept
        : literals_(literals), count_(N), first_(), next_() {
        static_assert(N <= max_size, "a literal set holds at most 255 literals");
        // Linked in order: each byte's chain starts at its first literal.
        std::array<std::uint8_t, 256> last{};
        for (std::size_t i = 0; i < N; ++i) {
            const auto byte = static_cast<unsigned char>(literals[i][0]);
            const auto link = static_cast<std::uint8_t>(i + 1);
            if (last[byte] == 0) {
                first_[byte] = link;
            } else {
                next_[last[byte] - 1] = link;
            }
            last[byte] = link;
        }
    }

    /// One past the index of the first literal starting with `byte`, or 0 for none.
    [[nodiscard]] constexpr std::size_t first(unsigned char byte) const noexcept {
        return first_[byte];
    }

    /// One past the index of the next literal starting with the byte literal `index - 1`
    /// starts with, or 0 for none.
    [[nodiscard]] constexpr std::size_t next(std::size_t index) const noexcept {
        return next_[index - 1];
    }

    /// The literal at `index - 1` (indices as `first` and `next` give them).
    [[nodiscard]] constexpr std::string_view at(std::size_t index) const noexcept {
        return literals_[index - 1];
    }

    /// The literals, in order.
    [[nodiscard]] constexpr const std::string_view* begin() const noexcept { return literals_; }
    /// The end of the literals.
    [[nodiscard]] constexpr const std::string_view* end() const noexcept {
        return literals_ + count_;
    }

  private:
    const std::string_view* literals_;
    std::size_t count_;
    std::array<std::uint8_t, 256> first_;
    std::array<std::uint8_t, max_size> next_;
};

}  // namespace vorn

#endif
