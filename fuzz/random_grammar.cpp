#include "random_grammar.hpp"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "meta/builtins.hpp"

namespace vorn_fuzz {

namespace {

// Note [grammars that pass the checks]
// The front end rejects left recursion, repetitions of expressions that may succeed without
// consuming, and choices whose earlier alternative cannot fail. The writer avoids all three by
// construction, as far as it cheaply can, so that most grammars get as far as parsing:
// - A rule calls later rules freely, but itself and earlier rules only right after a
//   non-empty literal (`("(" ~ r0 ~ ")")`), so every cycle of calls consumes on its way.
// - Every expression is written for a place that needs progress (the operand of a
//   repetition, an alternative of a choice other than the last) or for one that does not. One
//   that needs progress consumes whenever it succeeds: its first element does; its literals
//   are not empty; it calls only rules whose bodies were written so (each rule decides that
//   before any body is written, so that a rule may call later ones); `?`, `*`, `{,n}`,
//   predicates and stack operations never stand in it alone.
// The front end may still turn a grammar down now and then; a fuzz target then moves on.

// The characters of literals: as they are matched, and a second spelling in grammar text (an
// escape where the grammar language has one, else the same character).
struct LiteralChar {
    std::string_view text;
    std::string_view spelled;
};

// The first is what a literal is made of once the bytes run out. Few characters, so that
// literals of different rules overlap, and the multi-byte ones of every length.
constexpr LiteralChar literal_chars[] = {
    {"a", "\\x61"},
    {"b", "b"},
    {"x", "\\u{78}"},
    {"(", "("},
    {")", ")"},
    {",", ","},
    {" ", " "},
    {"\xC3\xA9", "\\u{e9}"},
    {"\xCE\xBB", "\\u{3bb}"},
    {"\xE2\x82\xAC", "\\u{20AC}"},
    {"\xF0\x9F\x98\x80", "\\u{1F600}"},
    {"\n", "\\n"},
    {"\t", "\\t"},
    {"\"", "\\\""},
    {"\\", "\\\\"},
    {"'", "\\'"},
};

// Case-insensitive literals: ASCII letters of both cases, a non-ASCII letter (compared
// exactly) and a digit.
constexpr std::string_view insensitive_chars[] = {"a", "B", "x", "Q", "\xC3\xA9", "1"};

// Ranges, bounds as written.
struct RangeBounds {
    std::string_view low;
    std::string_view high;
};

constexpr RangeBounds ranges[] = {
    {"'a'", "'c'"},
    {"'0'", "'9'"},
    {"'\\u{3b1}'", "'\\u{3c9}'"},  // Greek small letters
    {"'x'", "'x'"},
    {"'\\u{1F600}'", "'\\u{1F64F}'"},
    {"'A'", "'Z'"},
    {"'\\0'", "'\\x7f'"},
    {"'\xC3\xA0'", "'\xC3\xBF'"},  // a-grave to y-diaeresis, written as they are
};

// Built-ins that consume a character when they succeed.
constexpr std::string_view consuming_builtins[] = {
    "ANY",
    "ASCII_DIGIT",
    "NEWLINE",
    "XID_START",
    "ASCII_ALPHA",
    "ASCII_HEX_DIGIT",
    "XID_CONTINUE",
    "GREEK",
    "LETTER",
    "DECIMAL_NUMBER",
    "WHITE_SPACE",
    "ASCII_ALPHANUMERIC",
    "ASCII_NONZERO_DIGIT",
    "ASCII",
};

// The stack operations that end a pushed region (a slice is written apart).
constexpr std::string_view stack_operations[] = {"POP", "PEEK", "PEEK_ALL", "POP_ALL", "DROP"};

// Both lists are picks from the built-in table (see Note [the built-in table]), in an order of
// their own that the corpora's inputs depend on; the table is what they must agree with.
template <std::size_t N, class Predicate>
constexpr bool every(const std::string_view (&names)[N], Predicate predicate) {
    for (const std::string_view name : names) {
        if (!predicate(name)) {
            return false;
        }
    }
    return true;
}

static_assert(every(consuming_builtins, [](std::string_view name) {
    using vorn_meta::BuiltinKind;
    const vorn_meta::FixedBuiltin* fixed = vorn_meta::find_fixed_builtin(name);
    return fixed != nullptr
               ? fixed->kind == BuiltinKind::Any || fixed->kind == BuiltinKind::CharClass ||
                     fixed->kind == BuiltinKind::Newline
               : vorn_meta::find_unicode_property(name).has_value();
}));

static_assert(every(stack_operations, [](std::string_view name) {
    using vorn_meta::BuiltinKind;
    const vorn_meta::FixedBuiltin* fixed = vorn_meta::find_fixed_builtin(name);
    return fixed != nullptr &&
           (fixed->kind == BuiltinKind::Peek || fixed->kind == BuiltinKind::PeekAll ||
            fixed->kind == BuiltinKind::Pop || fixed->kind == BuiltinKind::PopAll ||
            fixed->kind == BuiltinKind::Drop);
}));

constexpr std::string_view whitespace_bodies[] = {
    R"(" ")", R"(" " | "\t")", R"((" " | "\t")+)", R"(" " | NEWLINE)", R"(WHITE_SPACE)",
};

constexpr std::string_view comment_bodies[] = {
    R"("#" ~ (!"\n" ~ ANY)* ~ "\n")",
    R"("/*" ~ (!"*/" ~ ANY)* ~ "*/")",
    R"("--" ~ ASCII_ALPHA* ~ ";")",
    R"("<" ~ 'a'..'z'{,3} ~ ">")",
};

// How deep the expressions of a rule body nest (groups, pushes, guarded calls).
constexpr std::size_t body_depth = 2;
constexpr std::size_t deep_body_depth = 3;

template <class T, std::size_t N>
const T& pick(ByteSource& bytes, const T (&options)[N]) {
    return options[bytes.choose(N)];
}

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            out += separator;
        }
        out += parts[i];
    }
    return out;
}

// Every decision is a statement of its own, never one of several operands of one expression
// (`f(bytes) + g(bytes)`), whose order of evaluation C++ leaves open: the same bytes must give
// the same grammar whatever the compiler, or the family grammars would depend on it.
class GrammarWriter {
  public:
    explicit GrammarWriter(ByteSource& bytes) : bytes_(bytes) {}

    std::string grammar() {
        const std::size_t rule_count = 1 + bytes_.weighted({4, 3, 3, 2});
        progress_.resize(rule_count);
        for (std::size_t i = 0; i < rule_count; ++i) {
            progress_[i] = bytes_.chance(50);
        }
        const bool whitespace = bytes_.chance(35);
        const bool comment = bytes_.chance(20);
        std::string out;
        if (bytes_.chance(8)) {
            out += "//! A grammar written by the fuzzer.\n";
        }
        for (current_ = 0; current_ < rule_count; ++current_) {
            out += rule();
        }
        if (whitespace) {
            static constexpr std::string_view kinds[] = {"_{ ", "{ ", "@{ "};
            out += "WHITESPACE = " + std::string(pick(bytes_, kinds));
            out += std::string(pick(bytes_, whitespace_bodies)) + " }\n";
        }
        if (comment) {
            static constexpr std::string_view kinds[] = {"_{ ", "@{ ", "{ ", "${ "};
            out += "COMMENT = " + std::string(pick(bytes_, kinds));
            out += std::string(pick(bytes_, comment_bodies)) + " }\n";
        }
        return out;
    }

  private:
    std::string rule() {
        std::string out;
        switch (bytes_.weighted({20, 1, 1, 1})) {
            case 1:
                out += "/// The rule r" + std::to_string(current_) + ".\n";
                break;
            case 2:
                out += "// a line comment\n";
                break;
            case 3:
                out += "/* a /* nested */ block comment */\n";
                break;
            default:
                break;
        }
        static constexpr std::string_view kinds[] = {"{ ", "_{ ", "@{ ", "${ ", "!{ "};
        const std::string_view kind = kinds[bytes_.weighted({8, 2, 2, 2, 2})];
        std::string body =
            expression(bytes_.chance(20) ? deep_body_depth : body_depth, progress_[current_]);
        if (current_ == 0 && bytes_.chance(50)) {
            body = "SOI ~ (" + body + ") ~ EOI";
        }
        out += name(current_) + " = " + std::string(kind) + body + " }\n";
        return out;
    }

    static std::string name(std::size_t index) { return "r" + std::to_string(index); }

    // `a | b | c`, every alternative but the last needing progress.
    std::string expression(std::size_t depth, bool progress) {
        const std::size_t count = depth > 0 ? 1 + bytes_.weighted({5, 3, 2}) : 1;
        std::vector<std::string> alternatives;
        for (std::size_t i = 0; i < count; ++i) {
            alternatives.push_back(sequence(depth, i + 1 < count || progress));
        }
        return (bytes_.chance(4) ? "| " : "") + join(alternatives, " | ");
    }

    // `a ~ b ~ c`, the first element making the progress if it is needed.
    std::string sequence(std::size_t depth, bool progress) {
        const std::size_t count = depth > 0 ? 1 + bytes_.weighted({5, 3, 2}) : 1;
        std::vector<std::string> elements;
        for (std::size_t i = 0; i < count; ++i) {
            elements.push_back(term(depth, progress && i == 0));
        }
        return join(elements, " ~ ");
    }

    // A primary with a tag, a prefix or a postfix operator.
    std::string term(std::size_t depth, bool progress) {
        std::string out = bytes_.chance(4) ? "#t = " : "";
        switch (bytes_.weighted({6, 3, progress ? 0U : 1U})) {
            case 1:
                return out + repetition(depth, progress);
            case 2:
                out += bytes_.chance(50) ? "!" : "&";
                return out + primary(depth, false);
            default:
                return out + primary(depth, progress);
        }
    }

    // `e?`, `e*`, `e+` and the counted forms, with small counts. Where progress is needed
    // only the forms that run their operand at least once are written.
    std::string repetition(std::size_t depth, bool progress) {
        const std::size_t form = bytes_.weighted(
            {progress ? 0U : 3U, progress ? 0U : 3U, 3, 2, 2, progress ? 0U : 2U, 2});
        const std::size_t low = progress ? 1 + bytes_.choose(2) : bytes_.choose(3);
        const std::size_t count = 1 + bytes_.choose(3);
        // `{0, 0}` is an error ("cannot repeat 0 times").
        const std::size_t high = std::max<std::size_t>(low, 1) + bytes_.choose(3);
        const std::string_view comma = bytes_.chance(50) ? ", " : ",";
        switch (form) {
            case 0:
                return primary(depth, true) + "?";
            case 1:
                return primary(depth, true) + "*";
            case 2:
                return primary(depth, true) + "+";
            case 3:
                // Written out, not repeated: the operand need not consume on its own.
                return primary(depth, progress) + "{" + std::to_string(count) + "}";
            case 4:
                return primary(depth, true) + "{" + std::to_string(low) + ",}";
            case 5:
                return primary(depth, true) + "{," + std::to_string(count) + "}";
            default:
                return primary(depth, true) + "{" + std::to_string(low) + std::string(comma) +
                       std::to_string(high) + "}";
        }
    }

    std::string primary(std::size_t depth, bool progress) {
        const bool nested = depth > 0;
        const bool later = !later_rules(progress).empty();
        const unsigned weights[] = {
            8,                   // literal
            2,                   // case-insensitive literal
            3,                   // range
            3,                   // consuming built-in
            later ? 4U : 0U,     // call of a later rule
            progress ? 0U : 1U,  // SOI, EOI
            progress ? 0U : 2U,  // a stack operation alone
            nested ? 2U : 0U,    // guarded call of any rule
            nested ? 3U : 0U,    // a pushed region
            nested ? 1U : 0U,    // PUSH alone
            nested ? 3U : 0U,    // a group
        };
        switch (bytes_.weighted(weights)) {
            case 1:
                return insensitive();
            case 2: {
                const RangeBounds& range = pick(bytes_, ranges);
                return std::string(range.low) + ".." + std::string(range.high);
            }
            case 3:
                return std::string(pick(bytes_, consuming_builtins));
            case 4: {
                const std::vector<std::size_t> callable = later_rules(progress);
                return name(callable[bytes_.choose(callable.size())]);
            }
            case 5:
                return bytes_.chance(50) ? "EOI" : "SOI";
            case 6:
                return stack_operation();
            case 7:
                return guarded_call(depth);
            case 8:
                return pushed_region(depth, progress);
            case 9:
                return "PUSH(" + expression(depth - 1, progress) + ")";
            case 10:
                return "(" + expression(depth - 1, progress) + ")";
            default:
                return literal(progress || !bytes_.chance(6));
        }
    }

    // The rules after the current one that it may call: all, or those written to make
    // progress where progress is needed.
    std::vector<std::size_t> later_rules(bool progress) const {
        std::vector<std::size_t> out;
        for (std::size_t i = current_ + 1; i < progress_.size(); ++i) {
            if (!progress || progress_[i]) {
                out.push_back(i);
            }
        }
        return out;
    }

    std::string literal(bool non_empty) {
        std::string out = "\"";
        const std::size_t length = non_empty ? 1 + bytes_.weighted({4, 3, 2}) : 0;
        for (std::size_t i = 0; i < length; ++i) {
            const LiteralChar& c = pick(bytes_, literal_chars);
            // Quotes, backslashes and control characters need their escapes.
            const bool must_escape =
                c.text == "\"" || c.text == "\\" || c.text == "\n" || c.text == "\t";
            out += must_escape || bytes_.chance(15) ? c.spelled : c.text;
        }
        return out + "\"";
    }

    std::string insensitive() {
        std::string out = "^\"";
        const std::size_t length = 1 + bytes_.weighted({3, 3, 2});
        for (std::size_t i = 0; i < length; ++i) {
            out += pick(bytes_, insensitive_chars);
        }
        return out + "\"";
    }

    std::string stack_operation() {
        if (bytes_.chance(25)) {
            return slice();
        }
        return std::string(pick(bytes_, stack_operations));
    }

    // `PEEK[i..j]`, either end left out at times, small indices of both signs.
    std::string slice() {
        static constexpr std::string_view indices[] = {"", "0", "1", "-1", "2", "-2"};
        const std::string_view start = pick(bytes_, indices);
        const std::string_view end = pick(bytes_, indices);
        return "PEEK[" + std::string(start) + ".." + std::string(end) + "]";
    }

    // A call of any rule, this one and earlier ones included, after a literal: recursion that
    // consumes first.
    std::string guarded_call(std::size_t depth) {
        static constexpr std::string_view openings[] = {"\"(\"", "\"[\"", "\"a\"", "\"\\u{3bb}\""};
        static constexpr std::string_view closings[] = {" ~ \")\"", " ~ \"]\"", "", " ~ \",\"?"};
        std::string out = "(" + std::string(pick(bytes_, openings)) + " ~ ";
        if (depth > 1 && bytes_.chance(20)) {
            out += sequence(depth - 1, false) + " ~ ";
        }
        out += name(bytes_.choose(progress_.size()));
        return out + std::string(pick(bytes_, closings)) + ")";
    }

    // `(PUSH(e) ~ ... ~ POP)`: one or two pushes, what comes between, and the operations that
    // read the stack back.
    std::string pushed_region(std::size_t depth, bool progress) {
        const bool twice = bytes_.chance(30);
        std::string out = "(PUSH(" + expression(depth - 1, progress || bytes_.chance(60)) + ")";
        if (twice) {
            out += " ~ PUSH(" + expression(depth - 1, bytes_.chance(60)) + ")";
        }
        if (bytes_.chance(60)) {
            out += " ~ " + sequence(depth - 1, false);
        }
        out += " ~ " + stack_operation();
        if (twice && bytes_.chance(70)) {
            out += " ~ " + stack_operation();
        }
        return out + ")";
    }

    ByteSource& bytes_;
    std::vector<bool> progress_;  // which rules' bodies always consume
    std::size_t current_ = 0;     // the rule being written
};

}  // namespace

std::string random_grammar(ByteSource& bytes) {
    return GrammarWriter(bytes).grammar();
}

}  // namespace vorn_fuzz
