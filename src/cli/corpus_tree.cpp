/*
 * Turns corpus trees between text, a flat list of pairs and printed lines. `read_tree` drives a
 * `TreeReader` over the text and keeps a stack of open parentheses, whose height gives each new
 * pair its depth; `tree_of` builds the same kind of list from a parse's tokens. `tree_matches`
 * compares two lists and `tree_lines` prints one, showing the texts its caller picks, for instance
 * by the rules that `rules_with_text` gathers. Document order plus depth fixes the shape of a
 * tree, so nothing here recurses.
 */
#include "cli/corpus_tree.hpp"

#include <cstdint>

#include "report/pair_output.hpp"
#include "vorn/detail/quoted_text.hpp"
#include "vorn/detail/utf8.hpp"

namespace vorn_cli {

namespace {

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool is_name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Reads the parts of a tree's text one at a time: parentheses, rule names and quoted texts,
// skipping layout and comments.
class TreeReader {
  public:
    // Keeps only a view, so the text must outlive the reader.
    explicit TreeReader(std::string_view text) : text_(text) {}

    // Skips layout and comments; false at the end of the text.
    bool more() {
        while (at_ < text_.size()) {
            if (is_space(text_[at_])) {
                ++at_;
            } else if (text_[at_] == '#') {
                while (at_ < text_.size() && text_[at_] != '\n') {
                    ++at_;
                }
            } else {
                return true;
            }
        }
        return false;
    }
    // Needs a preceding `more()` that returned true with nothing consumed since: neither this nor
    // `skip()` checks for the end of the text.
    [[nodiscard]] char peek() const { return text_[at_]; }
    [[nodiscard]] std::size_t at() const noexcept { return at_; }
    void skip() { ++at_; }

    // Takes the longest run of name characters, so a name may start with a digit. At the end of
    // the text the run is empty and throws as well, which lets `read_tree` call this without
    // asking for more first.
    std::string name() {
        const std::size_t from = at_;
        while (at_ < text_.size() && is_name_char(text_[at_])) {
            ++at_;
        }
        if (at_ == from) {
            throw TreeSyntaxError(from, "expected a rule name after (");
        }
        return std::string(text_.substr(from, at_ - from));
    }

    // A quoted text, its escapes read back (see Note [quoted text]).
    std::string quoted() {
        const std::size_t from = at_;
        ++at_;
        std::string text;
        for (;;) {
            // Stopping at a raw line break puts the error for a missing closing quote at its
            // opening quote, instead of swallowing the lines that follow.
            if (at_ >= text_.size() || text_[at_] == '\n') {
                throw TreeSyntaxError(from, "a quoted text must end on its line");
            }
            const char c = text_[at_];
            if (c == '"') {
                ++at_;
                return text;
            }
            if (c != '\\') {
                text += c;
                ++at_;
                continue;
            }
            // Consumes the whole escape, so the quote in `\"` never reaches the closing-quote test
            // above.
            escape(text);
        }
    }

  private:
    void escape(std::string& text) {
        const std::size_t from = at_;
        const char kind = at_ + 1 < text_.size() ? text_[at_ + 1] : '\0';
        // This may step one past the end when the backslash is the last character. `kind` is then
        // `\0`, which falls to `default` and throws before `at_` is used again.
        at_ += 2;
        switch (kind) {
            case '"':
            case '\\':
                text += kind;
                return;
            case 'n':
                text += '\n';
                return;
            case 'r':
                text += '\r';
                return;
            case 't':
                text += '\t';
                return;
            case 'u':
            case 'x': {
                const std::uint32_t value = braced_hex(from);
                if (kind == 'x') {
                    if (value > 0xff) {
                        throw TreeSyntaxError(from, "\\x{..} is one byte, 00 to ff");
                    }
                    text += static_cast<char>(value);
                } else {
                    // Surrogates, d800 to dfff, lie inside the numeric range but are no characters
                    // of their own and have no UTF-8 form.
                    if (value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff)) {
                        throw TreeSyntaxError(from, "\\u{..} is not a Unicode scalar value");
                    }
                    vorn::detail::append_utf8(text, static_cast<char32_t>(value));
                }
                return;
            }
            default:
                throw TreeSyntaxError(
                    from, "unknown escape (\\\", \\\\, \\n, \\r, \\t, \\u{..}, \\x{..})");
        }
    }

    // The `{HEX}` of a `\u` or `\x` escape that starts at `from`.
    std::uint32_t braced_hex(std::size_t from) {
        if (at_ >= text_.size() || text_[at_] != '{') {
            throw TreeSyntaxError(from, "expected { after \\u or \\x");
        }
        ++at_;
        std::uint32_t value = 0;
        std::size_t digits = 0;
        while (at_ < text_.size() && text_[at_] != '}') {
            const char c = text_[at_];
            std::uint32_t digit = 0;
            if (c >= '0' && c <= '9') {
                digit = static_cast<std::uint32_t>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                digit = static_cast<std::uint32_t>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                digit = static_cast<std::uint32_t>(c - 'A' + 10);
            } else {
                throw TreeSyntaxError(at_, "expected a hexadecimal digit or }");
            }
            // Leading zeros count too. Six digits reach at most ffffff, so `value` cannot overflow
            // and the range checks in `escape` see the number as written.
            if (++digits > 6) {
                throw TreeSyntaxError(from, "too many digits in the escape");
            }
            // For `{1f}`, `value` goes from 0 to 1 and then to 1 * 16 + 15 = 31.
            value = value * 16 + digit;
            ++at_;
        }
        // Catches both a text that ends before the closing brace and an empty `{}`.
        if (at_ >= text_.size() || digits == 0) {
            throw TreeSyntaxError(from, "expected hexadecimal digits and } in the escape");
        }
        ++at_;
        return value;
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

}  // namespace

CorpusTree read_tree(std::string_view text) {
    TreeReader reader(text);
    CorpusTree tree;
    // The open pairs' starts, for the message about one left open.
    std::vector<std::size_t> open;
    bool empty_list = false;
    while (reader.more()) {
        const std::size_t at = reader.at();
        const char c = reader.peek();
        // Once `()` has been read, anything but layout and comments is an error, even a further
        // `()`.
        if (empty_list) {
            throw TreeSyntaxError(at, "() stands for no pairs at all and must stand alone");
        }
        if (c == ')') {
            if (open.empty()) {
                throw TreeSyntaxError(at, "unbalanced )");
            }
            open.pop_back();
            reader.skip();
            continue;
        }
        if (c == '"') {
            // The last pair read is the innermost open one exactly when its depth + 1 equals the
            // number of open pairs. In `(a "x" "y")` that is 0 + 1 = 1, so `a` already has its
            // text; in `(a (b) "x")` the last pair is the closed `b`, 1 + 1 against 1, so the text
            // comes too late. Testing `open` first keeps `back()` off an empty list.
            throw TreeSyntaxError(at, open.empty() || tree.pairs.back().depth + 1 != open.size()
                                          ? "a text must follow its pair's rule name"
                                          : "a pair has one text at most");
        }
        if (c != '(') {
            throw TreeSyntaxError(at, "expected ( or )");
        }
        reader.skip();
        // `more()` also allows layout inside the parentheses, so `( )` reads as `()`.
        if (reader.more() && reader.peek() == ')') {
            if (!open.empty() || !tree.pairs.empty()) {
                throw TreeSyntaxError(at, "() stands for no pairs at all and must stand alone");
            }
            reader.skip();
            empty_list = true;
            continue;
        }
        // Only the innermost open pair counts: in `(p (a "x") (b))`, `a` has depth 1 but one pair
        // is open when `b` starts, so `b` is accepted as a child of `p`.
        if (!open.empty() && tree.pairs.back().text && tree.pairs.back().depth + 1 == open.size()) {
            throw TreeSyntaxError(at, "a pair with a text has no children");
        }
        TreePair pair;
        pair.depth = open.size();
        pair.rule = reader.name();
        // A text is taken only here, right after the name, so any quote the main loop meets is
        // misplaced.
        if (reader.more() && reader.peek() == '"') {
            pair.text = reader.quoted();
        }
        tree.pairs.push_back(std::move(pair));
        open.push_back(at);
    }
    if (!open.empty()) {
        // The innermost open pair is the one reported: offset 3 for `(a (b`.
        throw TreeSyntaxError(open.back(), "this ( is never closed");
    }
    if (tree.pairs.empty() && !empty_list) {
        throw TreeSyntaxError(text.size(), "expected a tree");
    }
    return tree;
}

CorpusTree tree_of(const vorn_vm::Pairs& pairs) {
    const vorn::TokenQueue<vorn_vm::Rule>& queue = pairs.tokens();
    const std::string_view input = pairs.get_input();
    CorpusTree tree;
    std::size_t depth = 0;
    for (std::size_t i = 0; i < queue.size(); ++i) {
        // Each pair is a start token and an end token around its children's tokens. Starts and
        // ends must balance, or the unsigned `depth` would wrap below 0.
        if (queue[i].is_end()) {
            --depth;
            continue;
        }
        const std::size_t end = queue[i].end_token_index();
        TreePair pair;
        pair.depth = depth;
        pair.rule = std::string(vorn_vm::rule_name(queue[end].rule()));
        // Adjacent start and end tokens mean a pair without children. For `a` holding `b` the
        // tokens are start a, start b, end b, end a: `a` has `end` 3 at `i` 0 and gets no text,
        // `b` has `end` 2 at `i` 1 and gets the input between its two positions, copied into the
        // tree.
        if (end == i + 1) {
            const std::size_t from = queue[i].input_pos();
            pair.text = std::string(input.substr(from, queue[end].input_pos() - from));
        }
        tree.pairs.push_back(std::move(pair));
        ++depth;
    }
    return tree;
}

bool tree_matches(const CorpusTree& expected, const CorpusTree& actual) {
    if (expected.pairs.size() != actual.pairs.size()) {
        return false;
    }
    for (std::size_t i = 0; i < expected.pairs.size(); ++i) {
        const TreePair& want = expected.pairs[i];
        const TreePair& got = actual.pairs[i];
        // The comparison is one-sided: a missing text in `want` accepts anything, while a given
        // one fails against a pair that has none.
        if (want.depth != got.depth || want.rule != got.rule ||
            (want.text && want.text != got.text)) {
            return false;
        }
    }
    return true;
}

std::set<std::string> rules_with_text(const CorpusTree& tree) {
    std::set<std::string> rules;
    for (const TreePair& pair : tree.pairs) {
        if (pair.text) {
            rules.insert(pair.rule);
        }
    }
    return rules;
}

std::vector<std::string> tree_lines(const CorpusTree& tree, const TextShown& shown) {
    if (tree.pairs.empty()) {
        return {"()"};
    }
    std::vector<std::string> lines;
    lines.reserve(tree.pairs.size());
    for (std::size_t i = 0; i < tree.pairs.size(); ++i) {
        const TreePair& pair = tree.pairs[i];
        // The cap bounds the indentation alone; the closing parentheses below use the true depth,
        // so the printed shape stays exact at any nesting.
        std::string line(2 * std::min(pair.depth, vorn_report::tree_indent_levels), ' ');
        line += '(';
        line += pair.rule;
        if (pair.text && (shown.all || shown.rules.count(pair.rule) != 0)) {
            line += ' ';
            vorn::detail::append_quoted(line, *pair.text);
        }
        // The pairs this one's line closes: itself and the ancestors the next pair is not in.
        const std::size_t next_depth = i + 1 < tree.pairs.size() ? tree.pairs[i + 1].depth : 0;
        // A deeper next pair is a child, so this one stays open; the test also keeps the unsigned
        // subtraction from wrapping. A pair at depth 3 followed by one at depth 2 closes 3 - 2 + 1
        // = 2 pairs, and a last pair at depth 2 closes 3.
        if (next_depth <= pair.depth) {
            line.append(pair.depth - next_depth + 1, ')');
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace vorn_cli
