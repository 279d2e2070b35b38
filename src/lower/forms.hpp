#ifndef VORN_LOWER_FORMS_HPP
#define VORN_LOWER_FORMS_HPP

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string_view>

#include "vorn/write_text.hpp"

namespace vorn_lower {

// Note [fast and plain forms]
// A grammar is lowered in one of two forms. The plain forms follow the grammar one call per
// expression, as written: the reference, and the code to step through in a debugger. The fast
// forms are the plain ones with passes applied where they provably change nothing a caller
// sees (pairs, errors, the parse attempts of error detail, the stack, the count of calls under
// a call limit): sets of characters as one test, loops over bytes, the implicit skip inline,
// alternatives left untried where the next byte cannot start them. Their fast paths run only
// in a parse that records nothing but its pairs (no error detail, no call limit), which runs
// again in full should it fail (Note [two runs] in the runtime); elsewhere the same code makes
// the plain calls.

/// Which forms a grammar is lowered in. See Note [fast and plain forms].
enum class Forms : std::uint8_t {
    Fast,   ///< the plain forms with the fast passes applied (the default)
    Plain,  ///< one call per expression, as written
};

/// `fast` or `plain`.
[[nodiscard]] constexpr std::string_view forms_name(Forms forms) {
    return forms == Forms::Fast ? "fast" : "plain";
}

/// The forms named `name` (`fast` or `plain`), or nothing.
[[nodiscard]] constexpr std::optional<Forms> forms_named(std::string_view name) {
    if (name == "fast") {
        return Forms::Fast;
    }
    if (name == "plain") {
        return Forms::Plain;
    }
    return std::nullopt;
}

/// Writes `fast` or `plain`.
inline std::ostream& operator<<(std::ostream& out, Forms forms) {
    return vorn::write_text(out, forms_name(forms));
}

}  // namespace vorn_lower

#endif
