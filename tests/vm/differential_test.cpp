// The differential test: the grammar interpreter against the generated parsers of the same
// grammars. Every test grammar (tests/grammars), every example grammar and the grammar of
// grammars (with its committed meta parser) run through both on the same inputs, from the same
// start rules and under the same process-wide settings, and must agree exactly:
// - a success gives the same pairs (their alternate form);
// - a failure gives the same error (its location and rendering);
// - with error detail on, a failure carries the same record of what was tried (expected and
//   unexpected tokens, rule call stacks, farthest position);
// - under a call limit, both end the same way (the same pairs, "call limit reached", or the
//   same error), which holds only if both count the same calls.
//
// The inputs are seeds written for each grammar (valid ones and near misses, whitespace and
// comments everywhere, deep nesting, long literals) and mutations of them: truncations,
// deletions, swaps, duplicated slices, inserted grammar tokens, NUL bytes, invalid UTF-8 and
// multi-byte characters. Everything is deterministic: the mutations come from a fixed-seed
// splitmix64, not from a standard library distribution. Each grammar prints one line with how
// many inputs, comparisons and parses it ran.
//
// The nesting depth limit, which the two reach at different depths, is tested apart at the
// end.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <vector>

#include "Calculator.hpp"
#include "CommentOnly.hpp"
#include "Escaping.hpp"
#include "Features.hpp"
#include "JsonParser.hpp"
#include "Parts.hpp"
#include "RawStrings.hpp"
#include "RuleTypes.hpp"
#include "WsAndComment.hpp"
#include "WsNone.hpp"
#include "WsOnly.hpp"
#include "meta/parser/grammar.hpp"
#include "meta/parser/parser.hpp"
#include "vm/interpreter.hpp"
#include "vorn/settings.hpp"

namespace {

using namespace std::string_literals;

// ---- deterministic randomness -----------------------------------------------------------------

// splitmix64: the same sequence on every platform and standard library.
class SplitMix64 {
  public:
    explicit SplitMix64(std::uint64_t seed) : state_(seed) {}

    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

    // A number in [0, n); 0 for n == 0. (The modulo bias does not matter here.)
    std::size_t below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(next() % n); }

    // A number in [low, high].
    std::size_t between(std::size_t low, std::size_t high) { return low + below(high - low + 1); }

  private:
    std::uint64_t state_;
};

// ---- process-wide settings ---------------------------------------------------------------------

// Restores the three process-wide settings (call limit, error detail, stack budget) as they
// were when it was made.
class SettingsGuard {
  public:
    SettingsGuard()
        : call_limit_(vorn::call_limit()),
          error_detail_(vorn::error_detail()),
          stack_budget_(vorn::stack_budget()) {}
    ~SettingsGuard() {
        vorn::set_call_limit(call_limit_);
        vorn::set_error_detail(error_detail_);
        vorn::set_stack_budget(stack_budget_);
    }
    SettingsGuard(const SettingsGuard&) = delete;
    SettingsGuard& operator=(const SettingsGuard&) = delete;

  private:
    std::size_t call_limit_;
    bool error_detail_;
    std::size_t stack_budget_;
};

// The settings one comparison runs under.
struct Mode {
    bool detail = false;         // error detail on
    std::size_t call_limit = 0;  // 0: none
};

std::string describe(Mode mode) {
    std::string out = mode.detail ? "error detail on" : "error detail off";
    out += mode.call_limit == 0 ? ", no call limit"
                                : ", call limit " + std::to_string(mode.call_limit);
    return out;
}

// ---- rendering -------------------------------------------------------------------------------

// The input as a C string literal: printable ASCII as is, everything else escaped.
std::string escaped(std::string_view input) {
    static const char* const hex = "0123456789ABCDEF";
    std::string out = "\"";
    for (const char c : input) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (byte >= 0x20 && byte < 0x7F) {
                    out += c;
                } else {
                    out += "\\x";
                    out += hex[byte >> 4];
                    out += hex[byte & 0xF];
                }
        }
    }
    out += '"';
    return out;
}

// An outcome as a failure message shows it: control characters other than line breaks
// escaped, so that a NUL or a carriage return in an error's source line cannot garble it.
std::string printable(std::string_view text) {
    static const char* const hex = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\n') || byte == 0x7F) {
            out += "\\x";
            out += hex[byte >> 4];
            out += hex[byte & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}

// At most the first 1,500 bytes of an outcome, for a failure message.
std::string shortened(const std::string& text) {
    return text.size() <= 1500
               ? text
               : text.substr(0, 1500) + "... (" + std::to_string(text.size()) + " bytes)";
}

// A terminal, every field shown, texts escaped: `"text"`, `^"text"`, `U+0061..U+007A` or
// `BUILTIN`.
std::string render_token(const vorn::ParsingToken& token) {
    switch (token.kind()) {
        case vorn::ParsingToken::Kind::TextToken:
            return escaped(token.text());
        case vorn::ParsingToken::Kind::InsensitiveTextToken:
            return "^" + escaped(token.text());
        case vorn::ParsingToken::Kind::RangeToken: {
            std::ostringstream out;
            out << std::hex << std::uppercase << "U+" << static_cast<std::uint32_t>(token.first())
                << "..U+" << static_cast<std::uint32_t>(token.last());
            return out.str();
        }
        case vorn::ParsingToken::Kind::BuiltInToken:
            return "BUILTIN";
    }
    return "?";
}

// The detailed record, rules named by their grammar's `rule_name` (found by argument-dependent
// lookup, for interpreted and generated rules alike).
template <class R>
std::string render_attempts(const vorn::ParseAttempts<R>& attempts) {
    std::ostringstream out;
    out << "attempts: tracking " << (attempts.tracking_enabled() ? "on" : "off")
        << ", max position " << attempts.max_position() << "\n  expected tokens:";
    // Tokens the implicit skip tried are marked with `~`.
    for (std::size_t i = 0; i < attempts.expected_tokens().size(); ++i) {
        out << ' ' << (attempts.expected_in_skip()[i] ? "~" : "")
            << render_token(attempts.expected_tokens()[i]);
    }
    out << "\n  unexpected tokens:";
    for (std::size_t i = 0; i < attempts.unexpected_tokens().size(); ++i) {
        out << ' ' << (attempts.unexpected_in_skip()[i] ? "~" : "")
            << render_token(attempts.unexpected_tokens()[i]);
    }
    out << "\n  rules without tokens:";
    for (const R rule : attempts.rules_without_tokens()) {
        out << ' ' << rule_name(rule);
    }
    out << "\n  call stacks:";
    for (const vorn::RulesCallStack<R>& stack : attempts.call_stacks()) {
        out << " [";
        if (stack.innermost.is_token()) {
            out << "token";
        } else {
            out << rule_name(*stack.innermost.attempted_rule);
        }
        if (stack.parent) {
            out << " in " << rule_name(*stack.parent);
        }
        out << ']';
    }
    return out.str();
}

// Everything a parse's outcome shows: the pairs' alternate form, or the error's location,
// rendering and (when it has one) detailed record.
template <class R>
std::string render(const vorn::Result<vorn::iterators::Pairs<R>, vorn::error::Error<R>>& result) {
    if (result) {
        return "pairs " + result->to_alternate_string();
    }
    const vorn::error::Error<R>& error = result.error();
    std::string out = "error at " + std::to_string(error.location().start) + ".." +
                      std::to_string(error.location().end) + "\n" + error.format();
    if (error.parse_attempts()) {
        out += "\n" + render_attempts(*error.parse_attempts());
    } else {
        out += "\nno attempts recorded";
    }
    return out;
}

// `render(parse())`, or the exception it threw.
template <class F>
std::string outcome(F&& parse) {
    try {
        return render(parse());
    } catch (const std::exception& e) {
        return "exception: "s + e.what();
    }
}

// ---- grammars and inputs -----------------------------------------------------------------

// The grammar files' texts joined with no separator, then the inline sources: the text the
// generator read.
template <std::size_t N>
std::string joined(const std::array<std::string_view, N>& files,
                   std::string_view inline_text = {}) {
    std::string text;
    for (const std::string_view file : files) {
        text += file;
    }
    text += inline_text;
    return text;
}

std::string read_source(const std::string& relative) {
    const std::string path = std::string(VORN_SOURCE_DIR) + "/" + relative;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ADD_FAILURE() << "cannot read " << path;
        return {};
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The generated parser's rules in the order of its enumeration: `EOI` first when the grammar
// calls it (the enumeration's first value is then `EOI`, and `all_rules()` starts at 1), then
// `all_rules()`.
template <class R, std::size_t N>
std::vector<R> generated_rules(const std::array<R, N>& all) {
    using U = std::underlying_type_t<R>;
    std::vector<R> rules;
    rules.reserve(N + 1);
    if (N > 0 && static_cast<U>(all[0]) != 0) {
        rules.push_back(static_cast<R>(0));
    }
    for (const R rule : all) {
        rules.push_back(rule);
    }
    return rules;
}

std::string repeated(std::string_view piece, std::size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) {
        out += piece;
    }
    return out;
}

// `open` n times, `middle`, `close` n times.
std::string nested(std::string_view open, std::string_view middle, std::string_view close,
                   std::size_t n) {
    return repeated(open, n) + std::string(middle) + repeated(close, n);
}

// How deep the deep seeds nest. The interpreter reaches the nesting depth limit several times
// sooner than the generated parser (see the finding at the end): at -O0 under the sanitizers,
// on an 8 MiB stack, it takes some 230 levels of JSON objects and 266 of parenthesized meta
// expressions. The seeds stay below that, so that they test what both parsers make of deep
// input rather than where each runs out of stack.
constexpr std::size_t deep = 200;

// What one grammar's run needs besides its parser.
struct Grammar {
    std::string name;
    std::string text;       // the grammar text, as the generator read it
    std::string main_rule;  // run on every input
    std::vector<std::string> seeds;
    std::vector<std::string> pieces;    // grammar-relevant strings, for insertions
    std::size_t inputs = 1000;          // how many distinct inputs to run
    std::size_t all_rules_every = 1;    // every rule on every n-th input (the main rule on all)
    std::size_t call_count_every = 16;  // the limits around the call count on every n-th input
    bool every_rule_on_seeds = true;    // every rule on every seed too (for seeds of many rules)
    std::size_t all_truncations_up_to = 48;  // every truncation of seeds up to this size
    std::size_t truncations = 32;            // and this many of longer ones (and a few more)
};

// Pieces every grammar gets inserted: NUL, invalid UTF-8 (a stray 0xFF, a lone continuation
// byte, truncated two-, three- and four-byte sequences, an overlong encoding, a surrogate, a
// five-byte form) and multi-byte characters (two, three and four bytes, a line separator, a
// byte order mark).
const std::vector<std::string>& nul_bytes() {
    static const std::vector<std::string> pieces = {"\0"s, "\0\0"s};
    return pieces;
}
const std::vector<std::string>& invalid_utf8() {
    static const std::vector<std::string> pieces = {
        "\xFF",         "\x80",     "\xC3",         "\xE2\x82",
        "\xF0\x9F\x98", "\xC0\xAF", "\xED\xA0\x80", "\xF8\x88\x80\x80\x80"};
    return pieces;
}
const std::vector<std::string>& multi_byte() {
    static const std::vector<std::string> pieces = {
        "\xC3\xA9",     "\xCE\xB1",     "\xE2\x82\xAC", "\xF0\x9F\x98\x80",
        "\xE2\x80\xA8", "\xEF\xBB\xBF", "\xE6\x97\xA5"};
    return pieces;
}

const std::string& pick(SplitMix64& rng, const std::vector<std::string>& from) {
    return from[rng.below(from.size())];
}

// One random mutation of `s`. Invalid UTF-8 is kept rare, since both parsers reject it before
// parsing.
void mutate(std::string& s, SplitMix64& rng, const std::vector<std::string>& pieces) {
    const std::size_t at = rng.below(s.size() + 1);
    switch (rng.below(16)) {
        case 0:
        case 1:  // delete one to three bytes
            if (!s.empty()) {
                const std::size_t from = rng.below(s.size());
                s.erase(from, rng.between(1, 3));
            }
            break;
        case 2:
        case 3:  // swap two bytes
            if (s.size() >= 2) {
                const std::size_t i = rng.below(s.size());
                const std::size_t j = rng.below(s.size());
                std::swap(s[i], s[j]);
            }
            break;
        case 4:
        case 5:  // duplicate a slice, in place or elsewhere
            if (!s.empty()) {
                const std::size_t from = rng.below(s.size());
                const std::string slice = s.substr(from, rng.between(1, 24));
                s.insert(rng.below(2) == 0 ? from : at, slice);
            }
            break;
        case 6:
        case 7:
        case 8:
        case 9:  // insert a grammar-relevant piece
            s.insert(at, pick(rng, pieces));
            break;
        case 10:
        case 11:  // replace a byte with a grammar-relevant piece
            if (!s.empty()) {
                s.replace(rng.below(s.size()), 1, pick(rng, pieces));
            } else {
                s = pick(rng, pieces);
            }
            break;
        case 12:  // insert NUL bytes
            s.insert(at, pick(rng, nul_bytes()));
            break;
        case 13:  // insert invalid UTF-8
            s.insert(at, pick(rng, invalid_utf8()));
            break;
        case 14:  // insert a multi-byte character
            s.insert(at, pick(rng, multi_byte()));
            break;
        default:  // replace a byte with another, mostly ASCII
            if (!s.empty()) {
                s[rng.below(s.size())] =
                    static_cast<char>(rng.below(8) == 0 ? rng.below(256) : rng.below(128));
            }
            break;
    }
}

// The inputs of one grammar, distinct and in a fixed order: the empty input, the seeds, their
// truncations (every one for short seeds, some for long ones), then mutations of the seeds and
// of earlier inputs until there are `g.inputs`.
std::vector<std::string> make_inputs(const Grammar& g, SplitMix64& rng) {
    std::vector<std::string> out;
    std::unordered_set<std::string> seen;
    const auto add = [&out, &seen](std::string s) {
        if (seen.insert(s).second) {
            out.push_back(std::move(s));
        }
    };
    add("");
    for (const std::string& seed : g.seeds) {
        add(seed);
    }
    for (const std::string& seed : g.seeds) {
        if (seed.size() <= g.all_truncations_up_to) {
            for (std::size_t n = 0; n < seed.size(); ++n) {
                add(seed.substr(0, n));
            }
        } else {
            for (std::size_t k = 1; k < g.truncations; ++k) {
                add(seed.substr(0, seed.size() * k / g.truncations));
            }
            for (std::size_t k = 1; k <= 4; ++k) {  // the last few bytes, and a suffix
                add(seed.substr(0, seed.size() - k));
            }
            add(seed.substr(seed.size() / 2));
        }
    }
    const std::size_t short_seeds = static_cast<std::size_t>(std::count_if(
        g.seeds.begin(), g.seeds.end(), [](const std::string& s) { return s.size() <= 200; }));
    for (std::size_t attempt = 0; out.size() < g.inputs && attempt < 50 * g.inputs; ++attempt) {
        std::string s;
        if (rng.below(4) == 0) {
            s = out[rng.below(out.size())];
        } else {
            // Mostly short seeds, so that most inputs stay short.
            std::string candidate = g.seeds[rng.below(g.seeds.size())];
            if (candidate.size() > 200 && short_seeds > 0 && rng.below(4) != 0) {
                continue;
            }
            s = std::move(candidate);
        }
        const std::size_t n = rng.between(1, 3);
        for (std::size_t k = 0; k < n; ++k) {
            mutate(s, rng, g.pieces);
        }
        add(std::move(s));
    }
    return out;
}

// ---- the comparison ------------------------------------------------------------------------

// How many mismatches of one grammar are shown; the rest are counted.
constexpr std::size_t shown_mismatches = 5;

template <class R>
using GeneratedParse =
    vorn::Result<vorn::iterators::Pairs<R>, vorn::error::Error<R>> (*)(R, std::string_view);

// FNV-1a: a per-grammar seed that is the same everywhere (unlike `std::hash`).
std::uint64_t seed_of(std::string_view name) {
    std::uint64_t hash = 0xCBF29CE484222325ULL;
    for (const char c : name) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001B3ULL;
    }
    return hash;
}

// Runs one grammar through the interpreter and its generated parser.
template <class R>
class Differential {
  public:
    Differential(const Grammar& grammar, std::vector<R> generated, GeneratedParse<R> parse)
        : grammar_(grammar), generated_(std::move(generated)), parse_(parse) {}

    void run() {
        std::optional<vorn_vm::Interpreter> vm;
        try {
            vm.emplace(vorn_vm::Interpreter::from_grammar(grammar_.text));
        } catch (const std::exception& e) {
            ADD_FAILURE() << grammar_.name << ": the interpreter rejects the grammar: " << e.what();
            return;
        }
        vm_ = &*vm;
        if (!pair_rules()) {
            return;
        }
        const auto main = std::find(names_.begin(), names_.end(), grammar_.main_rule);
        ASSERT_NE(main, names_.end()) << grammar_.name << ": no rule " << grammar_.main_rule;
        main_ = static_cast<std::size_t>(main - names_.begin());

        SplitMix64 rng(seed_of(grammar_.name));
        const std::vector<std::string> inputs = make_inputs(grammar_, rng);
        const std::size_t seeds = grammar_.seeds.size() + 1;  // the empty input comes first
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            const std::string& input = inputs[i];
            const bool all =
                (i < seeds && grammar_.every_rule_on_seeds) || i % grammar_.all_rules_every == 0;
            for (std::size_t r = 0; r < names_.size(); ++r) {
                if (r == main_ || all) {
                    compare(r, input, Mode{});
                }
            }
            if (i % 3 == 0) {  // error detail: the main rule, and on some inputs every rule
                const bool every = (i < seeds && grammar_.every_rule_on_seeds) ||
                                   i % (6 * grammar_.all_rules_every) == 0;
                for (std::size_t r = 0; r < names_.size(); ++r) {
                    if (r == main_ || every) {
                        compare(r, input, Mode{true, 0});
                    }
                }
            }
            if (i % 4 == 1) {  // a few call limits, small to large, one with error detail
                compare(main_, input, Mode{false, rng.between(1, 8)});
                compare(main_, input, Mode{false, rng.between(9, 64)});
                compare(main_, input, Mode{false, rng.between(65, 2000)});
                compare(main_, input, Mode{true, rng.between(1, 200)});
            }
            if (i % std::max<std::size_t>(16, 2 * grammar_.all_rules_every) == 2) {
                // A small call limit on every rule.
                const std::size_t limit = rng.between(1, 30);
                for (std::size_t r = 0; r < names_.size(); ++r) {
                    compare(r, input, Mode{false, limit});
                }
            }
            if (i < seeds || i % grammar_.call_count_every == 0) {  // around its own call count
                around_call_count(main_, input);
            }
        }
        std::cout << "[differential] " << grammar_.name << ": " << inputs.size() << " inputs, "
                  << comparisons_ << " comparisons (" << successes_ << " successes, "
                  << call_limit_errors_ << " call limit errors, " << utf8_errors_
                  << " invalid UTF-8), " << parses_ << " parses" << std::endl;
        if (mismatches_ > shown_mismatches) {
            ADD_FAILURE() << grammar_.name << ": " << mismatches_
                          << " mismatches in all (the first " << shown_mismatches << " shown)";
        }
    }

  private:
    // Pairs each generated rule with the interpreter's rule of the same name, and checks that
    // both list the same rules in the same order.
    bool pair_rules() {
        std::vector<std::string> vm_names;
        for (const vorn_vm::Rule rule : vm_->rules()) {
            vm_names.emplace_back(vorn_vm::rule_name(rule));
        }
        std::vector<std::string> generated_names;
        for (const R rule : generated_) {
            generated_names.emplace_back(rule_name(rule));
        }
        EXPECT_EQ(vm_names, generated_names) << grammar_.name << ": the rules differ";
        for (std::size_t i = 0; i < generated_.size(); ++i) {
            const std::optional<vorn_vm::Rule> rule = vm_->find_rule(generated_names[i]);
            if (!rule) {
                ADD_FAILURE() << grammar_.name << ": the interpreter has no rule "
                              << generated_names[i];
                continue;
            }
            names_.push_back(generated_names[i]);
            vm_rules_.push_back(*rule);
            gen_rules_.push_back(generated_[i]);
        }
        return !names_.empty();
    }

    // The generated parser's outcome under `mode`.
    std::string generated(std::size_t r, std::string_view input, Mode mode) {
        ++parses_;
        const SettingsGuard guard;
        vorn::set_error_detail(mode.detail);
        vorn::set_call_limit(mode.call_limit);
        return outcome([&] { return parse_(gen_rules_[r], input); });
    }

    // The interpreter's outcome under `mode`.
    std::string interpreted(std::size_t r, std::string_view input, Mode mode) {
        ++parses_;
        const SettingsGuard guard;
        vorn::set_error_detail(mode.detail);
        vorn::set_call_limit(mode.call_limit);
        return outcome([&] { return vm_->parse(vm_rules_[r], input); });
    }

    void compare(std::size_t r, std::string_view input, Mode mode) {
        ++comparisons_;
        const std::string from_generated = generated(r, input, mode);
        const std::string from_vm = interpreted(r, input, mode);
        if (from_vm == from_generated) {
            if (from_vm.compare(0, 6, "pairs ") == 0) {
                ++successes_;
            } else if (from_vm.find("= call limit reached") != std::string::npos) {
                ++call_limit_errors_;
            } else if (from_vm.find("= input is not valid UTF-8") != std::string::npos) {
                ++utf8_errors_;
            }
            return;
        }
        if (++mismatches_ <= shown_mismatches) {
            ADD_FAILURE() << grammar_.name << ": rule " << names_[r] << ", " << describe(mode)
                          << ", input " << escaped(input) << " (" << input.size()
                          << " bytes)\n--- interpreter:\n"
                          << printable(shortened(from_vm)) << "\n--- generated parser:\n"
                          << printable(shortened(from_generated));
        }
    }

    // Finds the smallest call limit under which the generated parser ends as it does without
    // one (its count of counted calls, as far as the outcome shows it), and compares both
    // parsers just below, at and just above it: any difference in what they count shows here.
    void around_call_count(std::size_t r, std::string_view input) {
        const std::string unlimited = generated(r, input, Mode{});
        std::size_t high = 1;
        while (high < (std::size_t{1} << 24) &&
               generated(r, input, Mode{false, high}) != unlimited) {
            high *= 2;
        }
        std::size_t low = high / 2;  // ends differently under `low` (or is 0)
        while (high - low > 1) {
            const std::size_t middle = low + (high - low) / 2;
            (generated(r, input, Mode{false, middle}) == unlimited ? high : low) = middle;
        }
        for (const std::size_t limit : {high - 1, high, high + 1}) {
            if (limit > 0) {
                compare(r, input, Mode{false, limit});
            }
        }
        if (high > 1) {
            compare(r, input, Mode{true, high - 1});
        }
    }

    const Grammar& grammar_;
    std::vector<R> generated_;
    GeneratedParse<R> parse_;
    const vorn_vm::Interpreter* vm_ = nullptr;
    std::vector<std::string> names_;  // the rules both have, in the generated order
    std::vector<vorn_vm::Rule> vm_rules_;
    std::vector<R> gen_rules_;
    std::size_t main_ = 0;
    std::size_t comparisons_ = 0;
    std::size_t parses_ = 0;
    std::size_t mismatches_ = 0;
    std::size_t successes_ = 0;  // agreeing comparisons by outcome
    std::size_t call_limit_errors_ = 0;
    std::size_t utf8_errors_ = 0;
};

template <class R, std::size_t N>
void run_differential(const Grammar& grammar, const std::array<R, N>& all_rules,
                      GeneratedParse<R> parse) {
    Differential<R>(grammar, generated_rules(all_rules), parse).run();
}

// ---- the grammars ------------------------------------------------------------------------

// Pieces shared by the grammars with implicit whitespace and comments.
const std::vector<std::string> layout_pieces = {" ",    "  ", "\t", "\n",   "\r\n",   "#",
                                                "#x\n", "/*", "*/", "/**/", "/* c */"};

std::vector<std::string> with_layout(std::vector<std::string> pieces) {
    pieces.insert(pieces.end(), layout_pieces.begin(), layout_pieces.end());
    return pieces;
}

TEST(Differential, RuleTypes) {
    Grammar g;
    g.name = "rule_types";
    g.text = joined(gen::rule_types::VORN_GRAMMAR_RuleTypes);
    g.main_rule = "counted";
    g.seeds = {"a x",
               "ax",
               "a  x",
               " a x",
               "a x ",
               "a\tx",
               "s x",
               "sx",
               "tx",
               "t x",
               "tx ",
               "cx",
               "c x",
               "c  x",
               "nx",
               "n x",
               "n\tx",
               "[n x]",
               "[nx]",
               "[n  x]",
               "[ n x]",
               "[n x ]",
               "x x",
               "x x x",
               "x x x ! x",
               "x x!",
               "x x !",
               "x x ! ! x",
               "xx",
               "xx!x",
               "x x ! x x x x",
               "x",
               "x x x x x x x x x x",
               repeated("x ", 150) + "x",
               repeated("x", 180),
               "x x " + repeated("! ", 40)};
    g.pieces = with_layout({"a", "s", "t", "c", "n", "x", "[", "]", "!", "x ", " x", "[n"});
    g.all_rules_every = 3;
    run_differential(g, gen::rule_types::all_rules(), &gen::rule_types::RuleTypes::parse);
}

TEST(Differential, Features) {
    Grammar g;
    g.name = "features";
    g.text = joined(gen::features::VORN_GRAMMAR_Features);
    g.main_rule = "raw";
    const std::string escapes =
        "\"\\\t\xF0\x9F\x98\x80"
        "A";
    g.seeds = {"r\"\"",
               "r\"abc\"",
               "r#\"a\"b\"#",
               "r##\"a\"#b\"##",
               "r##\"a\"#",
               "r#\"\"\"#",
               "r" + repeated("#", 40) + "\"" + repeated("a\"#", 30) + "\"" + repeated("#", 40),
               "r\"" + repeated("long contents ", 12) + "\"",
               "r\"\xC3\xA9\xF0\x9F\x98\x80\"",
               "ab",
               "abba",
               "abab",
               "aba",
               "abb",
               "abcbcabcba",
               "abcbcabcb",
               "abcbcabca",
               "abcbcabcbc",
               "abcabcba",
               "y",
               "x",
               "yy",
               "yx",
               " y",
               "\xCE\xB1",
               "SeLeCtfrom",
               "selectfrom",
               "SELECTFROM",
               "select from",
               "selectFRO",
               "s\xC3\xA9lectfrom",
               "\xC3\xA9t\xC3\xA9_1",
               "abc",
               "_a",
               "a1",
               "1a",
               "a-b",
               "\xE6\x97\xA5\xE6\x9C\xAC",
               "x\xD9\xA3",
               "\xE2\x84\xAA",
               "\xCE\xB1\xCE\xB2",
               repeated("\xCE\xB1\xCE\xB2\xCE\xB3", 50),
               "\xCE\xB1"
               "b",
               escapes + "~",
               escapes + "\0"s,
               escapes + "\x7F",
               escapes + "\xC2\x80",
               escapes,
               "\"\\\t\xF0\x9F\x98\x80",
               repeated("a", 150)};
    g.pieces = {"r", "#",      "\"",   "a",        "b",        "c",        "x",  "y",
                "^", "select", "FROM", "from",     "_",        "1",        "\\", "\t",
                "~", "A",      "\x7F", "\xCE\xB1", "\xCE\xA9", "\xC3\xA9", " "};
    g.all_rules_every = 3;
    run_differential(g, gen::features::all_rules(), &gen::features::Features::parse);
}

TEST(Differential, Escaping) {
    Grammar g;
    g.name = "escaping";
    g.text = joined(gen::escaping::VORN_GRAMMAR_Escaping);
    g.main_rule = "NULL";
    g.seeds = {"cr",
               "c",
               "r",
               "crr",
               "ccr",
               "#x\ncr",
               "c#x\nr",
               "cr#x\n",
               "c#x",
               "#\n#\ncr",
               "c #\nr",
               " cr",
               "c\nr",
               "#" + repeated("comment ", 20) + "\ncr",
               repeated("#\n", 60) + "c" + repeated("#a\n", 30) + "r",
               "c#\xC3\xA9\nr"};
    g.pieces = {"c", "r", "#", "\n", " ", "#\n", "x"};
    g.all_rules_every = 2;
    run_differential(g, gen::escaping::all_rules(), &gen::escaping::Escaping::parse);
}

TEST(Differential, WsNone) {
    Grammar g;
    g.name = "ws_none";
    g.text = joined(ws::none::VORN_GRAMMAR_WsNone);
    g.main_rule = "pair";
    g.seeds = {"ab", "a b", "a", "b", "ba", "abab", " ab", "ab ", "a\tb", "a#\nb", "a/**/b"};
    g.pieces = with_layout({"a", "b"});
    run_differential(g, ws::none::all_rules(), &ws::none::WsNone::parse);
}

TEST(Differential, WsOnly) {
    Grammar g;
    g.name = "ws_only";
    g.text = joined(ws::only::VORN_GRAMMAR_WsOnly);
    g.main_rule = "pair";
    g.seeds = {"ab",    "a b",    "a  b",
               " ab",   "ab ",    "a\tb",
               "a\nb",  " a b ",  "a" + repeated(" ", 150) + "b",
               "a#\nb", "a/**/b", "abab"};
    g.pieces = with_layout({"a", "b"});
    run_differential(g, ws::only::all_rules(), &ws::only::WsOnly::parse);
}

TEST(Differential, CommentOnly) {
    Grammar g;
    g.name = "comment_only";
    g.text = joined(ws::comment::VORN_GRAMMAR_CommentOnly);
    g.main_rule = "pair";
    g.seeds = {"ab",
               "a#x\nb",
               "a#\nb",
               "a#x\n#y\nb",
               "a#x",
               "a #x\nb",
               "#x\nab",
               "ab#x\n",
               "a#" + repeated("long comment ", 12) + "\nb",
               "a#\xC3\xA9\nb",
               "a b",
               "a##\n\nb",
               "a" + repeated("#\n", 80) + "b"};
    g.pieces = with_layout({"a", "b"});
    run_differential(g, ws::comment::all_rules(), &ws::comment::CommentOnly::parse);
}

TEST(Differential, WsAndComment) {
    Grammar g;
    g.name = "ws_and_comment";
    g.text = joined(ws::both::VORN_GRAMMAR_WsAndComment);
    g.main_rule = "pair";
    g.seeds = {"ab",
               "a b",
               "a /*c*/\nb",
               "a/**/b",
               "a /* x */ /* y */ b",
               "a\n\nb",
               "a /*/ b",
               "a /* unterminated b",
               "a/*/**/*/b",
               " a b ",
               "a /*\n*/ b",
               "/**/ab/**/",
               "a" + repeated(" /* c */\n", 20) + "b",
               "a/*" + repeated("*", 100) + "/b",
               "a/*\xC3\xA9\xF0\x9F\x98\x80*/b",
               "a#\nb"};
    g.pieces = with_layout({"a", "b", "*", "/"});
    run_differential(g, ws::both::all_rules(), &ws::both::WsAndComment::parse);
}

TEST(Differential, Parts) {
    Grammar g;
    g.name = "parts";
    g.text = joined(gen::parts::VORN_GRAMMAR_Parts, "c = { a ~ \"z\" }");
    g.main_rule = "c";
    g.seeds = {"xyz", "xy", "x", "xz", "y", "z", "xyzz", "x yz", "xyxyz", "yz", " xyz"};
    g.pieces = {"x", "y", "z", " "};
    run_differential(g, gen::parts::all_rules(), &gen::parts::Parts::parse);
}

TEST(Differential, Json) {
    Grammar g;
    g.name = "json";
    g.text = joined(vm_diff::json::VORN_GRAMMAR_JsonParser);
    g.main_rule = "json";
    std::string numbers = "[";
    for (int i = 0; i < 60; ++i) {
        numbers += (i > 0 ? "," : "") + std::to_string(i * 37 - 500);
    }
    numbers += "]";
    g.seeds = {read_source("examples/json/sample.json"),
               read_source("examples/json/broken.json"),
               "{}",
               "[]",
               "\"\"",
               "\"abc\"",
               "0",
               "-0",
               "1.5e10",
               "-12.34E-5",
               "1e+3",
               "0.0",
               "true",
               "false",
               "null",
               " \t\r\n{ \"a\" : [ 1 , 2 , { } , [ ] ] , \"b\" : null } \n",
               "{\"a\":1,\"b\":[true,false,null],\"c\":{\"d\":\"e\"}}",
               numbers,
               nested("[", "", "]", deep),
               nested("[", "1", "]", deep),
               nested(" [ ", " 1 ", " ] ", 40),
               nested("{\"a\":", "0", "}", deep),
               nested("[{\"k\":", "null", "}]", deep / 2),
               "\"" + repeated("long string \\n\\u00e9 ", 9) + "\"",
               "\"\\u00e9\\n\\t\\\"\\\\\\/\\b\\f\\r\"",
               "\"\xC3\xA9\xF0\x9F\x98\x80\"",
               "01",
               "1.",
               ".5",
               "[1,]",
               "{\"a\"}",
               "\"\\x\"",
               "\"\\u12\"",
               "\"\\u12G4\"",
               "\"a\tb\"",
               "[1 2]",
               "{\"a\":1,}",
               "tru",
               "nul",
               "-",
               "+1",
               "1e",
               "1E-",
               "{ \"a\" : }",
               "[",
               "{",
               "\"unterminated",
               "[] []",
               "\xEF\xBB\xBF{}",
               "{\"a\" 1}",
               "[\"a\",,\"b\"]",
               "{1:2}",
               "[-]",
               "[--1]",
               "\"\\uD83D\\uDE00\""};
    g.pieces = {"{", "}",  "[",  "]",  ",",       ":",   "\"",     "\\",   "u",     "0",
                "1", "9",  "-",  "+",  ".",       "e",   "E",      "true", "false", "null",
                " ", "\n", "\t", "\r", "\\u00e9", "\\n", "\"a\":", "[]",   "{}",    "\x1F"};
    g.all_rules_every = 6;
    g.truncations = 16;
    g.every_rule_on_seeds = false;
    run_differential(g, vm_diff::json::all_rules(), &vm_diff::json::JsonParser::parse);
}

TEST(Differential, Calculator) {
    Grammar g;
    g.name = "calculator";
    g.text = joined(vm_diff::calculator::VORN_GRAMMAR_Calculator);
    g.main_rule = "calculation";
    g.seeds = {"1 + 2 * 3",
               "2 ^ 3 ^ 2",
               "-2 ^ 2",
               "(1 + 2) * 3!",
               "10 - 4 - 3",
               "1 + * 2",
               "3.14",
               "1.",
               "--1",
               "5!!",
               "-(-(-1))!",
               nested("(", "1", ")", deep),
               nested("(", "1 + 2", ") * 3", deep / 3),
               nested("-(", "2", ")!", deep / 3),
               "12345678901234567890.0987654321",
               "1\t+\t2",
               " 1 ",
               "1 +",
               "()",
               "(1",
               "1)",
               "1 2",
               "1/0",
               "2^-3",
               "1+2-3*4/5^6!",
               repeated("1 + ", 60) + "1",
               "- - - 1",
               ".5",
               "1..2",
               "1 . 5",
               "\t(\t1\t)\t",
               "1\n+ 2",
               "((1)",
               "(((1 + 2) * (3 - 4)) / 5)"};
    g.pieces = {"0", "1", "9", "+", "-",  "*",  "/",   "^",  "!",
                "(", ")", ".", " ", "\t", "\n", "(1)", "1.5"};
    g.all_rules_every = 6;
    g.truncations = 16;
    g.every_rule_on_seeds = false;
    run_differential(g, vm_diff::calculator::all_rules(), &vm_diff::calculator::Calculator::parse);
}

TEST(Differential, RawStrings) {
    Grammar g;
    g.name = "raw_strings";
    g.text = joined(vm_diff::raw_strings::VORN_GRAMMAR_RawStrings);
    g.main_rule = "raw_strings";
    g.seeds = {"r\"plain\"",
               "r#\"say \"hi\"\"#",
               "r##\"a \"# inside\"## r\"second\"",
               "r\"second\"",
               "r\"a\" r#\"b\"# r##\"c\"##",
               "r#\"unterminated\"",
               "r##\"a \"# inside\"#",
               "r\"\"",
               "r#\"\"#",
               "r" + repeated("#", 50) + "\"x\"" + repeated("#", 49) + "\"" + repeated("#", 50),
               "r\"" + repeated("long contents ", 13) + "\"",
               "r\"a\"\nr\"b\"\n",
               "\tr\"a\"\t",
               " r\"a\" ",
               "r\"multi\nline\"",
               "r#\"\"##",
               "r#\"\"",
               "r\"\xC3\xA9\xF0\x9F\x98\x80\"",
               "R\"x\"",
               "r \"x\"",
               "r# \"x\"#",
               "r\"a\"r\"b\"",
               repeated("r\"x\" ", 40),
               "r",
               "r#",
               "\"x\""};
    g.pieces = {"r", "#", "\"", " ", "\n", "\t", "x", "##", "r\"", "\"#", "r#\""};
    g.all_rules_every = 2;
    run_differential(g, vm_diff::raw_strings::all_rules(),
                     &vm_diff::raw_strings::RawStrings::parse);
}

TEST(Differential, MetaGrammar) {
    Grammar g;
    g.name = "meta";
    g.text = read_source("src/meta/parser/vorn.vorn");
    g.main_rule = "grammar_rules";
    g.seeds = {
        // Every test and example grammar, and this one.
        joined(gen::rule_types::VORN_GRAMMAR_RuleTypes),
        joined(gen::features::VORN_GRAMMAR_Features), joined(gen::escaping::VORN_GRAMMAR_Escaping),
        joined(ws::none::VORN_GRAMMAR_WsNone), joined(ws::only::VORN_GRAMMAR_WsOnly),
        joined(ws::comment::VORN_GRAMMAR_CommentOnly), joined(ws::both::VORN_GRAMMAR_WsAndComment),
        joined(gen::parts::VORN_GRAMMAR_Parts, "c = { a ~ \"z\" }"),
        joined(vm_diff::json::VORN_GRAMMAR_JsonParser),
        joined(vm_diff::calculator::VORN_GRAMMAR_Calculator),
        joined(vm_diff::raw_strings::VORN_GRAMMAR_RawStrings), g.text,
        // Every construct, alone.
        "a = { \"x\" }", "a = _{ \"x\" }\nb = @{ \"x\" }\nc = ${ \"x\" }\nd = !{ \"x\" }\n",
        "a = { #tag = b ~ #other_1 = c | d }", "a = { &b ~ !c ~ !!d ~ &!e ~ ANY }",
        "a = { b? ~ c* ~ d+ ~ e{3} ~ f{2,} ~ g{,4} ~ h{1,2} ~ i?*+ }",
        "a = { PUSH(\"a\") ~ PUSH_LITERAL(\"b\") ~ PEEK[..] ~ PEEK[1..-1] ~ PEEK[-2..] ~ "
        "PEEK[..3] ~ PEEK ~ PEEK_ALL ~ POP ~ POP_ALL ~ DROP }",
        R"g(a = { "\"\\\r\n\t\0\'\x41\u{1F600}" ~ ^"abc" ~ 'a'..'z' ~ '\u{00}'..'\x7f' ~ '\'' ~ "" })g",
        "// line comment\na = { /* block /* nested */ */ \"x\" } // trailing\n/* between */ b = { "
        "\"y\" }\n",
        "//! grammar doc\n//!no space\n/// rule doc\n///\na = { \"x\" }\n/// another\nb = { a }\n",
        "a = { | \"x\" | \"y\" }", "a = { \"x\" }\r\n/// d\r\nb = { \"y\" }\r\n// c\r\n",
        "a\t=\t{\t\"x\"\t~\tb\t}", "a={\"x\"~b|c}b={\"y\"}c=@{'0'..'9'+}",
        "a = { PEEK[-0001..0] ~ PEEK[00..-10] ~ PEEK[7..] }", "PUSHER = { \"x\" }",
        "PUSH = { \"x\" }", "_a1 = { b_2 ~ __ }", "a = { PUSH(b | c) ~ POP }",
        "a = { \"\xC3\xA9\xF0\x9F\x98\x80\" ~ '\xCE\xB1'..'\xCF\x89' }",
        "/// \xC3\xA9\na = { \"x\" } // \xF0\x9F\x98\x80", "a = { ((\"x\") ~ (b | (c ~ d))) }",
        // Deep nesting and long literals.
        "a = { " + nested("(", "\"x\"", ")", deep) + " }",
        nested("/*", " ", "*/", deep) + "\na = { \"x\" }",
        "a = { " + nested("!", "\"x\"", "", deep) + " }",
        "a = { \"x\"" + repeated("?", deep) + " }",
        "a = { " + repeated("\"x\" | ", 100) + "\"y\" }", "a = { " + repeated("b ~ ", 100) + "c }",
        "a = { \"" + repeated("long literal ", 14) + "\" }",
        "a = { ^\"" + repeated("\\u{1F600}\\x41\\n", 16) + "\" }",
        // Near misses.
        "a = { }", "a = \"x\"", "a = { \"x\" ", "= { \"x\" }", "a { \"x\" }",
        "a = { \"unterminated }", "a = { 'ab' }", "a = { \"x\" ~ }", "a = { ( \"x\" }",
        "a = { \"\\q\" }", "a = { \"\\u{}\" }", "a = { x{} }", "a = { x{,} }", "a = { #tag x }",
        "a = { PEEK[1] }", "a = { PUSH_LITERAL(b) }", "a = { 'a'.. }", "a = { PEEK[-0..] }",
        "//! d\na = { \"x\" }\n//! e\n", "a = { \"x\" } }", "a = ?{ \"x\" }", "1a = { \"x\" }",
        // Layout alone.
        "   \n\t ", "// only a comment", "/* unterminated", "//! doc only", "/// doc only",
        "/* a */ /* b */\n// c\n"};
    g.pieces = {"=",
                "{",
                "}",
                "(",
                ")",
                "[",
                "]",
                "_",
                "@",
                "$",
                "!",
                "#",
                "~",
                "|",
                "?",
                "*",
                "+",
                "&",
                ",",
                "..",
                "\"",
                "'",
                "\\",
                "^",
                "PUSH",
                "PEEK",
                "POP",
                "DROP",
                "PUSH_LITERAL",
                "//",
                "/*",
                "*/",
                "///",
                "//!",
                "\n",
                "\r\n",
                " ",
                "\t",
                "a",
                "0",
                "-",
                "x",
                "u{",
                "EOI",
                "ANY",
                "SOI",
                "\\u{41}",
                "\\x4",
                "{1,2}",
                "#t = "};
    g.all_rules_every = 24;
    g.call_count_every = 32;
    g.all_truncations_up_to = 16;
    g.truncations = 12;
    g.every_rule_on_seeds = false;
    run_differential(g, vorn_meta::parser::grammar::all_rules(), &vorn_meta::parser::parse);
}

// ---- findings -------------------------------------------------------------------------------
// Disagreements the differential runs found, each as its smallest failing case. They fail until
// the interpreter (or the contract it claims) changes.

// The interpreter's and the generated parser's outcomes for one input from the rule `rule`
// under `mode`.
template <class R, std::size_t N>
std::pair<std::string, std::string> both_outcomes(const std::string& grammar,
                                                  const std::array<R, N>& all_rules,
                                                  GeneratedParse<R> parse, std::string_view rule,
                                                  std::string_view input, Mode mode) {
    const vorn_vm::Interpreter vm = vorn_vm::Interpreter::from_grammar(grammar);
    const std::vector<R> rules = generated_rules(all_rules);
    const auto generated_rule =
        std::find_if(rules.begin(), rules.end(), [rule](R r) { return rule_name(r) == rule; });
    const SettingsGuard guard;
    vorn::set_error_detail(mode.detail);
    vorn::set_call_limit(mode.call_limit);
    return {outcome([&] { return vm.parse(*vm.find_rule(rule), input); }),
            outcome([&] { return parse(*generated_rule, input); })};
}

// The deepest nesting of `open`/`close` around `middle`, up to 2^17 levels, that `parses`
// accepts (assuming that deeper fails once shallower does).
template <class F>
std::size_t deepest(std::string_view open, std::string_view middle, std::string_view close,
                    F&& parses) {
    std::size_t good = 0;
    std::size_t bad = 1;
    while (bad <= (std::size_t{1} << 17) && parses(nested(open, middle, close, bad))) {
        good = bad;
        bad *= 2;
    }
    while (bad - good > 1) {
        const std::size_t middle_depth = good + (bad - good) / 2;
        (parses(nested(open, middle, close, middle_depth)) ? good : bad) = middle_depth;
    }
    return good;
}

// The nesting depth limit is a budget of machine stack (see Note [nesting depth limit]), and
// the interpreter spends several times the stack per nesting level that generated code spends
// (a frame per node of the grammar, against a frame per rule), so it reaches the limit at a
// fraction of the depth: on an 8 MiB main thread with the automatic budget, JSON arrays nest
// some 6,760 levels deep interpreted and 39,000 generated at -O2, 324 and 1,960 under the
// sanitizers at -O0. Below both limits the two agree (the seeds nest 200 deep); past both they
// end in the same error; and the interpreter keeps to at least an eighth of the generated
// parser's depth, so that a change that makes its frames much larger shows here.
TEST(Differential, NestingPastBothDepthLimitsEndsAlike) {
    const std::string grammar = joined(vm_diff::json::VORN_GRAMMAR_JsonParser);
    const vorn_vm::Interpreter vm = vorn_vm::Interpreter::from_grammar(grammar);
    const vorn_vm::Rule vm_json = *vm.find_rule("json");

    const std::string input = nested("[", "", "]", 1000000);
    const auto interpreted = vm.parse(vm_json, input);
    const auto generated = vm_diff::json::JsonParser::parse(vm_diff::json::Rule::json, input);
    ASSERT_FALSE(interpreted);
    ASSERT_FALSE(generated);
    EXPECT_EQ(interpreted.error().message(), "nesting depth limit reached");
    EXPECT_EQ(generated.error().message(), "nesting depth limit reached");

    const std::size_t vm_depth = deepest(
        "[", "", "]", [&](const std::string& text) { return vm.parse(vm_json, text).has_value(); });
    const std::size_t generated_depth = deepest("[", "", "]", [](const std::string& text) {
        return vm_diff::json::JsonParser::parse(vm_diff::json::Rule::json, text).has_value();
    });
    std::cout << "[differential] deepest JSON arrays: interpreted " << vm_depth << ", generated "
              << generated_depth << '\n';
    EXPECT_GE(vm_depth * 8, generated_depth);
}

}  // namespace
