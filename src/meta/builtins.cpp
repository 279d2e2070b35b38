/*
 * Looks names up by linear scan, reporting a miss as nullptr or an empty optional rather than an
 * error.
 */
#include "meta/builtins.hpp"

#include <algorithm>

#include "vorn/unicode.hpp"

namespace vorn_meta {

const FixedBuiltin* find_fixed_builtin(std::string_view name) noexcept {
    for (const FixedBuiltin& entry : fixed_builtins) {
        if (entry.name == name) {
            return &entry;
        }
    }
    return nullptr;
}

std::optional<std::size_t> find_unicode_property(std::string_view name) {
    const auto& properties = vorn::unicode::unicode_property_names();
    const auto found = std::find(properties.begin(), properties.end(), name);
    if (found == properties.end()) {
        return std::nullopt;
    }
    // The distance from the start is the index: a match on the third name gives 2.
    return static_cast<std::size_t>(found - properties.begin());
}

}  // namespace vorn_meta
