#ifndef VORN_FUZZ_BYTE_SOURCE_HPP
#define VORN_FUZZ_BYTE_SOURCE_HPP

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace vorn_fuzz {

// Note [choices from bytes]
// The grammar and sentence writers make every decision through a `ByteSource`: a fuzz target
// hands them its input, so that libFuzzer's mutations steer the structure, while tests and
// the family writer hand them a fixed-seed generator, so that their output is reproducible.
// A choice among `n` options reads one byte (two when `n` exceeds 256) and takes it modulo
// `n`. Once the bytes run out every choice is 0 and every `chance` is false, and the writers
// order their options so that 0 is always the simplest one (the shortest literal, no
// repetition, no further rule): any input, even the empty one, gives a small valid result,
// and a longer input only ever adds to it.

/// Where the writers take their decisions from; see Note [choices from bytes].
class ByteSource {
  public:
    ByteSource() = default;
    ByteSource(const ByteSource&) = delete;
    ByteSource& operator=(const ByteSource&) = delete;
    virtual ~ByteSource() = default;

    /// The next byte, or nothing once the source has run out (and from then on).
    [[nodiscard]] virtual std::optional<std::uint8_t> next() = 0;

    /// A number in `[0, n)` (0 when `n` is 0 or 1, or when the source has run out). Reads one
    /// byte for `n` up to 256, two above.
    [[nodiscard]] std::size_t choose(std::size_t n);

    /// True with a chance of about `percent` in 100; false once the source has run out.
    [[nodiscard]] bool chance(unsigned percent);

    /// An index into `weights` (which must not all be 0), each picked with a chance
    /// proportional to its weight; once the source has run out, the first with a weight.
    template <std::size_t N>
    [[nodiscard]] std::size_t weighted(const unsigned (&weights)[N]) {
        return pick_weighted(weights, N);
    }

  private:
    std::size_t pick_weighted(const unsigned* weights, std::size_t count);
};

/// The bytes of a fuzz input, in order; runs out at their end.
class InputBytes final : public ByteSource {
  public:
    /// Reads `bytes`, which must outlive the source.
    explicit InputBytes(std::string_view bytes) noexcept : bytes_(bytes) {}

    [[nodiscard]] std::optional<std::uint8_t> next() override;

    /// The bytes not read yet.
    [[nodiscard]] std::string_view rest() const noexcept { return bytes_.substr(read_); }

  private:
    std::string_view bytes_;
    std::size_t read_ = 0;
};

/// An endless stream of bytes from splitmix64 started at `seed`: the same seed always gives
/// the same bytes, on every platform.
class SeededBytes final : public ByteSource {
  public:
    /// The stream of `seed`.
    explicit SeededBytes(std::uint64_t seed) noexcept : state_(seed) {}

    [[nodiscard]] std::optional<std::uint8_t> next() override;

  private:
    std::uint64_t state_;
    std::uint64_t word_ = 0;
    unsigned left_ = 0;  // bytes of `word_` not handed out yet
};

}  // namespace vorn_fuzz

#endif
