#ifndef VORN_TEXT_UTF16_HPP
#define VORN_TEXT_UTF16_HPP

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

/// What the tools share about laying out and measuring text.
namespace vorn_text {

// Note [UTF-16 offsets]
// Editors and JavaScript index text in UTF-16 code units; vorn works on UTF-8 bytes. A
// character beyond the Basic Multilingual Plane (four bytes) counts two units, every other
// character one. A byte that starts no well-formed sequence counts as one unit of its own, as
// the replacement character a decoder puts there, so every text maps, valid or not. The
// language server's line index and the playground's engine both count through `utf8_step`.

/// The byte length of the UTF-8 sequence that starts at `text[offset]` (1 for a byte that
/// starts no valid sequence), and how many UTF-16 code units it counts.
struct Utf8Step {
    std::size_t bytes;  ///< bytes of the character (1 to 4)
    std::size_t units;  ///< UTF-16 code units (1 or 2)
};

/// The step over the character at `text[offset]`; `offset < text.size()`. See Note [UTF-16
/// offsets].
[[nodiscard]] Utf8Step utf8_step(std::string_view text, std::size_t offset) noexcept;

/// The UTF-16 code units of the characters from byte `from` up to byte `to` of `text`
/// (`from <= to <= text.size()`); a character that `to` cuts is left out. O(`to - from`).
[[nodiscard]] std::size_t utf16_units(std::string_view text, std::size_t from,
                                      std::size_t to) noexcept;

/// The byte offset `units` UTF-16 code units after byte `from` of `text`, at most `to`
/// (`from <= to <= text.size()`): the start of the character that would run past `units`, so
/// the middle of a surrogate pair is the start of its character. O(`to - from`).
[[nodiscard]] std::size_t utf8_offset(std::string_view text, std::size_t from, std::size_t to,
                                      std::size_t units) noexcept;

/// Byte offsets into a UTF-8 text as offsets in UTF-16 code units, the indices of the same text
/// as a JavaScript string; an offset inside a character counts as the character's start. See
/// Note [UTF-16 offsets].
class Utf16Offsets {
  public:
    /// The offsets of `text`, which need not outlive this object. O(`text.size()`).
    explicit Utf16Offsets(std::string_view text);

    /// The UTF-16 offset of the byte offset `byte`; past the end, the text's UTF-16 length.
    /// O(1).
    [[nodiscard]] std::size_t at(std::size_t byte) const noexcept;

  private:
    std::size_t size_;
    // The UTF-16 offset of every byte offset and of the end; empty for ASCII text, where the
    // offsets are the same.
    std::vector<std::uint32_t> units_;
};

}  // namespace vorn_text

#endif
