#ifndef VORN_META_SOURCE_PLACE_HPP
#define VORN_META_SOURCE_PLACE_HPP

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace vorn_meta {

/// Where a part of a grammar was written: the byte offsets of its text in the (joined) grammar
/// text, `start` to `end`. A part made by the optimizer that stands for nothing the user wrote
/// has no place (`SourcePlace::none()`). Eight bytes, so every expression node carries one;
/// see Note [source places] for how the optimizer keeps them.
struct SourcePlace {
    /// What `start` holds for no place.
    static constexpr std::uint32_t absent = std::numeric_limits<std::uint32_t>::max();

    std::uint32_t start = absent;  ///< the first byte
    std::uint32_t end = absent;    ///< past the last byte

    /// No place.
    [[nodiscard]] static constexpr SourcePlace none() noexcept { return {}; }

    /// The place from `start` to `end`; no place for offsets beyond 32 bits (a grammar text of
    /// 4 GiB).
    [[nodiscard]] static constexpr SourcePlace of(std::size_t start, std::size_t end) noexcept {
        if (start >= absent || end >= absent) {
            return none();
        }
        return SourcePlace{static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end)};
    }

    /// True unless this is no place.
    [[nodiscard]] constexpr bool has_value() const noexcept { return start != absent; }

    /// The place from the earlier start to the later end of `a` and `b`; the one that is a
    /// place if the other is not.
    [[nodiscard]] static constexpr SourcePlace join(SourcePlace a, SourcePlace b) noexcept {
        if (!a.has_value()) {
            return b;
        }
        if (!b.has_value()) {
            return a;
        }
        return SourcePlace{std::min(a.start, b.start), std::max(a.end, b.end)};
    }

    /// Same offsets.
    friend constexpr bool operator==(SourcePlace a, SourcePlace b) noexcept {
        return a.start == b.start && a.end == b.end;
    }
    /// Not `==`.
    friend constexpr bool operator!=(SourcePlace a, SourcePlace b) noexcept { return !(a == b); }
    /// By start, then by end; no place last.
    friend constexpr bool operator<(SourcePlace a, SourcePlace b) noexcept {
        return a.start != b.start ? a.start < b.start : a.end < b.end;
    }
};

}  // namespace vorn_meta

#endif
