#ifndef VORN_META_BUILTINS_HPP
#define VORN_META_BUILTINS_HPP

#include <array>
#include <cstddef>
#include <iterator>
#include <optional>
#include <string_view>
#include <utility>

#include "vorn/unicode.hpp"

namespace vorn_meta {

// Note [the built-in table]
// The rules a grammar may call without defining them are listed here once: the validator
// reads which names they are (and which of them a rule may not be named), the generator the
// body it emits for each, the interpreter how it runs each, and the fuzzers what they may
// call. The fixed ones come first, in the order a generated parser lists their functions
// (so the order is part of the generated code); then one rule per name of
// `vorn::unicode::unicode_property_names()`, in that order. The ASCII classes carry their
// ranges. What each kind of built-in does is decided once, where it is lowered to the
// program's nodes (src/lower/lower_builtins.cpp): the generator prints those nodes as it
// prints a rule's, the interpreter runs them, and the next-symbol analysis and the character
// sets of the fast forms read them, so all of them match the same characters. Only what a
// built-in is called and how an editor describes it (src/lsp/builtin_docs.cpp) are kept
// elsewhere: a new ASCII class is one row here, a new kind a row, an enumerator, its
// lowering and its description.

/// What a fixed built-in does.
enum class BuiltinKind {
    Any,           ///< `ANY`: one character
    EndOfInput,    ///< `EOI`: the end of the input, as a pair of its own
    StartOfInput,  ///< `SOI`: the start of the input
    Peek,          ///< `PEEK`: the top of the stack
    PeekAll,       ///< `PEEK_ALL`: the whole stack, top first
    Pop,           ///< `POP`: the top of the stack, popped
    PopAll,        ///< `POP_ALL`: the whole stack, top first, popped
    Drop,          ///< `DROP`: pops the top of the stack, matching nothing
    CharClass,     ///< an ASCII class: a choice of character ranges
    Newline,       ///< `NEWLINE`: one of `newline_alternatives`, tried in order
};

/// A range of characters, both ends included.
using CharBounds = std::pair<char32_t, char32_t>;

/// A fixed built-in rule: its name, what it does, whether a rule may take its name, and for a
/// class its ranges.
struct FixedBuiltin {
    std::string_view name;             ///< the name grammars call it by
    BuiltinKind kind;                  ///< what it does
    bool keyword;                      ///< a rule may not be named so
    std::array<CharBounds, 3> ranges;  ///< a `CharClass`'s ranges, in the order tried
    std::size_t range_count;           ///< how many of `ranges` a `CharClass` uses

    /// A non-class built-in.
    constexpr FixedBuiltin(std::string_view name, BuiltinKind kind, bool keyword)
        : name(name), kind(kind), keyword(keyword), ranges(), range_count(0) {}
    /// An ASCII class of one to three ranges.
    constexpr FixedBuiltin(std::string_view name, std::array<CharBounds, 3> ranges,
                           std::size_t count)
        : name(name),
          kind(BuiltinKind::CharClass),
          keyword(false),
          ranges(ranges),
          range_count(count) {}
};

/// The fixed built-ins, in table order. See Note [the built-in table].
inline constexpr FixedBuiltin fixed_builtins[] = {
    {"ANY", BuiltinKind::Any, true},
    {"EOI", BuiltinKind::EndOfInput, true},
    {"SOI", BuiltinKind::StartOfInput, true},
    {"PEEK", BuiltinKind::Peek, true},
    {"PEEK_ALL", BuiltinKind::PeekAll, true},
    {"POP", BuiltinKind::Pop, true},
    {"POP_ALL", BuiltinKind::PopAll, true},
    {"DROP", BuiltinKind::Drop, true},
    {"ASCII_DIGIT", {{{U'0', U'9'}}}, 1},
    {"ASCII_NONZERO_DIGIT", {{{U'1', U'9'}}}, 1},
    {"ASCII_BIN_DIGIT", {{{U'0', U'1'}}}, 1},
    {"ASCII_OCT_DIGIT", {{{U'0', U'7'}}}, 1},
    {"ASCII_HEX_DIGIT", {{{U'0', U'9'}, {U'a', U'f'}, {U'A', U'F'}}}, 3},
    {"ASCII_ALPHA_LOWER", {{{U'a', U'z'}}}, 1},
    {"ASCII_ALPHA_UPPER", {{{U'A', U'Z'}}}, 1},
    {"ASCII_ALPHA", {{{U'a', U'z'}, {U'A', U'Z'}}}, 2},
    {"ASCII_ALPHANUMERIC", {{{U'a', U'z'}, {U'A', U'Z'}, {U'0', U'9'}}}, 3},
    {"ASCII", {{{U'\0', U'\177'}}}, 1},
    {"NEWLINE", BuiltinKind::Newline, false},
};

/// What `NEWLINE` matches, in the order tried.
inline constexpr std::array<std::string_view, 3> newline_alternatives = {"\n", "\r\n", "\r"};

/// The names a rule may not be given that are no built-in: `PUSH` and `_`.
inline constexpr std::array<std::string_view, 2> reserved_names = {"_", "PUSH"};

/// The number of built-ins: the fixed ones, then one per Unicode property.
inline constexpr std::size_t builtin_count =
    std::size(fixed_builtins) + vorn::unicode::BINARY_PROPERTY_NAMES.size() +
    vorn::unicode::CATEGORY_PROPERTY_NAMES.size() + vorn::unicode::SCRIPT_PROPERTY_NAMES.size();

/// The name of built-in `index`, below `builtin_count`, in table order (see Note [the built-in
/// table]). Usable in constant expressions.
[[nodiscard]] constexpr std::string_view builtin_name(std::size_t index) noexcept {
    if (index < std::size(fixed_builtins)) {
        return fixed_builtins[index].name;
    }
    index -= std::size(fixed_builtins);
    if (index < vorn::unicode::BINARY_PROPERTY_NAMES.size()) {
        return vorn::unicode::BINARY_PROPERTY_NAMES[index];
    }
    index -= vorn::unicode::BINARY_PROPERTY_NAMES.size();
    if (index < vorn::unicode::CATEGORY_PROPERTY_NAMES.size()) {
        return vorn::unicode::CATEGORY_PROPERTY_NAMES[index];
    }
    return vorn::unicode::SCRIPT_PROPERTY_NAMES[index -
                                                vorn::unicode::CATEGORY_PROPERTY_NAMES.size()];
}

/// The fixed built-in called `name`, or nullptr. Usable in constant expressions.
[[nodiscard]] constexpr const FixedBuiltin* find_fixed_builtin(std::string_view name) noexcept {
    for (const FixedBuiltin& entry : fixed_builtins) {
        if (entry.name == name) {
            return &entry;
        }
    }
    return nullptr;
}

/// The index of the Unicode property called `name` in
/// `vorn::unicode::unicode_property_names()`, or nothing. Usable in constant expressions.
[[nodiscard]] constexpr std::optional<std::size_t> find_unicode_property(
    std::string_view name) noexcept {
    std::size_t index = 0;
    for (const std::string_view property : vorn::unicode::BINARY_PROPERTY_NAMES) {
        if (property == name) {
            return index;
        }
        ++index;
    }
    for (const std::string_view property : vorn::unicode::CATEGORY_PROPERTY_NAMES) {
        if (property == name) {
            return index;
        }
        ++index;
    }
    for (const std::string_view property : vorn::unicode::SCRIPT_PROPERTY_NAMES) {
        if (property == name) {
            return index;
        }
        ++index;
    }
    return std::nullopt;
}

}  // namespace vorn_meta

#endif
