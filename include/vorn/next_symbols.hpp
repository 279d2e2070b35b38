#ifndef VORN_NEXT_SYMBOLS_HPP
#define VORN_NEXT_SYMBOLS_HPP

#include <array>
#include <cstddef>

namespace vorn {

/// A set of next symbols, made at compile time: byte values, and the end of the input. The
/// generated fast forms keep, for an alternative they may leave untried, the symbols at which
/// it certainly fails, and test the next symbol against them (`ParserState::fails_at`).
///
/// Written as the bytes it holds or the bytes it leaves out, so that generated code reads as
/// what it means: `NextSymbols::all_but("{")` is every byte but `{`, and the end;
/// `NextSymbols::only("0123456789").with_end()` the digits and the end.
class NextSymbols {
  public:
    /// The symbol that stands for the end of the input.
    static constexpr std::size_t end = 256;

    /// The bytes of the literal `bytes` (its length is `N - 1`, so NUL bytes count), without
    /// the end.
    template <std::size_t N>
    [[nodiscard]] static constexpr NextSymbols only(const char (&bytes)[N]) noexcept {
        NextSymbols set;
        for (std::size_t i = 0; i + 1 < N; ++i) {
            set.table_[static_cast<unsigned char>(bytes[i])] = true;
        }
        return set;
    }

    /// Every byte but those of the literal `bytes`, and the end.
    template <std::size_t N>
    [[nodiscard]] static constexpr NextSymbols all_but(const char (&bytes)[N]) noexcept {
        NextSymbols set = only(bytes);
        for (bool& member : set.table_) {
            member = !member;
        }
        return set;
    }

    /// The symbols `s` (0 to `end`) for which `holds(s)` is true: for sets made at run time,
    /// as a grammar interpreter makes them.
    template <class Predicate>
    [[nodiscard]] static constexpr NextSymbols where(Predicate&& holds) {
        NextSymbols set;
        for (std::size_t symbol = 0; symbol <= end; ++symbol) {
            set.table_[symbol] = holds(symbol);
        }
        return set;
    }

    /// This set with the end.
    [[nodiscard]] constexpr NextSymbols with_end() const noexcept {
        NextSymbols set = *this;
        set.table_[end] = true;
        return set;
    }

    /// This set without the end.
    [[nodiscard]] constexpr NextSymbols without_end() const noexcept {
        NextSymbols set = *this;
        set.table_[end] = false;
        return set;
    }

    /// True iff `symbol` (a byte value, or `end`) is in the set.
    [[nodiscard]] constexpr bool contains(std::size_t symbol) const noexcept {
        return table_[symbol];
    }

  private:
    constexpr NextSymbols() noexcept : table_() {}

    std::array<bool, end + 1> table_;
};

}  // namespace vorn

#endif
