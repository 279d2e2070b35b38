/*
 * Builds the phrase that describes a built-in or a keyword by its name. A built-in is looked up
 * among the fixed ones first and among the Unicode properties second, so a name found in both gets
 * the fixed description. Most fixed kinds map straight to a sentence, while a character class is
 * spelled out from its table of ranges. A name that neither lookup knows gives no value, which
 * lets callers tell "unknown" from an empty description.
 */
#include "lsp/builtin_docs.hpp"

#include "meta/builtins.hpp"

namespace vorn_lsp {

namespace {

using vorn_meta::BuiltinKind;

// A character as a grammar writes it in a range: '0', '\n', '\u{7f}'.
std::string quoted_char(char32_t c) {
    if (c >= 0x20 && c < 0x7F && c != '\'' && c != '\\') {
        return std::string("'") + static_cast<char>(c) + "'";
    }
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    // Takes the lowest four bits each time and puts their digit in front: 0x7F gives "f", then
    // "7f". The test for an empty string lets the loop run once for zero, which gives "0" rather
    // than no digits.
    for (char32_t rest = c; rest != 0 || hex.empty(); rest >>= 4U) {
        hex.insert(hex.begin(), digits[rest & 0xFU]);
    }
    return "'\\u{" + hex + "}'";
}

std::string describe_fixed(const vorn_meta::FixedBuiltin& builtin) {
    switch (builtin.kind) {
        case BuiltinKind::Any:
            return "any one character";
        case BuiltinKind::EndOfInput:
            return "the end of the input (a pair of its own); consumes nothing";
        case BuiltinKind::StartOfInput:
            return "the start of the input; consumes nothing";
        case BuiltinKind::Peek:
            return "the text on top of the stack, leaving the stack as it is";
        case BuiltinKind::PeekAll:
            return "the whole stack's texts, top to bottom, leaving the stack as it is";
        case BuiltinKind::Pop:
            return "the text on top of the stack, and pops it";
        case BuiltinKind::PopAll:
            return "the whole stack's texts, top to bottom, then empties the stack";
        case BuiltinKind::Drop:
            return "nothing: pops the top of the stack (fails on an empty stack)";
        case BuiltinKind::Newline:
            return R"(a line break: "\n", "\r\n" or "\r")";
        // The one kind that leaves the switch, since its text depends on the ranges of the entry
        // itself.
        case BuiltinKind::CharClass:
            break;
    }
    std::string ranges;
    // Two ranges come out as 'a'..'z' | 'A'..'Z', with the separator between them and not after
    // the last.
    for (std::size_t i = 0; i < builtin.range_count; ++i) {
        if (i > 0) {
            ranges += " | ";
        }
        ranges +=
            quoted_char(builtin.ranges[i].first) + ".." + quoted_char(builtin.ranges[i].second);
    }
    return "one character in " + ranges;
}

}  // namespace

std::optional<std::string> describe_builtin(std::string_view name) {
    if (const vorn_meta::FixedBuiltin* builtin = vorn_meta::find_fixed_builtin(name)) {
        return describe_fixed(*builtin);
    }
    if (vorn_meta::find_unicode_property(name)) {
        return "one character with the Unicode property " + std::string(name);
    }
    return std::nullopt;
}

// The comparison is exact, so "push" or a longer word starting with PUSH gives nothing.
std::optional<std::string> describe_keyword(std::string_view word) {
    if (word == "PUSH") {
        return "PUSH(e): matches e and pushes the text it matched on the stack";
    }
    return std::nullopt;
}

}  // namespace vorn_lsp
