#ifndef VORN_CLI_CORPUS_FILE_HPP
#define VORN_CLI_CORPUS_FILE_HPP

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/corpus_tree.hpp"

namespace vorn_cli {

// Note [corpus files]
// A corpus file holds test cases for a grammar, one after the other, after a header:
//
//     # Comments and blank lines may stand anywhere in the header.
//     grammar: ../json.vorn
//     rule: json
//
//     === an empty object
//     {}
//     ---
//     (object) (EOI)
//
//     === a member (rule: value)
//     {"a": 1}
//     ---
//     (object (member (string (contents "a")) (number "1")))
//
//     === a missing value
//     [1,,2]
//     ---
//     error 1:4: expected value
//
// The header's `grammar:` lines name the grammar's files, relative to the corpus file's
// directory, joined in order as the command joins its grammar sources; a file without one is
// run with the command line's grammar. `rule:` names the rule the cases start from, unless a
// case names its own; without either, the grammar's first rule (`WHITESPACE` and `COMMENT`
// left out).
//
// A case starts with a line of three or more `=`, a space and its name, which may end with
// `(rule: NAME)`. Its input is every byte from the line after that one up to the line break
// (`\n` or `\r\n`) before its separator: a line of as many `-` as the case's line has `=`.
// Nothing of the input is trimmed: spaces and tabs stay, an input without a final line break
// is the usual case, and one with it ends with an empty line before the separator (the empty
// input is one empty line, or none: the separator right under the case's line). An input
// holding a line `---` is given a longer pair of lines, `====` and `----`.
//
// After the separator, up to the next case or the end of the file, comes what the case expects:
// a tree (Note [corpus trees]), or `error LINE:COLUMN` for a failed parse, optionally followed
// by `: ` and the error's message as `vorn parse` shows it after `= `. Blank lines and comment
// lines (`#` first) around it belong to the file, not to the expectation, and `--update`
// keeps them. An expectation left empty is one to fill in: the case fails until `--update`
// writes it.

/// The error a case expects, or the one a parse gave.
struct ExpectedError {
    std::size_t line = 0;                ///< counted from 1
    std::size_t column = 0;              ///< counted from 1, in characters
    std::optional<std::string> message;  ///< nothing: any message
};

/// What a case expects of its parse, or what a parse gave (then fully spelled out).
struct Expectation {
    /// Nothing written yet, a tree, or an error.
    enum class Kind : unsigned char { Missing, Tree, Error };

    Kind kind = Kind::Missing;  ///< which of the three
    CorpusTree tree;            ///< for `Tree`
    ExpectedError error;        ///< for `Error`
};

/// One case of a corpus file.
struct CorpusCase {
    std::string name;                 ///< as its line gives it, without `(rule: ...)`
    std::size_t line = 0;             ///< the line of its `===`, counted from 1
    std::optional<std::string> rule;  ///< its own start rule
    std::string input;                ///< exactly the bytes to parse
    Expectation expected;             ///< what it expects
    /// The bytes of the file holding the expectation, which `--update` replaces: from the start
    /// of its first line to its last character, or an empty range just after the separator's
    /// line when the expectation is missing.
    std::size_t expected_begin = 0;
    std::size_t expected_end = 0;  ///< see `expected_begin`
    /// The line break the separator line ends with (`\n`, `\r\n`, or empty at the end of the
    /// file): `--update` writes its lines with it.
    std::string line_break;
};

/// A corpus file, read (see Note [corpus files]).
struct CorpusFile {
    std::vector<std::string> grammar;  ///< the header's `grammar:` paths, as written
    std::optional<std::string> rule;   ///< the header's `rule:`
    std::vector<CorpusCase> cases;     ///< in file order
};

/// A mistake in a corpus file, at a line and column counted from 1.
class CorpusSyntaxError : public std::runtime_error {
  public:
    /// The mistake `message` at `line`:`column`.
    CorpusSyntaxError(std::size_t line, std::size_t column, const std::string& message)
        : std::runtime_error(message), line_(line), column_(column) {}
    /// The line of the mistake.
    [[nodiscard]] std::size_t line() const noexcept { return line_; }
    /// The column of the mistake, in characters.
    [[nodiscard]] std::size_t column() const noexcept { return column_; }

  private:
    std::size_t line_;
    std::size_t column_;
};

/// The corpus file `text` (see Note [corpus files]). Throws `CorpusSyntaxError` for a header
/// line that is none of the above, an absolute or empty grammar path, a second `rule:`, a case
/// without a name or a separator, two cases of one name, and an expectation that is neither a
/// tree nor an error.
[[nodiscard]] CorpusFile read_corpus(std::string_view text);

/// The expectation as the corpus writes it, its lines without line breaks: a tree printed one
/// pair a line with the texts `shown` asks for (Note [corpus trees]), or `error LINE:COLUMN`
/// with `: MESSAGE` when there is one. A missing expectation has no lines.
[[nodiscard]] std::vector<std::string> expectation_lines(const Expectation& expectation,
                                                         const TextShown& shown);

/// `text` (the corpus file `file` was read from) with the expectations of some cases replaced:
/// each pair holds a case's index and its new lines (`expectation_lines`), and every byte
/// outside the replaced expectations stays as it was.
[[nodiscard]] std::string rewrite_corpus(
    std::string_view text, const CorpusFile& file,
    const std::vector<std::pair<std::size_t, std::vector<std::string>>>& replacements);

}  // namespace vorn_cli

#endif
