#include "sentence.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "meta/ast.hpp"
#include "meta/builtins.hpp"
#include "meta/expr_nodes.hpp"
#include "vorn/detail/utf8.hpp"
#include "vorn/unicode.hpp"

namespace vorn_fuzz {

namespace {

using vorn_meta::ast::RuleType;
using vorn_meta::optimizer::OptimizedExpr;
using vorn_meta::optimizer::OptimizedRule;

// Note [what a sentence misses]
// The writer follows the grammar forward and never parses what it wrote, so a PEG can still
// turn its text down: an earlier alternative of a choice may match a prefix of what a later
// one wrote, a greedy repetition may eat what the next element wrote, implicit whitespace
// may be what the next element was to match, a predicate may fail (only the common
// `!"x" ~ ANY` is looked after), and a stack operation may meet an empty stack. That is
// fine: most sentences get deep into the grammar, which is what they are for, and the rest
// explore failures, as do the mutations.

// Rule calls followed before the writer takes the shortest way out of every expression, and
// the depth at which it stops writing altogether (for rules with no finite sentence).
constexpr std::size_t call_depth_limit = 6;
constexpr std::size_t hard_depth_limit = 24;
// Past this many bytes the writer takes the shortest ways too, and it never writes more than
// the hard limit (stack operations can double the text at every level).
constexpr std::size_t length_limit = 2048;
constexpr std::size_t hard_length_limit = 4 * length_limit;
// Likewise for the expressions visited, which bounds the time spent on a grammar whose
// sentences are mostly empty (nested repetitions of predicates, say).
constexpr std::size_t step_limit = 20000;
constexpr std::size_t hard_step_limit = 4 * step_limit;

// The length of a rule with no sentence known yet, and a sum that stays below it.
constexpr std::size_t unbounded = std::size_t{1} << 40U;

std::size_t add(std::size_t a, std::size_t b) {
    return std::min(a + b, unbounded);
}

// Characters written for `ANY` and offered to Unicode properties: ASCII, multi-byte
// characters of every length, a few scripts, spaces and digits of other kinds.
constexpr char32_t sample_chars[] = {
    U'a',  U'b',  U'x',   U' ',   U'(',  U')',   U',',   U'0',    U'7',    U'Z',   U'_',
    U'-',  U'\n', U'\t',  0xE9,   0x3BB, 0x3A9,  0x20AC, 0x1F600, 0x663,   0x4E2D, 0x5D0,
    0x430, 0xA0,  0x2028, 0x2163, 0x300, 0x203F, 0xFF10, 0x1D400, 0x10400, 0xFFFD,
};

// The characters `sample_chars` offers a Unicode property, or, when it has none, the first
// that has it; found once per property and kept for the process's life.
const std::vector<char32_t>& property_chars(std::size_t property) {
    static std::map<std::size_t, std::vector<char32_t>> found;
    const auto known = found.find(property);
    if (known != found.end()) {
        return known->second;
    }
    const auto has = vorn::detail::unicode_tables::predicates[property];
    std::vector<char32_t> chars;
    for (const char32_t c : sample_chars) {
        if (has(c)) {
            chars.push_back(c);
        }
    }
    for (char32_t c = 0; chars.empty() && c <= 0x10FFFF; ++c) {
        if ((c < 0xD800 || c > 0xDFFF) && has(c)) {
            chars.push_back(c);
        }
    }
    return found.emplace(property, std::move(chars)).first->second;
}

// True for a built-in that matches one character when it succeeds: `ANY`, `NEWLINE` (its
// shortest match), an ASCII class or a Unicode property.
bool consumes_one_character(std::string_view name) {
    if (vorn_meta::find_unicode_property(name)) {
        return true;
    }
    const vorn_meta::FixedBuiltin* builtin = vorn_meta::find_fixed_builtin(name);
    return builtin != nullptr && (builtin->kind == vorn_meta::BuiltinKind::Any ||
                                  builtin->kind == vorn_meta::BuiltinKind::Newline ||
                                  builtin->kind == vorn_meta::BuiltinKind::CharClass);
}

// The alternatives of a choice, along its chain to the right.
std::vector<const OptimizedExpr*> alternatives_of(const OptimizedExpr::Choice& choice) {
    std::vector<const OptimizedExpr*> out{&*choice.left};
    const OptimizedExpr* rest = &*choice.right;
    while (const auto* next = rest->get_if<OptimizedExpr::Choice>()) {
        out.push_back(&*next->left);
        rest = &*next->right;
    }
    out.push_back(rest);
    return out;
}

class SentenceWriter {
  public:
    SentenceWriter(const std::vector<OptimizedRule>& rules, ByteSource& bytes)
        : rules_(rules), bytes_(bytes) {
        for (std::size_t i = 0; i < rules.size(); ++i) {
            by_name_.insert_or_assign(std::string_view(rules[i].name), i);
        }
        whitespace_ = find("WHITESPACE");
        comment_ = find("COMMENT");
        find_shortest_lengths();
    }

    std::string sentence(std::string_view start) {
        if (const std::optional<std::size_t> rule = find(start)) {
            call(*rule);
        }
        return std::move(out_);
    }

  private:
    std::optional<std::size_t> find(std::string_view name) const {
        const auto at = by_name_.find(name);
        return at == by_name_.end() ? std::nullopt : std::optional<std::size_t>(at->second);
    }

    // The length of each rule's shortest sentence, as a fixed point: every rule starts
    // unbounded, and each round lets a rule use what the previous rounds found for the rules
    // it calls. A rule that can only recurse stays unbounded.
    void find_shortest_lengths() {
        shortest_.assign(rules_.size(), unbounded);
        for (bool changed = true; changed;) {
            changed = false;
            for (std::size_t i = 0; i < rules_.size(); ++i) {
                const std::size_t length = shortest(rules_[i].expr);
                if (length < shortest_[i]) {
                    shortest_[i] = length;
                    changed = true;
                }
            }
        }
    }

    // The length of `expr`'s shortest sentence, roughly: a character counts one, and what
    // the stack operations match counts nothing.
    std::size_t shortest(const OptimizedExpr& expr) const {
        return std::visit(
            [this](const auto& node) -> std::size_t {
                using T = std::decay_t<decltype(node)>;
                if constexpr (std::is_same_v<T, OptimizedExpr::Literal> ||
                              std::is_same_v<T, OptimizedExpr::InsensitiveLiteral>) {
                    return node.value.size();
                } else if constexpr (std::is_same_v<T, OptimizedExpr::CharRange>) {
                    return 1;
                } else if constexpr (std::is_same_v<T, OptimizedExpr::Identifier>) {
                    if (const std::optional<std::size_t> rule = find(node.name)) {
                        return shortest_[*rule];
                    }
                    return consumes_one_character(node.name) ? 1 : 0;
                } else if constexpr (std::is_same_v<T, OptimizedExpr::Sequence>) {
                    return add(shortest(*node.left), shortest(*node.right));
                } else if constexpr (std::is_same_v<T, OptimizedExpr::Choice>) {
                    return std::min(shortest(*node.left), shortest(*node.right));
                } else if constexpr (std::is_same_v<T, OptimizedExpr::Push> ||
                                     std::is_same_v<T, OptimizedExpr::RestoreOnErr>) {
                    return shortest(*node.expr);
                } else {
                    // Predicates, optionals, repetitions, skips and stack slices.
                    return 0;
                }
            },
            expr.value());
    }

    // Whether the writer takes the shortest way: too deep, or written enough.
    bool hurried() const {
        return depth_ > call_depth_limit || out_.size() > length_limit || steps_ > step_limit;
    }

    void call(std::size_t index) {
        // A rule with no finite sentence is only followed while the writer is not hurried.
        if (depth_ >= hard_depth_limit || (hurried() && shortest_[index] >= unbounded)) {
            return;
        }
        const OptimizedRule& rule = rules_[index];
        const bool was_atomic = atomic_;
        // The atomicity a rule runs under, as the parser sets it; normal and silent rules
        // inherit their caller's, and WHITESPACE and COMMENT always run atomic.
        if (rule.ty == RuleType::Atomic || rule.ty == RuleType::CompoundAtomic ||
            rule.name == "WHITESPACE" || rule.name == "COMMENT") {
            atomic_ = true;
        } else if (rule.ty == RuleType::NonAtomic) {
            atomic_ = false;
        }
        ++depth_;
        write(rule.expr);
        --depth_;
        atomic_ = was_atomic;
    }

    // The implicit whitespace between two elements, sometimes: any mix of what WHITESPACE and
    // COMMENT accept, which the parser's skip (`WHITESPACE*` then `(COMMENT ~ WHITESPACE*)*`)
    // takes in whatever order.
    void skip() {
        if (atomic_ || (!whitespace_ && !comment_) || hurried() || !bytes_.chance(30)) {
            return;
        }
        const std::size_t count = 1 + bytes_.choose(2);
        for (std::size_t i = 0; i < count; ++i) {
            const bool comment = comment_ && (!whitespace_ || bytes_.chance(30));
            call(comment ? *comment_ : *whitespace_);
        }
    }

    void write(const OptimizedExpr& expr) {
        if (out_.size() < hard_length_limit && ++steps_ < hard_step_limit) {
            std::visit([this](const auto& node) { write_node(node); }, expr.value());
        }
    }

    void append(std::string_view text) {
        out_ += text.substr(0, hard_length_limit - std::min(out_.size(), hard_length_limit));
    }

    void append(char32_t c) {
        if (out_.size() < hard_length_limit) {
            vorn::detail::append_utf8(out_, c);
        }
    }

    void write_node(const OptimizedExpr::Literal& node) { append(node.value); }

    void write_node(const OptimizedExpr::InsensitiveLiteral& node) {
        std::string text = node.value;
        for (char& c : text) {
            if (((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) && bytes_.chance(40)) {
                c = static_cast<char>(c ^ 0x20);
            }
        }
        append(text);
    }

    void write_node(const OptimizedExpr::CharRange& node) {
        write_from_range(vorn_meta::nodes::range_bound(node.start),
                         vorn_meta::nodes::range_bound(node.end));
    }

    void write_node(const OptimizedExpr::Identifier& node) {
        if (const std::optional<std::size_t> rule = find(node.name)) {
            call(*rule);
            return;
        }
        write_builtin(node.name);
    }

    void write_node(const OptimizedExpr::PeekSlice& node) {
        // The slice's bounds as the parser reads them: negative ones count from the top, and a
        // slice outside the stack matches nothing.
        const auto size = static_cast<std::int64_t>(stack_.size());
        const std::int64_t from = node.start < 0 ? size + node.start : node.start;
        const std::int64_t to = !node.end ? size : (*node.end < 0 ? size + *node.end : *node.end);
        if (from < 0 || to > size) {
            return;
        }
        for (std::int64_t i = from; i < to; ++i) {
            append(stack_[static_cast<std::size_t>(i)]);
        }
    }

    void write_node(const OptimizedExpr::PositivePredicate&) {}

    void write_node(const OptimizedExpr::NegativePredicate& node) {
        // What the next character must not start: see write_builtin's `ANY`.
        std::vector<std::string> strings;
        if (literal_strings(*node.expr, strings, 0)) {
            forbidden_at_ = out_.size();
            forbidden_ = std::move(strings);
        }
    }

    void write_node(const OptimizedExpr::Sequence& node) {
        write(*node.left);
        skip();
        write(*node.right);
    }

    void write_node(const OptimizedExpr::Choice& node) {
        const std::vector<const OptimizedExpr*> alternatives = alternatives_of(node);
        if (hurried()) {
            const OptimizedExpr* best = alternatives.front();
            for (const OptimizedExpr* alternative : alternatives) {
                if (shortest(*alternative) < shortest(*best)) {
                    best = alternative;
                }
            }
            write(*best);
            return;
        }
        write(*alternatives[bytes_.choose(alternatives.size())]);
    }

    void write_node(const OptimizedExpr::Optional& node) {
        if (!hurried() && bytes_.chance(50)) {
            write(*node.expr);
        }
    }

    void write_node(const OptimizedExpr::Repeat& node) {
        const std::size_t count = hurried() ? 0 : bytes_.weighted({3, 3, 2, 2});
        for (std::size_t i = 0; i < count; ++i) {
            if (i > 0) {
                skip();
            }
            write(*node.expr);
        }
    }

    void write_node(const OptimizedExpr::SkipUntil& node) {
        // Characters up to the first of the strings: none of them may start there.
        const std::size_t count = hurried() ? 0 : bytes_.choose(3);
        for (std::size_t i = 0; i < count; ++i) {
            forbidden_at_ = out_.size();
            forbidden_ = node.strings;
            write_any();
        }
    }

    void write_node(const OptimizedExpr::Push& node) {
        const std::size_t start = out_.size();
        write(*node.expr);
        stack_.push_back(out_.substr(start));
    }

    void write_node(const OptimizedExpr::RestoreOnErr& node) { write(*node.expr); }

    void write_builtin(std::string_view name) {
        if (const std::optional<std::size_t> property = vorn_meta::find_unicode_property(name)) {
            const std::vector<char32_t>& chars = property_chars(*property);
            if (!chars.empty()) {
                append(chars[bytes_.choose(chars.size())]);
            }
            return;
        }
        const vorn_meta::FixedBuiltin* builtin = vorn_meta::find_fixed_builtin(name);
        if (builtin == nullptr) {
            return;
        }
        using vorn_meta::BuiltinKind;
        switch (builtin->kind) {
            case BuiltinKind::Any:
                write_any();
                break;
            case BuiltinKind::Newline: {
                const auto& newlines = vorn_meta::newline_alternatives;
                append(newlines[bytes_.choose(newlines.size())]);
                break;
            }
            case BuiltinKind::Peek:
                if (!stack_.empty()) {
                    append(stack_.back());
                }
                break;
            case BuiltinKind::Pop:
                if (!stack_.empty()) {
                    append(stack_.back());
                    stack_.pop_back();
                }
                break;
            case BuiltinKind::PeekAll:
            case BuiltinKind::PopAll:
                for (auto entry = stack_.rbegin(); entry != stack_.rend(); ++entry) {
                    append(*entry);
                }
                if (builtin->kind == BuiltinKind::PopAll) {
                    stack_.clear();
                }
                break;
            case BuiltinKind::Drop:
                if (!stack_.empty()) {
                    stack_.pop_back();
                }
                break;
            case BuiltinKind::CharClass: {
                const auto& range = builtin->ranges[bytes_.choose(builtin->range_count)];
                write_from_range(range.first, range.second);
                break;
            }
            case BuiltinKind::StartOfInput:
            case BuiltinKind::EndOfInput:
                break;  // they match no text
        }
    }

    // One character for `ANY`, not the start of a string that a negative predicate just
    // before forbids (as in `(!"*/" ~ ANY)*`), if a few tries find one.
    void write_any() {
        const bool guarded = forbidden_at_ == out_.size() && !forbidden_.empty();
        std::string c;
        for (int attempt = 0; attempt < 4; ++attempt) {
            c.clear();
            vorn::detail::append_utf8(c, sample_chars[bytes_.choose(std::size(sample_chars))]);
            if (!guarded ||
                std::none_of(forbidden_.begin(), forbidden_.end(),
                             [&c](const std::string& s) { return !s.empty() && s[0] == c[0]; })) {
                break;
            }
        }
        append(c);
    }

    void write_from_range(char32_t low, char32_t high) {
        char32_t c = low;
        if (high > low) {
            switch (bytes_.weighted({2, 1, 3})) {
                case 1:
                    c = high;
                    break;
                case 2:
                    c = low + static_cast<char32_t>(
                                  bytes_.choose(std::min<std::size_t>(high - low + 1, 65536)));
                    break;
                default:
                    break;
            }
        }
        if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
            c = low;
        }
        if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
            return;
        }
        append(c);
    }

    // Adds the texts `expr` chooses among to `out`, if it is a literal, a choice of such or a
    // rule (a few calls deep) whose body is one; false for anything else.
    bool literal_strings(const OptimizedExpr& expr, std::vector<std::string>& out,
                         std::size_t calls) const {
        if (const auto* literal = expr.get_if<OptimizedExpr::Literal>()) {
            out.push_back(literal->value);
            return true;
        }
        if (const auto* choice = expr.get_if<OptimizedExpr::Choice>()) {
            return literal_strings(*choice->left, out, calls) &&
                   literal_strings(*choice->right, out, calls);
        }
        if (const auto* call = expr.get_if<OptimizedExpr::Identifier>()) {
            if (const std::optional<std::size_t> rule = find(call->name)) {
                return calls < 4 && literal_strings(rules_[*rule].expr, out, calls + 1);
            }
            if (call->name == "NEWLINE") {
                out.insert(out.end(), {"\n", "\r\n", "\r"});
                return true;
            }
        }
        return false;
    }

    const std::vector<OptimizedRule>& rules_;
    ByteSource& bytes_;
    std::unordered_map<std::string_view, std::size_t> by_name_;  // a later rule of a name wins
    std::optional<std::size_t> whitespace_;
    std::optional<std::size_t> comment_;
    std::vector<std::size_t> shortest_;  // each rule's shortest sentence's length
    std::string out_;
    std::vector<std::string> stack_;  // what the parser's stack will hold, bottom first
    std::size_t depth_ = 0;           // rule calls being written
    std::size_t steps_ = 0;           // expressions visited
    bool atomic_ = false;             // whether implicit whitespace is off
    std::size_t forbidden_at_ = std::string::npos;  // where `forbidden_` applies
    std::vector<std::string> forbidden_;
};

}  // namespace

std::string write_sentence(const std::vector<OptimizedRule>& rules, std::string_view start,
                           ByteSource& bytes) {
    return SentenceWriter(rules, bytes).sentence(start);
}

std::string mutate_sentence(std::string text, ByteSource& bytes) {
    static constexpr std::string_view insertions[] = {
        "a", "(", ")", " ", "\n", "\xCE\xBB", "\xC3", "\x80", "#", "*/", "\"",
    };
    const std::size_t edits = bytes.weighted({8, 4, 2, 2});
    for (std::size_t i = 0; i < edits; ++i) {
        switch (bytes.choose(4)) {
            case 0:
                if (!text.empty()) {
                    const std::size_t at = bytes.choose(text.size());
                    text.erase(at, 1 + bytes.choose(std::min<std::size_t>(4, text.size() - at)));
                }
                break;
            case 1: {
                const std::size_t at = bytes.choose(text.size() + 1);
                if (bytes.chance(25)) {
                    text.insert(at, 1, static_cast<char>(bytes.choose(256)));
                } else {
                    text.insert(at, insertions[bytes.choose(std::size(insertions))]);
                }
                break;
            }
            case 2:
                if (text.size() > 1) {
                    const std::size_t first = bytes.choose(text.size());
                    std::swap(text[first], text[bytes.choose(text.size())]);
                }
                break;
            default:
                text.resize(bytes.choose(text.size() + 1));
                break;
        }
    }
    return text;
}

}  // namespace vorn_fuzz
