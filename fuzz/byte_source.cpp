/*
 * Turns a stream of bytes into bounded, percentage and weighted choices, drawing from `next()`,
 * which either replays given bytes or generates them. Each byte read is consumed, so the order of
 * calls decides the results.
 */
#include "byte_source.hpp"

namespace vorn_fuzz {

std::size_t ByteSource::choose(std::size_t n) {
    // A forced choice consumes no byte, so later decisions do not shift.
    if (n <= 1) {
        return 0;
    }
    const std::optional<std::uint8_t> low = next();
    if (!low) {
        return 0;
    }
    std::size_t value = *low;
    if (n > 256) {
        // A missing second byte counts as 0. With `n` 1000, bytes 0x34 and 0x12 give 4660, hence
        // 660.
        value |= std::size_t{next().value_or(0)} << 8U;
    }
    return value % n;
}

bool ByteSource::chance(unsigned percent) {
    const std::optional<std::uint8_t> byte = next();
    // 256 values scaled to 100: exact enough for steering, and 0 never comes true.
    return byte && (unsigned{*byte} * 100U) / 256U < percent;
}

std::size_t ByteSource::pick_weighted(const unsigned* weights, std::size_t count) {
    unsigned total = 0;
    for (std::size_t i = 0; i < count; ++i) {
        total += weights[i];
    }
    // With weights {0, 3, 1}, point 3 passes index 0, drops to 0 at index 1 and picks index 2.
    std::size_t point = choose(total);
    for (std::size_t i = 0; i < count; ++i) {
        if (point < weights[i]) {
            return i;
        }
        point -= weights[i];
    }
    // Reached only when no weight is positive.
    return 0;
}

std::optional<std::uint8_t> InputBytes::next() {
    if (read_ == bytes_.size()) {
        return std::nullopt;
    }
    return static_cast<std::uint8_t>(bytes_[read_++]);
}

std::optional<std::uint8_t> SeededBytes::next() {
    if (left_ == 0) {
        // splitmix64
        state_ += 0x9E3779B97F4A7C15ULL;
        std::uint64_t z = state_;
        z = (z ^ (z >> 30U)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27U)) * 0x94D049BB133111EBULL;
        word_ = z ^ (z >> 31U);
        left_ = 8;
    }
    // Low byte first by shifting, so the host's byte order does not matter.
    const auto byte = static_cast<std::uint8_t>(word_ & 0xFFU);
    word_ >>= 8U;
    --left_;
    return byte;
}

}  // namespace vorn_fuzz
