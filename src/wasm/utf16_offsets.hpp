#ifndef VORN_WASM_UTF16_OFFSETS_HPP
#define VORN_WASM_UTF16_OFFSETS_HPP

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

/// The playground's engine: the front end and the interpreter behind a JSON interface for
/// JavaScript.
namespace vorn_wasm {

/// Byte offsets into a UTF-8 text as offsets in UTF-16 code units, the indices of the same text
/// as a JavaScript string. A character of four bytes counts two units, every other character
/// one; an offset inside a character counts as the character's start. A byte that is not part
/// of well-formed UTF-8 counts one unit, as the replacement character JavaScript decodes it to.
class Utf16Offsets {
  public:
    /// The offsets of `text`, which need not outlive this object.
    explicit Utf16Offsets(std::string_view text);

    /// The UTF-16 offset of the byte offset `byte`; past the end, the text's UTF-16 length.
    [[nodiscard]] std::size_t at(std::size_t byte) const noexcept;

  private:
    std::size_t size_;
    // The UTF-16 offset of every byte offset and of the end; empty for ASCII text, where the
    // offsets are the same.
    std::vector<std::uint32_t> units_;
};

}  // namespace vorn_wasm

#endif
