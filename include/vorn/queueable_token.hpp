#ifndef VORN_QUEUEABLE_TOKEN_HPP
#define VORN_QUEUEABLE_TOKEN_HPP

#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace vorn {

// Note [token layout]
// The token queue is the parse's main memory cost, so a token is 16 bytes for a rule type of
// one or two bytes: the input offset (a full word, inputs may exceed 4 GiB), the index of the
// partner token (32 bits: a queue of 2^32 tokens would need 64 GiB), the rule and the kind.
// A `Start`'s rule field is unused. The grammar language has no tags, so tokens carry none.

/// One entry of the flat token queue of a parse: the `Start` or the `End` of a matched rule.
/// A `Start` knows the index of its `End` and the `End` knows its `Start`, so the queue can be
/// walked as a tree without building one.
///
/// `R` is the rule type: a trivially copyable, default-constructible value such as an `enum
/// class`.
template <class R>
class QueueableToken {
    static_assert(std::is_trivially_copyable_v<R>, "the rule type must be trivially copyable");

  public:
    /// The largest queue index a token can refer to.
    static constexpr std::size_t max_index = std::numeric_limits<std::uint32_t>::max();

    /// A `Start` token for a rule that began at byte offset `input_pos`; its `End` is at queue
    /// index `end_token_index` (0 until the rule succeeds).
    static constexpr QueueableToken start(std::size_t end_token_index,
                                          std::size_t input_pos) noexcept {
        return QueueableToken(input_pos, end_token_index, R{}, true);
    }

    /// An `End` token of `rule`, which ended at byte offset `input_pos`; its `Start` is at queue
    /// index `start_token_index`.
    static constexpr QueueableToken end(std::size_t start_token_index, R rule,
                                        std::size_t input_pos) noexcept {
        return QueueableToken(input_pos, start_token_index, rule, false);
    }

    /// True for a `Start` token.
    [[nodiscard]] constexpr bool is_start() const noexcept { return is_start_; }
    /// True for an `End` token.
    [[nodiscard]] constexpr bool is_end() const noexcept { return !is_start_; }

    /// A `Start`'s partner: the queue index of its `End`. Meaningless on an `End`.
    [[nodiscard]] constexpr std::size_t end_token_index() const noexcept { return partner_; }
    /// An `End`'s partner: the queue index of its `Start`. Meaningless on a `Start`.
    [[nodiscard]] constexpr std::size_t start_token_index() const noexcept { return partner_; }
    /// An `End`'s rule. Meaningless on a `Start`.
    [[nodiscard]] constexpr R rule() const noexcept { return rule_; }
    /// The byte offset where the rule began (`Start`) or ended (`End`).
    [[nodiscard]] constexpr std::size_t input_pos() const noexcept { return input_pos_; }

    /// Sets a `Start`'s partner once its rule has succeeded.
    constexpr void set_end_token_index(std::size_t index) noexcept {
        partner_ = static_cast<std::uint32_t>(index);
    }

    /// Same kind and same fields (the unused rule of a `Start` is ignored).
    friend constexpr bool operator==(const QueueableToken& a, const QueueableToken& b) noexcept {
        return a.is_start_ == b.is_start_ && a.partner_ == b.partner_ &&
               a.input_pos_ == b.input_pos_ && (a.is_start_ || a.rule_ == b.rule_);
    }
    friend constexpr bool operator!=(const QueueableToken& a, const QueueableToken& b) noexcept {
        return !(a == b);
    }

  private:
    constexpr QueueableToken(std::size_t input_pos, std::size_t partner, R rule,
                             bool is_start) noexcept
        : input_pos_(input_pos),
          partner_(static_cast<std::uint32_t>(partner)),
          rule_(rule),
          is_start_(is_start) {}

    std::size_t input_pos_;
    std::uint32_t partner_;
    R rule_;
    bool is_start_;
};

}  // namespace vorn

#endif
