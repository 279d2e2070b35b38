#ifndef VORN_FUZZ_OUTCOME_HPP
#define VORN_FUZZ_OUTCOME_HPP

#include <cstdio>
#include <sstream>
#include <string>
#include <string_view>

namespace vorn_fuzz {

/// A parse's outcome as text, for comparing two parses: the alternate form of its pairs, or
/// "error", its rendered error and, when error detail was on, its record of attempts (the
/// farthest position, the expected and unexpected tokens, and each call stack's innermost
/// attempt and parent), rules by name. `Result` is a `vorn::Result` of pairs and an error of
/// any rule type with a `rule_name` found by argument-dependent lookup.
template <class Result>
std::string describe(const Result& result) {
    if (result) {
        return result->to_alternate_string();
    }
    std::ostringstream out;
    out << "error\n" << result.error().format() << '\n';
    if (const auto& attempts = result.error().parse_attempts()) {
        out << "max " << attempts->max_position() << "\nexpected";
        for (const auto& token : attempts->expected_tokens()) {
            out << ' ' << token;
        }
        out << "\nunexpected";
        for (const auto& token : attempts->unexpected_tokens()) {
            out << ' ' << token;
        }
        out << "\nstacks";
        for (const auto& stack : attempts->call_stacks()) {
            out << " ["
                << (stack.innermost.is_token()
                        ? std::string("token")
                        : std::string(rule_name(*stack.innermost.attempted_rule)))
                << ' ' << (stack.parent ? std::string(rule_name(*stack.parent)) : "-") << ']';
        }
    }
    return out.str();
}

// Note [outcomes at the depth limit]
// The nesting depth limit is measured in bytes of machine stack. A generated parser and the
// interpreter spend different amounts of it per nested call, and so does one parser with
// error detail on and off, so two parses that should agree may meet the limit at different
// depths, or only one of them may meet it. An outcome that reports the limit is therefore
// compared with nothing; the call limit, which counts calls, must be reached alike.

/// True if `result` is the error of a parse that ran into the nesting depth limit; see Note
/// [outcomes at the depth limit].
template <class Result>
bool reached_depth_limit(const Result& result) {
    return !result && result.error().message() == "nesting depth limit reached";
}

/// `text` in double quotes, with `\"`, `\\`, `\n` and `\xNN` for quotes, backslashes and
/// bytes outside printable ASCII, so that every byte of a finding's input shows.
inline std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (byte >= 0x20 && byte < 0x7F) {
            out += c;
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            out += escaped;
        }
    }
    return out + '"';
}

}  // namespace vorn_fuzz

#endif
