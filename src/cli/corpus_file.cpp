/*
 * Turns the text of a corpus file into header values and cases, and writes changed expectations
 * back into the same text. A table of line offsets is built first; the reader then takes header
 * lines up to the first case and goes on case by case, each step handing back the line where the
 * next one starts. Pieces are cut out as views into one buffer, so any of them can be turned back
 * into a byte offset for an error or a range. Rewriting relies on those ranges and needs the very
 * text that was read.
 */
#include "cli/corpus_file.hpp"

#include <algorithm>
#include <charconv>
#include <set>
#include <system_error>

#include "vorn/detail/utf8.hpp"

namespace vorn_cli {

namespace {

// A line of the file: where it starts, where its text ends (before `\n` or `\r\n`) and where
// the next line starts.
struct Line {
    std::size_t begin;
    std::size_t end;
    std::size_t next;
};

// Each entry's `next` is the following entry's `begin`. For "a\r\nb" the entries are {0, 1, 3} and
// {3, 4, 4}: a last line without a break has `end` equal to `next`. A final `\n` opens no further
// empty line, and empty text has no lines.
std::vector<Line> lines_of(std::string_view text) {
    std::vector<Line> lines;
    // A byte order mark is no part of the first line.
    std::size_t begin = text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    while (begin < text.size()) {
        const std::size_t feed = text.find('\n', begin);
        if (feed == std::string_view::npos) {
            lines.push_back({begin, text.size(), text.size()});
            break;
        }
        // An empty line has no byte of its own before the feed, and at the start of the text `feed
        // - 1` would be out of range.
        const std::size_t end = feed > begin && text[feed - 1] == '\r' ? feed - 1 : feed;
        lines.push_back({begin, end, feed + 1});
        begin = feed + 1;
    }
    return lines;
}

// `\r` counts as blank because a last line ending in a lone `\r` keeps it in its text.
bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// The result is always a part of the same buffer, even when empty, which `offset_of` depends on.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && is_blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && is_blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

bool is_rule_name(std::string_view name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_';
    });
}

// `substr` cuts the count to what is there, so a text shorter than the prefix compares unequal.
bool starts_with(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// Reads a corpus file line by line; see Note [corpus files].
class CorpusReader {
  public:
    explicit CorpusReader(std::string_view text) : text_(text), lines_(lines_of(text)) {}

    // Moves the result out of the reader, so it is called once per reader.
    CorpusFile read() {
        std::size_t i = 0;
        for (; i < lines_.size() && !is_case_line(i); ++i) {
            header_line(i);
        }
        std::set<std::string> names;
        // The header loop and `read_case` both stop at a case line or at the end, so `i` is a case
        // line here.
        while (i < lines_.size()) {
            i = read_case(i);
            const CorpusCase& added = file_.cases.back();
            if (!names.insert(added.name).second) {
                throw CorpusSyntaxError(
                    added.line, 1,
                    "a second case named " + added.name + " (the names of a file's cases differ)");
            }
        }
        return std::move(file_);
    }

  private:
    [[nodiscard]] std::string_view line_text(std::size_t i) const {
        return text_.substr(lines_[i].begin, lines_[i].end - lines_[i].begin);
    }
    // Where `part`, a view into the file's text, starts in it.
    [[nodiscard]] std::size_t offset_of(std::string_view part) const {
        // Pointer subtraction: `part` must come from `text_`, never from a copied string.
        return static_cast<std::size_t>(part.data() - text_.data());
    }
    // Tests the untrimmed line, so an indented `===` starts no case.
    [[nodiscard]] bool is_case_line(std::size_t i) const {
        return starts_with(line_text(i), "===");
    }
    [[nodiscard]] bool is_content_line(std::size_t i) const {
        const std::string_view text = trimmed(line_text(i));
        return !text.empty() && text.front() != '#';
    }

    // Line and column, counted from 1, of the byte at `offset`, which lies on line `i`.
    [[nodiscard]] CorpusSyntaxError error_at(std::size_t i, std::size_t offset,
                                             const std::string& message) const {
        while (i + 1 < lines_.size() && lines_[i + 1].begin <= offset) {
            ++i;
        }
        const std::size_t column =
            vorn::detail::count_chars(text_.data(), lines_[i].begin, offset) + 1;
        return CorpusSyntaxError(i + 1, column, message);
    }

    void header_line(std::size_t i) {
        const std::string_view text = trimmed(line_text(i));
        if (text.empty() || text.front() == '#') {
            return;
        }
        // The start of the keyword, not of what follows it: header errors point there.
        const std::size_t value_at = offset_of(text);
        if (starts_with(text, "grammar:")) {
            const std::string_view path = trimmed(text.substr(8));
            if (path.empty()) {
                throw error_at(i, value_at, "grammar: needs the path of a grammar file");
            }
            if (path.front() == '/') {
                throw error_at(
                    i, value_at,
                    "grammar: takes a path relative to the corpus file, not " + std::string(path));
            }
            file_.grammar.emplace_back(path);
            return;
        }
        if (starts_with(text, "rule:")) {
            const std::string_view rule = trimmed(text.substr(5));
            // `grammar:` lines add up, while `rule:` may stand once; a repeat is reported before
            // its name is looked at.
            if (file_.rule) {
                throw error_at(i, value_at, "a second rule: line");
            }
            if (!is_rule_name(rule)) {
                throw error_at(i, value_at, "rule: needs a rule name");
            }
            file_.rule = std::string(rule);
            return;
        }
        throw error_at(i, value_at,
                       "expected grammar: PATH, rule: NAME, a comment (#) or a case (=== NAME)");
    }

    // Reads the case whose `===` line is line `i`; returns the line after it.
    std::size_t read_case(std::size_t i) {
        const std::string_view line = line_text(i);
        CorpusCase test;
        test.line = i + 1;
        // A line of nothing but `=` gives `npos`, which `min` turns into the line's length, so
        // that `substr` stays in range and `rest` is empty.
        const std::size_t equals = std::min(line.find_first_not_of('='), line.size());
        const std::string_view rest = line.substr(equals);
        if (rest.empty() || (rest.front() != ' ' && rest.front() != '\t')) {
            throw error_at(
                i, lines_[i].begin + equals,
                "expected a space and the case's name after " + std::string(equals, '='));
        }
        std::string_view name = trimmed(rest);
        if (name.size() > 1 && name.back() == ')') {
            // For "a member (rule: value)", 22 bytes long, `open` is 9, the rule is cut from byte
            // 15 with length 6 and trimmed to "value", and the name becomes "a member". The length
            // cannot wrap around, as the closing parenthesis lies after "(rule:".
            const std::size_t open = name.rfind("(rule:");
            if (open != std::string_view::npos) {
                const std::string_view rule =
                    trimmed(name.substr(open + 6, name.size() - 1 - (open + 6)));
                if (!is_rule_name(rule)) {
                    throw error_at(i, lines_[i].begin + equals, "(rule: ...) needs a rule name");
                }
                test.rule = std::string(rule);
                name = trimmed(name.substr(0, open));
            }
        }
        if (name.empty()) {
            throw error_at(i, lines_[i].begin + equals, "a case needs a name");
        }
        test.name = std::string(name);

        const std::string separator(equals, '-');
        std::size_t j = i + 1;
        // Only the separator ends the input: a line starting with `===` met here is input too.
        // Blanks around the separator are allowed.
        while (j < lines_.size() && trimmed(line_text(j)) != separator) {
            ++j;
        }
        if (j == lines_.size()) {
            throw CorpusSyntaxError(i + 1, 1,
                                    "the case " + test.name + " has no separator line " +
                                        separator + " after its input");
        }
        // See Note [corpus files]: the line break before the separator is not input.
        const std::size_t input_begin = lines_[i].next;
        // With the separator right under the case's line there is no input line whose end could be
        // taken. One empty line gives the same empty input, since its begin and end coincide.
        const std::size_t input_end = j == i + 1 ? input_begin : lines_[j - 1].end;
        test.input = std::string(text_.substr(input_begin, input_end - input_begin));
        test.line_break = std::string(text_.substr(lines_[j].end, lines_[j].next - lines_[j].end));

        std::size_t next = j + 1;
        while (next < lines_.size() && !is_case_line(next)) {
            ++next;
        }
        std::size_t first = j + 1;
        while (first < next && !is_content_line(first)) {
            ++first;
        }
        // Only blank lines and comments follow, so `expected` keeps its kind `Missing` and the
        // empty range marks where new lines go.
        if (first == next) {
            test.expected_begin = lines_[j].next;
            test.expected_end = lines_[j].next;
        } else {
            std::size_t last = next - 1;
            // Stops at `first` at the latest, which is known to be a content line.
            while (!is_content_line(last)) {
                --last;
            }
            // The range takes in the first line's indentation and any comment lines between the
            // first and last content lines, so a rewrite replaces those too.
            test.expected_begin = lines_[first].begin;
            const std::string_view last_text = trimmed(line_text(last));
            test.expected_end = offset_of(last_text) + last_text.size();
            test.expected = expectation(first, last, test.expected_begin, test.expected_end);
        }
        file_.cases.push_back(std::move(test));
        return next;
    }

    // The expectation written from line `first` to line `last`, bytes [begin, end).
    [[nodiscard]] Expectation expectation(std::size_t first, std::size_t last, std::size_t begin,
                                          std::size_t end) const {
        const std::string_view text = trimmed(text_.substr(begin, end - begin));
        const std::size_t at = offset_of(text);
        Expectation expected;
        // The byte after the word decides: "errors" is left to the tree reader, while a bare
        // "error" is taken as an error and then refused for lack of a position.
        if (starts_with(text, "error") &&
            (text.size() == 5 || text[5] == ' ' || text[5] == '\t' || text[5] == ':')) {
            if (first != last) {
                throw error_at(first, at, "an expected error is written on one line");
            }
            expected.kind = Expectation::Kind::Error;
            expected.error = read_error(first, at, text);
            return expected;
        }
        expected.kind = Expectation::Kind::Tree;
        try {
            expected.tree = read_tree(text);
        } catch (const TreeSyntaxError& e) {
            // The offset in the exception is counted from the start of `text`, so adding `at`
            // gives the offset in the file.
            throw error_at(first, at + e.offset(), e.what());
        }
        return expected;
    }

    // `error LINE:COLUMN` and optionally `: MESSAGE`, written at `at` on line `i`.
    [[nodiscard]] ExpectedError read_error(std::size_t i, std::size_t at,
                                           std::string_view text) const {
        const auto fail = [&] {
            return error_at(i, at, "expected error LINE:COLUMN, optionally followed by : MESSAGE");
        };
        std::string_view rest = trimmed(text.substr(5));
        ExpectedError error;
        // For "error 1:4: expected value" the first round reads 1 and drops the colon, the second
        // reads 4 and leaves ": expected value". `from_chars` skips no spaces and reports overflow
        // through `ec`, so "1: 4" and numbers too large are refused; so is 0, as positions count
        // from 1.
        for (std::size_t* number : {&error.line, &error.column}) {
            const char* const end = rest.data() + rest.size();
            const std::from_chars_result read = std::from_chars(rest.data(), end, *number);
            if (read.ec != std::errc() || *number == 0) {
                throw fail();
            }
            rest.remove_prefix(static_cast<std::size_t>(read.ptr - rest.data()));
            if (number == &error.line) {
                if (rest.empty() || rest.front() != ':') {
                    throw fail();
                }
                rest.remove_prefix(1);
            }
        }
        if (!rest.empty()) {
            if (rest.front() != ':') {
                throw fail();
            }
            // A colon with nothing after it sets an empty message, which is not the same as none:
            // no message accepts any.
            error.message = std::string(trimmed(rest.substr(1)));
        }
        return error;
    }

    std::string_view text_;
    std::vector<Line> lines_;
    CorpusFile file_;
};

}  // namespace

// The result holds its own strings, but its expectation ranges only make sense for this `text`.
CorpusFile read_corpus(std::string_view text) {
    return CorpusReader(text).read();
}

std::vector<std::string> expectation_lines(const Expectation& expectation, const TextShown& shown) {
    switch (expectation.kind) {
        case Expectation::Kind::Missing:
            return {};
        case Expectation::Kind::Tree:
            return tree_lines(expectation.tree, shown);
        case Expectation::Kind::Error: {
            std::string line = "error " + std::to_string(expectation.error.line) + ':' +
                               std::to_string(expectation.error.column);
            if (expectation.error.message) {
                line += ": " + *expectation.error.message;
            }
            return {line};
        }
    }
    return {};
}

std::string rewrite_corpus(
    std::string_view text, const CorpusFile& file,
    const std::vector<std::pair<std::size_t, std::vector<std::string>>>& replacements) {
    std::vector<std::pair<std::size_t, std::vector<std::string>>> ordered = replacements;
    // `copied` only moves forward, so the cases must come in file order, and each index may be
    // given once; otherwise `expected_begin - copied` would wrap around.
    std::sort(ordered.begin(), ordered.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string out;
    std::size_t copied = 0;
    for (const auto& [index, lines] : ordered) {
        // `at` throws `std::out_of_range` for an index past the last case.
        const CorpusCase& test = file.cases.at(index);
        out.append(text.substr(copied, test.expected_begin - copied));
        const std::string line_break = test.line_break.empty() ? "\n" : test.line_break;
        const bool inserted = test.expected_begin == test.expected_end;
        // Writing "(a)" after a final "---" without a break gives "---\n(a)". After "---\n" it
        // gives "---\n(a)\n", the break then coming after the new lines.
        if (inserted && test.line_break.empty()) {
            // The separator ends the file without a line break of its own.
            out += line_break;
        }
        for (std::size_t k = 0; k < lines.size(); ++k) {
            // Breaks go only between lines: a replaced range ends at its last character, and the
            // break after it is copied from `text`.
            out += k == 0 ? "" : line_break;
            out += lines[k];
        }
        if (inserted && !test.line_break.empty()) {
            out += line_break;
        }
        copied = test.expected_end;
    }
    out.append(text.substr(copied));
    return out;
}

}  // namespace vorn_cli
