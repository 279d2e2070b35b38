#ifndef VORN_BYTE_SET_HPP
#define VORN_BYTE_SET_HPP

#include <array>
#include <cstddef>
#include <cstdint>

namespace vorn {

/// One alternative of a `ByteSet`: a one-byte literal, a one-byte case-insensitive literal, or
/// a range of ASCII characters. A set keeps its members in grammar order so that it can try
/// them one by one, as the choice it stands for would.
struct SetMember {
    /// What the member matches.
    enum class Kind : std::uint8_t {
        Literal,      ///< the byte `text`
        Insensitive,  ///< the byte `text` in either ASCII case
        Range,        ///< one character in `[first, last]`
    };

    Kind kind = Kind::Literal;  ///< what it matches
    char text = '\0';           ///< `Literal`, `Insensitive`: the byte
    char32_t first = 0;         ///< `Range`: the first character
    char32_t last = 0;          ///< `Range`: the last character

    /// The literal of the one byte `c`.
    [[nodiscard]] static constexpr SetMember literal(char c) noexcept {
        return {Kind::Literal, c, 0, 0};
    }

    /// The case-insensitive literal of the one byte `c`.
    [[nodiscard]] static constexpr SetMember insensitive(char c) noexcept {
        return {Kind::Insensitive, c, 0, 0};
    }

    /// The characters `[first, last]`; both below 0x80.
    [[nodiscard]] static constexpr SetMember range(char32_t first, char32_t last) noexcept {
        return {Kind::Range, '\0', first, last};
    }
};

/// A choice of single ASCII characters as one test: the generated fast forms replace a choice
/// such as `" " | "\t" | 'a'..'z'` by one lookup of the next byte in a table made at compile
/// time. It also keeps the choice's members, so that a parse recording its attempts (error
/// detail) can try them one by one and record exactly what the choice would.
///
/// Every member matches ASCII characters only, so no byte of a multi-byte character is ever in
/// the set, and the byte test and the choice agree on every valid UTF-8 input.
class ByteSet {
  public:
    /// The set of `members`, which must outlive it (generated code keeps both in static
    /// storage).
    template <std::size_t N>
    constexpr explicit ByteSet(const SetMember (&members)[N]) noexcept : ByteSet(members, N) {}

    /// The set of the `count` members at `members`, which must outlive it (a set made while
    /// running, as the grammar interpreter makes them, keeps its members beside it).
    constexpr ByteSet(const SetMember* members, std::size_t count) noexcept
        : members_(members), count_(count), table_() {
        for (std::size_t i = 0; i < count; ++i) {
            add(members[i]);
        }
    }

    /// True iff the byte `byte` starts a character some member matches.
    [[nodiscard]] constexpr bool contains(unsigned char byte) const noexcept {
        return table_[byte];
    }

    /// The members, in the order the choice tries them.
    [[nodiscard]] constexpr const SetMember* begin() const noexcept { return members_; }
    /// The end of the members.
    [[nodiscard]] constexpr const SetMember* end() const noexcept { return members_ + count_; }

  private:
    static constexpr char other_case(char c) noexcept {
        if (c >= 'a' && c <= 'z') {
            return static_cast<char>(c - 'a' + 'A');
        }
        if (c >= 'A' && c <= 'Z') {
            return static_cast<char>(c - 'A' + 'a');
        }
        return c;
    }

    constexpr void add(const SetMember& member) noexcept {
        switch (member.kind) {
            case SetMember::Kind::Literal:
                table_[static_cast<unsigned char>(member.text)] = true;
                break;
            case SetMember::Kind::Insensitive:
                table_[static_cast<unsigned char>(member.text)] = true;
                table_[static_cast<unsigned char>(other_case(member.text))] = true;
                break;
            case SetMember::Kind::Range:
                for (char32_t c = member.first; c <= member.last && c < 0x80; ++c) {
                    table_[c] = true;
                }
                break;
        }
    }

    const SetMember* members_;
    std::size_t count_;
    std::array<bool, 256> table_;
};

}  // namespace vorn

#endif
