#include "generator/identifiers.hpp"

#include <algorithm>
#include <array>
#include <map>

#include "base/failure.hpp"
#include "generator/macro_names.hpp"

namespace vorn_generator {

namespace {

// The C++20 keywords (alternative tokens included), the unreserved keywords of GCC's and Clang's
// GNU modes (`asm`, `typeof`), the emitted code's own names and the macros escaped whatever the
// platform (the most common C library ones, `unix`, `linux`), in ascending byte order for binary
// search. The compilers' reserved keywords are respelled whatever they are. The macros the
// generated code sees on the platform it was made for are in `macro_names`. See Note [rule
// identifiers].
constexpr std::array<std::string_view, 106> escaped_names = {
    "EOF",       "NULL",         "Rule",          "alignas",     "alignof",
    "and",       "and_eq",       "asm",           "assert",      "auto",
    "bitand",    "bitor",        "bool",          "break",       "case",
    "catch",     "char",         "char16_t",      "char32_t",    "char8_t",
    "class",     "co_await",     "co_return",     "co_yield",    "compl",
    "concept",   "const",        "const_cast",    "consteval",   "constexpr",
    "constinit", "continue",     "decltype",      "default",     "delete",
    "do",        "double",       "dynamic_cast",  "else",        "enum",
    "errno",     "explicit",     "export",        "extern",      "false",
    "float",     "for",          "friend",        "goto",        "hidden",
    "if",        "inline",       "int",           "linux",       "long",
    "mutable",   "namespace",    "new",           "noexcept",    "not",
    "not_eq",    "nullptr",      "operator",      "or",          "or_eq",
    "private",   "protected",    "public",        "register",    "reinterpret_cast",
    "requires",  "return",       "rules",         "short",       "signed",
    "sizeof",    "static",       "static_assert", "static_cast", "stderr",
    "stdin",     "stdout",       "struct",        "switch",      "template",
    "this",      "thread_local", "throw",         "true",        "try",
    "typedef",   "typeid",       "typename",      "typeof",      "union",
    "unix",      "unsigned",     "using",         "virtual",     "visible",
    "void",      "volatile",     "wchar_t",       "while",       "xor",
    "xor_eq",
};

// The prefix of the runtime's own macros, none of which ends in `_`.
constexpr std::string_view runtime_macro_prefix = "VORN_";

template <std::size_t size>
constexpr bool ascending(const std::array<std::string_view, size>& names) {
    for (std::size_t i = 1; i < names.size(); ++i) {
        if (!(names[i - 1] < names[i])) {
            return false;
        }
    }
    return true;
}
static_assert(ascending(escaped_names), "escaped_names must be sorted for binary search");
static_assert(ascending(macro_names), "macro_names must be sorted for binary search");

// True when `id` is one of the listed names, so that it cannot stand as is.
bool listed(std::string_view id) noexcept {
    return std::binary_search(escaped_names.begin(), escaped_names.end(), id) ||
           std::binary_search(macro_names.begin(), macro_names.end(), id);
}

bool is_upper(char c) noexcept {
    return c >= 'A' && c <= 'Z';
}

// `name`, reserved, with `x` after each underscore that begins a reserved spelling. See Note
// [rule identifiers].
std::string respell_reserved(std::string_view name) {
    std::string id;
    id.reserve(name.size() * 2);
    for (std::size_t i = 0; i < name.size(); ++i) {
        id += name[i];
        const bool next_underscore = i + 1 < name.size() && name[i + 1] == '_';
        const bool leading_before_upper = i == 0 && name.size() > 1 && is_upper(name[1]);
        if (name[i] == '_' && (next_underscore || leading_before_upper)) {
            id += 'x';
        }
    }
    return id;
}

// True when `id`, unreserved, gets `_` appended.
bool needs_underscore(std::string_view id) noexcept {
    return listed(id) || id.substr(0, runtime_macro_prefix.size()) == runtime_macro_prefix;
}

}  // namespace

bool is_reserved_identifier(std::string_view name) noexcept {
    return name.find("__") != std::string_view::npos ||
           (name.size() > 1 && name[0] == '_' && is_upper(name[1]));
}

bool needs_escape(std::string_view name) noexcept {
    return is_reserved_identifier(name) || needs_underscore(name);
}

std::string cpp_identifier(std::string_view name) {
    std::string id = is_reserved_identifier(name) ? respell_reserved(name) : std::string(name);
    if (needs_underscore(id)) {
        // `SIZE_MAX_` could be a macro as well as `SIZE_MAX`.
        do {
            id += '_';
        } while (listed(id));
    }
    return id;
}

void check_cpp_identifiers(const std::vector<std::string>& names) {
    std::map<std::string, const std::string*, std::less<>> owners;
    for (const std::string& name : names) {
        std::string id = cpp_identifier(name);
        const auto [owner, inserted] = owners.try_emplace(id, &name);
        if (!inserted && *owner->second != name) {
            std::string message = "rule " + *owner->second;
            message += " and rule " + name;
            message += " both map to the C++ name " + id;
            throw vorn_base::Failure(message);
        }
    }
}

void check_cpp_identifiers(const std::vector<vorn_meta::optimizer::OptimizedRule>& rules) {
    std::vector<std::string> names;
    names.reserve(rules.size());
    for (const auto& rule : rules) {
        names.push_back(rule.name);
    }
    check_cpp_identifiers(names);
}

}  // namespace vorn_generator
