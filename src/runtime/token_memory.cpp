// Memory for token queues; see Note [token queue growth].

#include "vorn/detail/token_memory.hpp"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace vorn::detail {

namespace {

// Blocks from this size on are mapped pages of their own where the system can remap them.
constexpr std::size_t mapping_threshold = std::size_t{1} << 20;

#if defined(__linux__)
std::size_t page_rounded(std::size_t bytes) {
    static const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return (bytes + page - 1) / page * page;
}
#endif

}  // namespace

TokenBlock resize_token_block(TokenBlock block, std::size_t used_bytes, std::size_t bytes) {
#if defined(__linux__)
    if (block.mapped || bytes >= mapping_threshold) {
        bytes = page_rounded(bytes);
        void* data;
        if (block.mapped) {
            data = mremap(block.data, block.bytes, bytes, MREMAP_MAYMOVE);
        } else {
            data = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
#if defined(MADV_HUGEPAGE)
            if (data != MAP_FAILED) {
                // Advice only: without huge pages the block works the same, page by page.
                static_cast<void>(madvise(data, bytes, MADV_HUGEPAGE));
            }
#endif
            if (data != MAP_FAILED && used_bytes != 0) {
                std::memcpy(data, block.data, used_bytes);
            }
        }
        if (data == MAP_FAILED) {
            throw std::bad_alloc();
        }
        if (!block.mapped) {
            std::free(block.data);
        }
        return TokenBlock{data, bytes, true};
    }
#else
    static_cast<void>(used_bytes);
#endif
    void* data = std::realloc(block.data, bytes);
    if (data == nullptr) {
        throw std::bad_alloc();
    }
    return TokenBlock{data, bytes, false};
}

void free_token_block(TokenBlock block) noexcept {
#if defined(__linux__)
    if (block.mapped) {
        munmap(block.data, block.bytes);
        return;
    }
#endif
    std::free(block.data);
}

std::size_t next_token_block_size(std::size_t bytes) noexcept {
    if (bytes < 4096) {
        return 4096;
    }
#if defined(__linux__)
    // Remapping copies nothing, so large blocks grow by an eighth and waste little.
    if (bytes >= mapping_threshold) {
        return bytes + bytes / 8;
    }
#endif
    return bytes < mapping_threshold ? 2 * bytes : bytes + bytes / 2;
}

std::size_t initial_token_bytes(std::size_t input_bytes) noexcept {
#if defined(__linux__)
    // 1.75 bytes per input byte; see Note [token queue growth].
    if (input_bytes > std::numeric_limits<std::size_t>::max() / 2) {
        return 0;
    }
    const std::size_t bytes = input_bytes + input_bytes / 4 * 3;
    return bytes >= mapping_threshold ? bytes : 0;
#else
    static_cast<void>(input_bytes);
    return 0;
#endif
}

}  // namespace vorn::detail
