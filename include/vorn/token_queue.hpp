#ifndef VORN_TOKEN_QUEUE_HPP
#define VORN_TOKEN_QUEUE_HPP

#include <cstddef>
#include <cstring>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "vorn/detail/config.hpp"
#include "vorn/detail/token_memory.hpp"
#include "vorn/queueable_token.hpp"

namespace vorn {

// Note [token queue growth]
// The queue is the only large allocation of a parse: two tokens per matched rule, written once
// and read back through `Pairs`. A `std::vector` doubles into a fresh block and copies, so a
// parse holds up to three times the memory it keeps while it grows, and pays a page fault for
// every fresh page of every copy. Tokens are trivially copyable, so this queue manages its own
// block (detail/token_memory.hpp): small blocks come from `malloc` and double; from 1 MiB on,
// Linux gives the queue pages of its own and `mremap` grows them in place or moves them without
// copying a byte, so the block grows by an eighth at a time and never holds more than an
// eighth more than the queue has used. Elsewhere large blocks grow by half through `realloc`.
//
// On Linux a parse also reserves its queue at the start, 1.75 bytes per input byte (a pair per
// nine input bytes), from 1 MiB on (`detail::initial_token_bytes`), and asks for huge pages
// for every mapped block (`MADV_HUGEPAGE`). The reservation is address space only: a page
// takes memory when a token is first written to it, so a sparse queue costs no more than it
// did (at most the rest of one huge page), and a dense one grows on by remapping. What it buys is
// the huge pages: recent kernels start an anonymous mapping of 2 MiB or more on a 2 MiB boundary,
// so the queue's pages come 2 MiB at a time, one page fault where there were 512; a block grown
// from 1 MiB starts off that boundary and keeps small pages. A process that reads and parses a 20
// MB JSON file took 29% fewer page faults and 23 to 31% less CPU time, at the same peak resident
// size. Where the system grants no huge pages the advice does nothing. Elsewhere nothing is
// reserved: a reservation there may be memory taken at once.

/// The flat token stream of a parse: a growable array of `QueueableToken<R>` with the read
/// interface of a `std::vector` (`size`, `empty`, `operator[]`, `at`, `front`, `back`, `data`,
/// `begin`, `end`). See Note [token queue growth].
template <class R>
class TokenQueue {
  public:
    using Token = QueueableToken<R>;
    using value_type = Token;
    using size_type = std::size_t;
    using const_iterator = const Token*;
    using iterator = const Token*;

    static_assert(std::is_trivially_copyable_v<Token> && std::is_trivially_destructible_v<Token>);

    TokenQueue() noexcept = default;

    /// A queue holding a copy of `tokens`.
    explicit TokenQueue(const std::vector<Token>& tokens) {
        reserve(tokens.size());
        if (!tokens.empty()) {
            std::memcpy(static_cast<void*>(data_), tokens.data(), tokens.size() * sizeof(Token));
        }
        size_ = tokens.size();
    }

    TokenQueue(const TokenQueue& other) : TokenQueue() {
        reserve(other.size_);
        if (other.size_ != 0) {
            std::memcpy(static_cast<void*>(data_), other.data_, other.size_ * sizeof(Token));
        }
        size_ = other.size_;
    }

    TokenQueue(TokenQueue&& other) noexcept
        : block_(std::exchange(other.block_, detail::TokenBlock{})),
          data_(std::exchange(other.data_, nullptr)),
          size_(std::exchange(other.size_, 0)),
          capacity_(std::exchange(other.capacity_, 0)) {}

    TokenQueue& operator=(TokenQueue other) noexcept {
        std::swap(block_, other.block_);
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
        return *this;
    }

    ~TokenQueue() { detail::free_token_block(block_); }

    /// The number of tokens.
    [[nodiscard]] std::size_t size() const noexcept { return size_; }
    /// True when the queue holds no token.
    [[nodiscard]] bool empty() const noexcept { return size_ == 0; }
    /// The number of tokens the current block holds before it must grow.
    [[nodiscard]] std::size_t capacity() const noexcept { return capacity_; }

    /// The token at `index`; unchecked.
    [[nodiscard]] const Token& operator[](std::size_t index) const noexcept { return data_[index]; }
    /// The token at `index`. Throws `std::out_of_range` past the end.
    [[nodiscard]] const Token& at(std::size_t index) const {
        if (index >= size_) {
            throw std::out_of_range("token index out of range");
        }
        return data_[index];
    }
    /// The first token; the queue must not be empty.
    [[nodiscard]] const Token& front() const noexcept { return data_[0]; }
    /// The last token; the queue must not be empty.
    [[nodiscard]] const Token& back() const noexcept { return data_[size_ - 1]; }
    /// The tokens as one contiguous array.
    [[nodiscard]] const Token* data() const noexcept { return data_; }
    /// The first token, for range-for and algorithms.
    [[nodiscard]] const Token* begin() const noexcept { return data_; }
    /// One past the last token.
    [[nodiscard]] const Token* end() const noexcept { return data_ + size_; }

    /// Appends `token`. Throws `std::bad_alloc` when memory runs out or the queue would hold
    /// more tokens than a token can index (see Note [token layout]).
    VORN_ALWAYS_INLINE void push_back(const Token& token) {
        if (VORN_UNLIKELY(size_ == capacity_)) {
            grow();
        }
        ::new (static_cast<void*>(data_ + size_)) Token(token);
        ++size_;
    }

    /// Sets a `Start` token's partner once its rule has succeeded.
    void set_end_token_index(std::size_t start, std::size_t end) noexcept {
        data_[start].set_end_token_index(end);
    }

    /// Drops every token from `length` on; `length` must not exceed the size.
    void truncate(std::size_t length) noexcept { size_ = length; }

    /// Makes room for at least `tokens` tokens in all.
    void reserve(std::size_t tokens) {
        if (tokens > capacity_) {
            reallocate(tokens);
        }
    }

    /// Same tokens in the same order.
    friend bool operator==(const TokenQueue& a, const TokenQueue& b) noexcept {
        if (a.size_ != b.size_) {
            return false;
        }
        for (std::size_t i = 0; i < a.size_; ++i) {
            if (a.data_[i] != b.data_[i]) {
                return false;
            }
        }
        return true;
    }
    friend bool operator!=(const TokenQueue& a, const TokenQueue& b) noexcept { return !(a == b); }

  private:
    // Indices run up to `Token::max_index`, so that many tokens and one more fit.
    static constexpr std::size_t max_tokens = Token::max_index + 1;

    VORN_NOINLINE void grow() {
        if (capacity_ >= max_tokens) {
            throw std::bad_alloc();  // see Note [token layout]
        }
        std::size_t next = detail::next_token_block_size(capacity_ * sizeof(Token)) / sizeof(Token);
        if (next > max_tokens) {
            next = max_tokens;
        }
        reallocate(next);
    }

    void reallocate(std::size_t tokens) {
        if (tokens > max_tokens) {
            throw std::bad_alloc();  // see Note [token layout]
        }
        block_ = detail::resize_token_block(block_, size_ * sizeof(Token), tokens * sizeof(Token));
        data_ = static_cast<Token*>(block_.data);
        capacity_ = block_.bytes / sizeof(Token);
        if (capacity_ > max_tokens) {
            capacity_ = max_tokens;
        }
    }

    detail::TokenBlock block_;
    Token* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace vorn

#endif
