#ifndef VORN_QUEUEABLE_TOKEN_HPP
#define VORN_QUEUEABLE_TOKEN_HPP

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

namespace vorn {

// Note [token layout]
// The token queue is the parse's main memory cost (two tokens per matched rule), so a token is
// 8 bytes: the input offset in 32 bits, and one word that holds the kind in its top bit and,
// below it, a `Start`'s partner index (31 bits) or an `End`'s rule (up to 16 bits).
//
// That makes three limits, each checked where it could be crossed:
// - inputs are shorter than 4 GiB (`max_input_size`): `vorn::state` reports a longer input as
//   an error, and a `ParserState` refuses one (`std::length_error`);
// - a queue holds fewer than 2^31 tokens (16 GiB of them): the queue throws `std::bad_alloc`
//   rather than grow past that;
// - a rule type is at most two bytes, as every generated one is.
//
// An `End` does not record its `Start`: nothing walks the queue backwards. The token before an
// `End` tells whether the pair has children (their last `End`) or not (its own `Start`).

/// One entry of the flat token queue of a parse: the `Start` or the `End` of a matched rule. A
/// `Start` knows the index of its `End`, where the rule is kept, so the queue can be walked as a
/// tree without building one. See Note [token layout].
///
/// `R` is the rule type: a trivially copyable, default-constructible value of one or two bytes
/// such as an `enum class`.
template <class R>
class QueueableToken {
    static_assert(std::is_trivially_copyable_v<R>, "the rule type must be trivially copyable");
    static_assert(sizeof(R) <= 2, "the rule type must fit in two bytes");

  public:
    /// The largest queue index a token can refer to.
    static constexpr std::size_t max_index = 0x7FFFFFFFU;
    /// The longest input whose offsets a token can hold.
    static constexpr std::size_t max_input_size = std::numeric_limits<std::uint32_t>::max();

    /// A `Start` token for a rule that began at byte offset `input_pos`; its `End` is at queue
    /// index `end_token_index` (0 until the rule succeeds).
    static constexpr QueueableToken start(std::size_t end_token_index,
                                          std::size_t input_pos) noexcept {
        return QueueableToken(input_pos, static_cast<std::uint32_t>(end_token_index) & index_mask);
    }

    /// An `End` token of `rule`, which ended at byte offset `input_pos`.
    static QueueableToken end(R rule, std::size_t input_pos) noexcept {
        std::uint16_t bits = 0;
        std::memcpy(&bits, &rule, sizeof(R));
        return QueueableToken(input_pos, end_bit | bits);
    }

    /// True for a `Start` token.
    [[nodiscard]] constexpr bool is_start() const noexcept { return (word_ & end_bit) == 0; }
    /// True for an `End` token.
    [[nodiscard]] constexpr bool is_end() const noexcept { return (word_ & end_bit) != 0; }

    /// A `Start`'s partner: the queue index of its `End`. Meaningless on an `End`.
    [[nodiscard]] constexpr std::size_t end_token_index() const noexcept {
        return word_ & index_mask;
    }
    /// An `End`'s rule. Meaningless on a `Start`.
    [[nodiscard]] R rule() const noexcept {
        const auto bits = static_cast<std::uint16_t>(word_);
        R rule{};
        // Through `void*`: a trivially copyable class may still have a default member initializer.
        std::memcpy(static_cast<void*>(&rule), &bits, sizeof(R));
        return rule;
    }
    /// The byte offset where the rule began (`Start`) or ended (`End`).
    [[nodiscard]] constexpr std::size_t input_pos() const noexcept { return input_pos_; }

    /// Sets a `Start`'s partner once its rule has succeeded.
    constexpr void set_end_token_index(std::size_t index) noexcept {
        word_ = static_cast<std::uint32_t>(index) & index_mask;
    }

    /// Same kind and same fields.
    friend constexpr bool operator==(const QueueableToken& a, const QueueableToken& b) noexcept {
        return a.word_ == b.word_ && a.input_pos_ == b.input_pos_;
    }
    friend constexpr bool operator!=(const QueueableToken& a, const QueueableToken& b) noexcept {
        return !(a == b);
    }

  private:
    static constexpr std::uint32_t end_bit = 0x80000000U;
    static constexpr std::uint32_t index_mask = 0x7FFFFFFFU;

    constexpr QueueableToken(std::size_t input_pos, std::uint32_t word) noexcept
        : input_pos_(static_cast<std::uint32_t>(input_pos)), word_(word) {}

    std::uint32_t input_pos_;
    std::uint32_t word_;
};

}  // namespace vorn

#endif
