#ifndef VORN_TESTS_RUNTIME_TEST_RULES_HPP
#define VORN_TESTS_RUNTIME_TEST_RULES_HPP

#include <array>
#include <cstdint>
#include <ostream>
#include <string_view>

namespace vorn_test {

/// A small rule enumeration for runtime tests, ordered as declared.
enum class Rule : std::uint8_t { a, b, c, d, e, r, x, y };

constexpr std::string_view rule_name(Rule rule) noexcept {
    constexpr std::array<std::string_view, 8> names = {"a", "b", "c", "d", "e", "r", "x", "y"};
    return names[static_cast<std::size_t>(rule)];
}

inline std::ostream& operator<<(std::ostream& out, Rule rule) {
    return out << rule_name(rule);
}

}  // namespace vorn_test

#endif
