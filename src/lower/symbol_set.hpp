#ifndef VORN_LOWER_SYMBOL_SET_HPP
#define VORN_LOWER_SYMBOL_SET_HPP

#include <array>
#include <cstddef>
#include <cstdint>
#include <iosfwd>

namespace vorn_lower {

/// The next symbol of a parse: one of the 256 byte values (0 to 255), or the end of the input.
inline constexpr int end_symbol = 256;

/// How many next symbols there are: the 256 bytes and the end.
inline constexpr int symbol_count = 257;

/// A set of next symbols (bytes 0 to 255 and `end_symbol`): 257 bits, usable in constant
/// expressions and cheap to copy. Symbols outside 0 to 256 are never members: `contains` says
/// no and `insert` ignores them.
class SymbolSet {
  public:
    /// The empty set.
    constexpr SymbolSet() = default;

    /// Every symbol: each byte and the end.
    [[nodiscard]] static constexpr SymbolSet all_symbols() {
        SymbolSet set;
        set.insert_range(0, end_symbol);
        return set;
    }

    /// Every byte, without the end.
    [[nodiscard]] static constexpr SymbolSet all_bytes() {
        SymbolSet set;
        set.insert_range(0, 255);
        return set;
    }

    /// The set of `symbol` alone.
    [[nodiscard]] static constexpr SymbolSet of(int symbol) {
        SymbolSet set;
        set.insert(symbol);
        return set;
    }

    /// Whether `symbol` is a member.
    [[nodiscard]] constexpr bool contains(int symbol) const {
        return in_range(symbol) && (words_[word(symbol)] & bit(symbol)) != 0;
    }

    /// Adds `symbol`.
    constexpr void insert(int symbol) {
        if (in_range(symbol)) {
            words_[word(symbol)] |= bit(symbol);
        }
    }

    /// Adds every symbol from `first` to `last`, both included (nothing when `first > last`).
    constexpr void insert_range(int first, int last) {
        for (int symbol = first < 0 ? 0 : first; symbol <= last && symbol < symbol_count;
             ++symbol) {
            insert(symbol);
        }
    }

    /// Whether every symbol is a member.
    [[nodiscard]] constexpr bool all() const { return *this == all_symbols(); }

    /// Whether no symbol is a member.
    [[nodiscard]] constexpr bool none() const { return *this == SymbolSet(); }

    /// How many symbols are members.
    [[nodiscard]] constexpr int size() const {
        int count = 0;
        for (int symbol = 0; symbol < symbol_count; ++symbol) {
            count += contains(symbol) ? 1 : 0;
        }
        return count;
    }

    /// Every symbol that is not a member.
    [[nodiscard]] constexpr SymbolSet complement() const {
        SymbolSet set;
        for (std::size_t i = 0; i < word_count; ++i) {
            set.words_[i] = ~words_[i];
        }
        set.words_[word_count - 1] &= last_word_mask;
        return set;
    }

    /// Calls `f(int)` with each member, in increasing order (the end last).
    template <class F>
    constexpr void for_each(F&& f) const {
        for (int symbol = 0; symbol < symbol_count; ++symbol) {
            if (contains(symbol)) {
                f(symbol);
            }
        }
    }

    /// The union.
    [[nodiscard]] friend constexpr SymbolSet operator|(const SymbolSet& a, const SymbolSet& b) {
        SymbolSet set;
        for (std::size_t i = 0; i < word_count; ++i) {
            set.words_[i] = a.words_[i] | b.words_[i];
        }
        return set;
    }

    /// The intersection.
    [[nodiscard]] friend constexpr SymbolSet operator&(const SymbolSet& a, const SymbolSet& b) {
        SymbolSet set;
        for (std::size_t i = 0; i < word_count; ++i) {
            set.words_[i] = a.words_[i] & b.words_[i];
        }
        return set;
    }

    /// Adds the members of `other`.
    constexpr SymbolSet& operator|=(const SymbolSet& other) { return *this = *this | other; }

    /// Keeps the members that `other` has too.
    constexpr SymbolSet& operator&=(const SymbolSet& other) { return *this = *this & other; }

    /// The same members.
    [[nodiscard]] friend constexpr bool operator==(const SymbolSet& a, const SymbolSet& b) {
        for (std::size_t i = 0; i < word_count; ++i) {
            if (a.words_[i] != b.words_[i]) {
                return false;
            }
        }
        return true;
    }

    /// Not the same members.
    [[nodiscard]] friend constexpr bool operator!=(const SymbolSet& a, const SymbolSet& b) {
        return !(a == b);
    }

    /// Whether every member of `a` is one of `b`.
    [[nodiscard]] friend constexpr bool is_subset(const SymbolSet& a, const SymbolSet& b) {
        return (a & b) == a;
    }

  private:
    static constexpr std::size_t word_count = 5;
    // The end symbol is bit 0 of the last word.
    static constexpr std::uint64_t last_word_mask = 1;

    static constexpr bool in_range(int symbol) { return symbol >= 0 && symbol < symbol_count; }
    static constexpr std::size_t word(int symbol) { return static_cast<std::size_t>(symbol) / 64; }
    static constexpr std::uint64_t bit(int symbol) {
        return std::uint64_t{1} << (static_cast<unsigned>(symbol) % 64);
    }

    std::array<std::uint64_t, word_count> words_{};
};

/// Writes the set as ranges in braces, bytes in hexadecimal and printable ASCII as itself:
/// `{'0'-'9', 0x80-0xff, end}`.
std::ostream& operator<<(std::ostream& out, const SymbolSet& set);

}  // namespace vorn_lower

#endif
