#ifndef VORN_DETAIL_TOKEN_MEMORY_HPP
#define VORN_DETAIL_TOKEN_MEMORY_HPP

#include <cstddef>

namespace vorn::detail {

/// The memory block of a token queue: where it is, how many bytes it holds, and whether it is
/// a mapping of its own (large blocks on Linux) or came from `malloc`.
struct TokenBlock {
    void* data = nullptr;
    std::size_t bytes = 0;
    bool mapped = false;
};

/// `block` resized to hold at least `bytes` bytes, keeping its first `used_bytes`. The result
/// may be larger than asked (whole pages). Throws `std::bad_alloc` when memory runs out.
TokenBlock resize_token_block(TokenBlock block, std::size_t used_bytes, std::size_t bytes);

/// Gives `block` back.
void free_token_block(TokenBlock block) noexcept;

/// The size a block of `bytes` bytes grows to. See Note [token queue growth].
std::size_t next_token_block_size(std::size_t bytes) noexcept;

/// The bytes a parse of `input_bytes` bytes reserves for its queue at the start, 0 for none.
/// See Note [token queue growth].
std::size_t initial_token_bytes(std::size_t input_bytes) noexcept;

}  // namespace vorn::detail

#endif
