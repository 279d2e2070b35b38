#ifndef VORN_DETAIL_PAIRS_DATA_HPP
#define VORN_DETAIL_PAIRS_DATA_HPP

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "vorn/internal_error.hpp"
#include "vorn/iterators/line_index.hpp"
#include "vorn/queueable_token.hpp"
#include "vorn/token_queue.hpp"

namespace vorn::detail {

// Note [shared parse result]
// Every view of one parse (`Pairs`, `Pair`, `FlatPairs`) shares one block holding the token
// queue, the input view and the line index, under one reference count. The count is not
// atomic: a parse result and all its views belong to one thread at a time (they may be moved
// to another thread together, but not used from two at once). One block and a plain counter
// make copying a view, which iteration does at every step, an increment and a decrement.
//
// The line index is built the first time a line or column is asked for, over the input up to
// the farthest token; most parses never need it.

template <class R>
struct PairsData {
    PairsData(TokenQueue<R> tokens, std::string_view text)
        : queue(std::move(tokens)), input(text) {}

    const iterators::LineIndex& line_index() {
        if (!index) {
            const std::size_t end = queue.empty() ? 0 : queue.back().input_pos();
            index.emplace(input.substr(0, end < input.size() ? end : input.size()));
        }
        return *index;
    }

    TokenQueue<R> queue;
    std::string_view input;
    std::optional<iterators::LineIndex> index;
    std::size_t references = 1;
};

/// An owning, non-atomic, reference-counted handle to a `PairsData`. See Note [shared parse
/// result].
template <class R>
class SharedPairsData {
  public:
    /// No block: what a default-constructed iterator holds.
    SharedPairsData() noexcept : data_(nullptr) {}
    SharedPairsData(TokenQueue<R> queue, std::string_view input)
        : data_(new PairsData<R>(std::move(queue), input)) {}
    SharedPairsData(const SharedPairsData& other) noexcept : data_(other.data_) {
        if (data_ != nullptr) {
            ++data_->references;
        }
    }
    SharedPairsData(SharedPairsData&& other) noexcept : data_(other.data_) {
        other.data_ = nullptr;
    }
    SharedPairsData& operator=(SharedPairsData other) noexcept {
        std::swap(data_, other.data_);
        return *this;
    }
    ~SharedPairsData() {
        if (data_ != nullptr && --data_->references == 0) {
            destroy(data_);
        }
    }

    [[nodiscard]] PairsData<R>& operator*() const noexcept { return *data_; }
    [[nodiscard]] PairsData<R>* operator->() const noexcept { return data_; }
    [[nodiscard]] PairsData<R>* get() const noexcept { return data_; }

  private:
    // Out of line: the last release happens once per parse result, and keeping `delete` out of
    // the inlined destructor stops GCC 12 from warning (wrongly) that the counter is read
    // after the block was freed through another handle.
#if defined(__GNUC__) || defined(__clang__)
    __attribute__((noinline))
#endif
    static void
    destroy(PairsData<R>* data) noexcept {
        delete data;
    }

    PairsData<R>* data_;
};

/// Throws `InternalError` unless `queue` is a properly nested sequence of `Start`/`End` tokens
/// in which every `Start` points at its own `End`. Used where a queue comes from outside the
/// parser.
template <class R>
void validate_queue(const std::vector<QueueableToken<R>>& queue) {
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < queue.size(); ++i) {
        const QueueableToken<R>& token = queue[i];
        if (token.is_start()) {
            if (token.end_token_index() <= i || token.end_token_index() >= queue.size()) {
                throw_unreachable();
            }
            open.push_back(i);
        } else {
            if (open.empty() || queue[open.back()].end_token_index() != i) {
                throw_unreachable();
            }
            open.pop_back();
        }
    }
    if (!open.empty()) {
        throw_unreachable();
    }
}

}  // namespace vorn::detail

#endif
