#ifndef VORN_VM_CHAR_CLASSES_HPP
#define VORN_VM_CHAR_CLASSES_HPP

#include <array>
#include <cstddef>
#include <string_view>
#include <utility>

namespace vorn_vm {

/// A built-in character class: a choice of up to three character ranges, both ends included.
struct CharClass {
    std::string_view name;                                  ///< the built-in's name
    std::array<std::pair<char32_t, char32_t>, 3> ranges;    ///< the ranges, in the order tried
    std::size_t count;                                      ///< how many of `ranges` are used
};

/// The ASCII class built-ins, their ranges in the order the generated choices try them.
inline constexpr std::array<CharClass, 10> char_classes = {{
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
}};

/// The class built-in called `name`, or nullptr.
inline const CharClass* find_char_class(std::string_view name) noexcept {
    for (const CharClass& entry : char_classes) {
        if (entry.name == name) {
            return &entry;
        }
    }
    return nullptr;
}

}  // namespace vorn_vm

#endif
