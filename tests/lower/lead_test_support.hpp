// What the lead tests share: grammars through the front end with their analysis, and symbol
// sets written as text.

#ifndef VORN_TESTS_LOWER_LEAD_TEST_SUPPORT_HPP
#define VORN_TESTS_LOWER_LEAD_TEST_SUPPORT_HPP

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "lower/lead_analysis.hpp"
#include "meta/front_end.hpp"

namespace lead_test {

/// Rules of every kind of expression, and rules inside rules of every type.
inline constexpr const char* shapes_grammar = R"grammar(
a = @{ "a" ~ b }
b = { "b" }
c = { "c" }
outer = { a ~ "x" }
pick = { b | c }
one_of = { b | "z" }
eoi = { EOI }
opt = { "x"? ~ "y" }
pred = { &"p" ~ ANY }
neg = { !"n" ~ ANY }
ins = { ^"if" | ^"0" }
digits = { ASCII_DIGIT | ASCII_HEX_DIGIT }
letters = { "é" | 'α'..'ω' }
wide = { 'x'..'€' }
na = !{ "q" }
at = @{ na }
nl = { NEWLINE }
greek = { GREEK }
silent = _{ b | c }
calls_silent = { silent }
eoi_then = { EOI ~ b }
eoi_or_c = _{ EOI | c? }
choice_pass = _{ eoi_or_c ~ "x" }
opt_eoi = _{ EOI? ~ b }
neg_rule = { !b ~ ANY }
quiet_a = _{ "(" ~ quiet_b? ~ ")"
}
quiet_b = _{ quiet_a }
neg_quiet = { !quiet_a ~ ANY }
not_a = _{ !"A" }
)grammar";

/// Implicit whitespace and comments between the terms of sequences.
inline constexpr const char* skip_grammar = R"grammar(
WHITESPACE = _{ " " }
COMMENT = _{ "#" ~ (!"\n" ~ ANY)* }
start = { SOI ~ "a" }
start_atomic = @{ SOI ~ "a" }
maybe = { "-"? ~ "1" }
maybe_then_empty = { "-"? ~ &"1" }
many = { "a"* }
)grammar";

/// A grammar through the whole front end, and the analysis of its rules.
struct AnalysedGrammar {
    explicit AnalysedGrammar(std::string grammar_text)
        : text(std::move(grammar_text)),
          checked(vorn_meta::check_grammar(text)),
          analysis(checked.rules) {}

    /// The optimized rule `name`; throws if there is none.
    const vorn_meta::optimizer::OptimizedRule& rule(std::string_view name) const {
        for (const auto& each : checked.rules) {
            if (each.name == name) {
                return each;
            }
        }
        throw std::invalid_argument("no rule " + std::string(name));
    }

    std::string text;
    vorn_meta::FrontEndResult checked;
    vorn_lower::LeadAnalysis analysis;
};

/// The text of the file at `relative` under the source tree.
inline std::string read_source(const std::string& relative) {
    std::ifstream in(std::string(VORN_SOURCE_DIR) + "/" + relative, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + relative);
    }
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

/// The symbols `text` names: words separated by spaces, each a character (`a`), a range of two
/// (`a-z`), a byte or range of bytes in hexadecimal (`0x80`, `0xc2-0xdf`), `sp` (the space),
/// `end`, `bytes` (every byte) or `all`; a leading `all but` takes the complement of the rest.
inline vorn_lower::SymbolSet symbols(std::string_view text) {
    constexpr std::string_view all_but = "all but ";
    if (text.substr(0, all_but.size()) == all_but) {
        return symbols(text.substr(all_but.size())).complement();
    }
    const auto hex = [](std::string_view text) {
        return std::stoi(std::string(text), nullptr, 16);
    };
    vorn_lower::SymbolSet set;
    std::istringstream words{std::string(text)};
    std::string word;
    while (words >> word) {
        if (word == "end") {
            set.insert(vorn_lower::end_symbol);
        } else if (word == "all") {
            set = set | vorn_lower::SymbolSet::all_symbols();
        } else if (word == "bytes") {
            set = set | vorn_lower::SymbolSet::all_bytes();
        } else if (word == "sp") {
            set.insert(' ');
        } else if (word.size() == 4 && word.substr(0, 2) == "0x") {
            set.insert(hex(word.substr(2)));
        } else if (word.size() == 9 && word.substr(0, 2) == "0x" && word[4] == '-') {
            set.insert_range(hex(word.substr(2, 2)), hex(word.substr(7)));
        } else if (word.size() == 3 && word[1] == '-') {
            set.insert_range(static_cast<unsigned char>(word[0]),
                             static_cast<unsigned char>(word[2]));
        } else if (word.size() == 1) {
            set.insert(static_cast<unsigned char>(word[0]));
        } else {
            throw std::invalid_argument("bad symbol word " + word);
        }
    }
    return set;
}

}  // namespace lead_test

#endif
