#ifndef VORN_LOWER_SKIP_SHAPE_HPP
#define VORN_LOWER_SKIP_SHAPE_HPP

#include <cstdint>
#include <iosfwd>
#include <string_view>
#include <vector>

#include "meta/optimizer/optimized_expr.hpp"
#include "vorn/write_text.hpp"

namespace vorn_lower {

// Which loop a grammar's implicit skip runs follows from the rules it defines: Note [the skip
// loop] in the runtime (vorn/detail/parser_state_skip.hpp), where the loop is written once for
// generated code and the interpreter, which both call it with the rules a `SkipShape` names.

/// The name of the rule that defines implicit whitespace.
inline constexpr std::string_view whitespace_rule = "WHITESPACE";

/// The name of the rule that defines implicit comments.
inline constexpr std::string_view comment_rule = "COMMENT";

/// Whether `name` is one of the rules the implicit skip calls.
[[nodiscard]] constexpr bool is_skip_rule(std::string_view name) {
    return name == whitespace_rule || name == comment_rule;
}

/// Which loop the implicit skip runs. See Note [the skip loop] in the runtime.
enum class SkipShape : std::uint8_t {
    None,            ///< nothing is skipped
    WhitespaceOnly,  ///< `WHITESPACE*`
    CommentOnly,     ///< `COMMENT*`
    Both,            ///< `WHITESPACE* ~ (COMMENT ~ WHITESPACE*)*`
};

/// Writes the enumerator's name.
inline std::ostream& operator<<(std::ostream& out, SkipShape shape) {
    switch (shape) {
        case SkipShape::None:
            return vorn::write_text(out, "None");
        case SkipShape::WhitespaceOnly:
            return vorn::write_text(out, "WhitespaceOnly");
        case SkipShape::CommentOnly:
            return vorn::write_text(out, "CommentOnly");
        case SkipShape::Both:
            return vorn::write_text(out, "Both");
    }
    return out;
}

/// Whether the skip loop of `shape` calls `WHITESPACE`.
[[nodiscard]] constexpr bool skips_whitespace(SkipShape shape) noexcept {
    return shape == SkipShape::WhitespaceOnly || shape == SkipShape::Both;
}

/// Whether the skip loop of `shape` calls `COMMENT`.
[[nodiscard]] constexpr bool skips_comments(SkipShape shape) noexcept {
    return shape == SkipShape::CommentOnly || shape == SkipShape::Both;
}

/// The skip loop of a grammar that defines `WHITESPACE` when `whitespace` and `COMMENT` when
/// `comment`.
[[nodiscard]] constexpr SkipShape skip_shape(bool whitespace, bool comment) {
    if (whitespace) {
        return comment ? SkipShape::Both : SkipShape::WhitespaceOnly;
    }
    return comment ? SkipShape::CommentOnly : SkipShape::None;
}

/// The skip loop of a grammar of `rules`.
[[nodiscard]] SkipShape skip_shape(const std::vector<vorn_meta::optimizer::OptimizedRule>& rules);

}  // namespace vorn_lower

#endif
