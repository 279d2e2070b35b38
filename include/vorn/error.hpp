#ifndef VORN_ERROR_HPP
#define VORN_ERROR_HPP

#include <algorithm>
#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "vorn/parse_attempts.hpp"
#include "vorn/position.hpp"
#include "vorn/span.hpp"
#include "vorn/write_text.hpp"

namespace vorn::error {

/// Rules that were attempted and failed at the error position (`expected_rules`), and rules
/// that matched there inside a negative predicate (`unexpected_rules`).
template <class R>
struct RuleMismatch {
    std::vector<R> expected_rules;    ///< attempted and failed there
    std::vector<R> unexpected_rules;  ///< matched there where they must not

    friend bool operator==(const RuleMismatch& a, const RuleMismatch& b) {
        return a.expected_rules == b.expected_rules && a.unexpected_rules == b.unexpected_rules;
    }
};

/// A free-form error message.
struct Custom {
    std::string message;  ///< the message

    friend bool operator==(const Custom& a, const Custom& b) { return a.message == b.message; }
};

/// What a parse tried at the farthest position it reached, as `from_attempts` gathers it from
/// the parse's record: the terminals and rules expected there, and those met there inside a
/// negative predicate, each once, terminals in the order the parse tried them.
template <class R>
struct AttemptsMismatch {
    std::vector<ParsingToken> expected_tokens;    ///< terminals tried there that failed
    std::vector<R> expected_rules;                ///< rules attempted there that failed
    std::vector<ParsingToken> unexpected_tokens;  ///< terminals matched there where they must not
    std::vector<R> unexpected_rules;              ///< rules matched there where they must not

    friend bool operator==(const AttemptsMismatch& a, const AttemptsMismatch& b) {
        return a.expected_tokens == b.expected_tokens && a.expected_rules == b.expected_rules &&
               a.unexpected_tokens == b.unexpected_tokens &&
               a.unexpected_rules == b.unexpected_rules;
    }
};

/// What went wrong: a `RuleMismatch`, a `Custom` message, or an `AttemptsMismatch`.
template <class R>
class ErrorVariant {
  public:
    /// A rule mismatch.
    ErrorVariant(RuleMismatch<R> mismatch) : value_(std::move(mismatch)) {}  // NOLINT
    /// A custom message.
    ErrorVariant(Custom custom) : value_(std::move(custom)) {}  // NOLINT
    /// What the parse tried at the farthest position.
    ErrorVariant(AttemptsMismatch<R> attempts) : value_(std::move(attempts)) {}  // NOLINT

    /// A rule mismatch with the given rules.
    [[nodiscard]] static ErrorVariant rule_mismatch(std::vector<R> expected,
                                                    std::vector<R> unexpected) {
        return RuleMismatch<R>{std::move(expected), std::move(unexpected)};
    }
    /// A custom message.
    [[nodiscard]] static ErrorVariant custom(std::string message) {
        return Custom{std::move(message)};
    }

    /// The mismatch, or nullptr for a custom message.
    [[nodiscard]] const RuleMismatch<R>* if_rule_mismatch() const noexcept {
        return std::get_if<RuleMismatch<R>>(&value_);
    }
    /// The custom message, or nullptr for the other variants.
    [[nodiscard]] const Custom* if_custom() const noexcept { return std::get_if<Custom>(&value_); }
    /// The attempts mismatch, or nullptr for the other variants.
    [[nodiscard]] const AttemptsMismatch<R>* if_attempts_mismatch() const noexcept {
        return std::get_if<AttemptsMismatch<R>>(&value_);
    }

    /// The underlying variant, for `std::visit`.
    [[nodiscard]] const std::variant<RuleMismatch<R>, Custom, AttemptsMismatch<R>>& get()
        const noexcept {
        return value_;
    }

    /// A custom variant's message; for a mismatch, the sentence naming the rules by
    /// `rule_name(r)`: "expected a, b, or c", "unexpected b; expected a", ...; for an attempts
    /// mismatch, the same sentence listing the terminals (`describe_token`) before the rules.
    [[nodiscard]] std::string message() const;

    friend bool operator==(const ErrorVariant& a, const ErrorVariant& b) {
        return a.value_ == b.value_;
    }
    friend bool operator!=(const ErrorVariant& a, const ErrorVariant& b) { return !(a == b); }

  private:
    std::variant<RuleMismatch<R>, Custom, AttemptsMismatch<R>> value_;
};

/// Whether a location is one place or a stretch.
enum class LocationKind : unsigned char { Point, Stretch };

/// Where an error is, in bytes.
struct OffsetLocation {
    LocationKind kind;  ///< `Point` or `Stretch`
    std::size_t start;  ///< the offset, or the stretch's start
    std::size_t end;    ///< the stretch's end (equal to `start` for a point)

    /// One offset.
    [[nodiscard]] static OffsetLocation point(std::size_t offset) noexcept {
        return {LocationKind::Point, offset, offset};
    }
    /// A stretch `[start, end)`.
    [[nodiscard]] static OffsetLocation stretch(std::size_t start, std::size_t end) noexcept {
        return {LocationKind::Stretch, start, end};
    }

    friend bool operator==(const OffsetLocation& a, const OffsetLocation& b) noexcept {
        return a.kind == b.kind && a.start == b.start && a.end == b.end;
    }
    friend bool operator!=(const OffsetLocation& a, const OffsetLocation& b) noexcept {
        return !(a == b);
    }
};

/// A 1-based (line, column).
using LineCol = std::pair<std::size_t, std::size_t>;

/// Where an error is, in lines and columns.
struct LineColLocation {
    LocationKind kind;  ///< `Point` or `Stretch`
    LineCol start;      ///< the place, or the stretch's start
    LineCol end;        ///< the stretch's end (equal to `start` for a point)

    /// One place.
    [[nodiscard]] static LineColLocation point(LineCol at) noexcept {
        return {LocationKind::Point, at, at};
    }
    /// A stretch.
    [[nodiscard]] static LineColLocation stretch(LineCol start, LineCol end) noexcept {
        return {LocationKind::Stretch, start, end};
    }

    friend bool operator==(const LineColLocation& a, const LineColLocation& b) noexcept {
        return a.kind == b.kind && a.start == b.start && a.end == b.end;
    }
    friend bool operator!=(const LineColLocation& a, const LineColLocation& b) noexcept {
        return !(a == b);
    }
};

/// The longest source line, in characters, that an error's rendering shows whole. A longer line,
/// or an underline reaching past this column, is shown as a window of this many characters
/// around the underlined columns (two windows of half the size, around its ends, for a wider
/// stretch), with `...` in place of each part cut away. Windows are cut between UTF-8
/// characters; the location line keeps the true line and column.
inline constexpr std::size_t max_line_columns = 240;

namespace detail {

/// "a", "a or b", "a, b, or c", each name once, in the order of first appearance.
/// Precondition: `rules` is not empty.
template <class R, class F>
std::string enumerate(const std::vector<R>& rules, F& name) {
    std::vector<std::string> names;
    names.reserve(rules.size());
    for (const R& r : rules) {
        std::string text(name(r));
        if (std::find(names.begin(), names.end(), text) == names.end()) {
            names.push_back(std::move(text));
        }
    }
    const std::size_t n = names.size();
    if (n == 1) {
        return names[0];
    }
    if (n == 2) {
        return names[0] + " or " + names[1];
    }
    std::string out;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        out += names[i];
        out += ", ";
    }
    out += "or ";
    out += names[n - 1];
    return out;
}

/// What an error shows of the input: where it is and the source line(s) it underlines, and
/// the path it names. Its copies, moves and destruction are compiled once, in the library, not
/// with every parser's `Error` (see Note [the parser core]).
struct Excerpt {
    /// An excerpt naming no path.
    Excerpt(OffsetLocation location, LineColLocation line_col, std::string line,
            std::optional<std::string> continued_line) noexcept;
    /// A copy of `other`.
    Excerpt(const Excerpt& other);
    /// Takes `other`'s texts.
    Excerpt(Excerpt&& other) noexcept;
    /// Copies `other`.
    Excerpt& operator=(const Excerpt& other);
    /// Takes `other`'s texts.
    Excerpt& operator=(Excerpt&& other) noexcept;
    ~Excerpt();

    OffsetLocation location;                    ///< the offsets
    LineColLocation line_col;                   ///< the lines and columns
    std::string line;                           ///< the line shown
    std::optional<std::string> continued_line;  ///< a stretch's last line, when it has one
    std::optional<std::string> path;            ///< the path of the input, when known
};

/// The excerpt of an error at one position.
Excerpt excerpt_at(const Position& pos);

/// The excerpt of an error over a span. A span that ends at the start of a line is shown
/// ending just after the previous line's last character, on its line break.
Excerpt excerpt_over(const Span& span);

/// The fixed rendering of an error: see `Error::format`.
std::string render(const LineColLocation& line_col, const std::string& line,
                   const std::optional<std::string>& continued_line,
                   const std::optional<std::string>& path, const std::string& message);

}  // namespace detail

/// A terminal as error messages write it: `","` (a literal, quoted, with `\"`, `\\`, `\n`, `\r`,
/// `\t` and `\u{..}` escapes for control characters, `\x{..}` for a byte that is not UTF-8),
/// `^"e"` (a case-insensitive literal), `'0'..'9'` (a range), `BUILTIN`.
std::string describe_token(const ParsingToken& token);

/// The sentence of a rule mismatch, rules named by `name(r)`:
/// "unknown parsing error", "expected {}", "unexpected {}" or "unexpected {}; expected {}".
/// A name that `name` gives several rules is listed once.
template <class R, class F>
std::string parsing_error_message(const std::vector<R>& expected, const std::vector<R>& unexpected,
                                  F&& name) {
    if (expected.empty() && unexpected.empty()) {
        return "unknown parsing error";
    }
    if (unexpected.empty()) {
        return "expected " + detail::enumerate(expected, name);
    }
    if (expected.empty()) {
        return "unexpected " + detail::enumerate(unexpected, name);
    }
    return "unexpected " + detail::enumerate(unexpected, name) + "; expected " +
           detail::enumerate(expected, name);
}

/// How many terminals and rules the sentence of an attempts mismatch lists on each side; past
/// that, the list ends with how many more there are ("expected "a", "b", ..., or 19960 more").
/// The record (`Error::parse_attempts`) keeps them all.
inline constexpr std::size_t max_listed_attempts = 40;

namespace detail {

/// `texts` without repeats, each where it first appears, cut to `max_listed_attempts` and then
/// ending with "N more" for the N cut away. Linearithmic in the size of `texts`.
std::vector<std::string> listed_attempts(std::vector<std::string> texts);

}  // namespace detail

/// The sentence of an attempts mismatch: as `parsing_error_message`, listing the terminals
/// (`describe_token`) before the rules (named by `name(r)`), at most `max_listed_attempts` of
/// either.
template <class R, class F>
std::string attempts_message(const AttemptsMismatch<R>& attempts, F&& name) {
    auto items = [&name](const std::vector<ParsingToken>& tokens, const std::vector<R>& rules) {
        std::vector<std::string> out;
        out.reserve(tokens.size() + rules.size());
        for (const ParsingToken& token : tokens) {
            out.push_back(describe_token(token));
        }
        for (const R& r : rules) {
            out.emplace_back(name(r));
        }
        return detail::listed_attempts(std::move(out));
    };
    return parsing_error_message(items(attempts.expected_tokens, attempts.expected_rules),
                                 items(attempts.unexpected_tokens, attempts.unexpected_rules),
                                 [](const std::string& text) { return text; });
}

template <class R>
std::string ErrorVariant<R>::message() const {
    if (const Custom* custom = if_custom()) {
        return custom->message;
    }
    auto name = [](R r) { return std::string(rule_name(r)); };
    if (const AttemptsMismatch<R>* attempts = if_attempts_mismatch()) {
        return attempts_message(*attempts, name);
    }
    const RuleMismatch<R>& mismatch = *if_rule_mismatch();
    return parsing_error_message(mismatch.expected_rules, mismatch.unexpected_rules, name);
}

/// A positioned parse or grammar error with its fixed text rendering (`format()`):
///
///      --> 3:5
///       |
///     3 | a = { b ~ }
///       |     ^---
///       |
///       = expected term
///
/// Errors spanning several lines show the first and the last line (with `...` between them
/// when lines are elided). A line longer than `max_line_columns` is shown cut down to a window
/// around the error, `...` marking each cut side. The rendering names the input's file when a
/// path is attached.
template <class R>
class Error {
  public:
    /// An error at one position.
    [[nodiscard]] static Error new_from_pos(ErrorVariant<R> variant, const Position& pos) {
        return Error(std::move(variant), detail::excerpt_at(pos));
    }

    /// An error over a span. A span that ends at the start of a line is shown ending just after
    /// the previous line's last character, on its line break.
    [[nodiscard]] static Error new_from_span(ErrorVariant<R> variant, const Span& span) {
        return Error(std::move(variant), detail::excerpt_over(span));
    }

    /// `new_from_pos`, carrying the parse's detailed record.
    [[nodiscard]] static Error new_from_pos_with_parsing_attempts(ErrorVariant<R> variant,
                                                                  const Position& pos,
                                                                  ParseAttempts<R> attempts) {
        Error error = new_from_pos(std::move(variant), pos);
        error.parse_attempts_ = std::move(attempts);
        return error;
    }

    /// The same error with a rule mismatch (or an attempts mismatch) turned into a custom
    /// message whose rules are named by `name(r)` (anything convertible to `std::string`). A
    /// custom message stays.
    template <class F>
    [[nodiscard]] Error renamed_rules(F&& name) const& {
        Error copy = *this;
        return std::move(copy).renamed_rules(std::forward<F>(name));
    }

    /// As above, reusing this error.
    template <class F>
    [[nodiscard]] Error renamed_rules(F&& name) && {
        auto named = [&name](R r) { return std::string(name(r)); };
        if (const RuleMismatch<R>* mismatch = variant_.if_rule_mismatch()) {
            variant_ = Custom{
                parsing_error_message(mismatch->expected_rules, mismatch->unexpected_rules, named)};
        } else if (const AttemptsMismatch<R>* attempts = variant_.if_attempts_mismatch()) {
            variant_ = Custom{attempts_message(*attempts, named)};
        }
        return std::move(*this);
    }

    /// The same error, rendered as coming from the file `path`.
    [[nodiscard]] Error with_path(std::string path) const& {
        return Error(*this).with_path(std::move(path));
    }

    /// As above, reusing this error.
    [[nodiscard]] Error with_path(std::string path) && {
        excerpt_.path = std::move(path);
        return std::move(*this);
    }

    /// What went wrong.
    [[nodiscard]] const ErrorVariant<R>& variant() const noexcept { return variant_; }
    /// Where, in bytes.
    [[nodiscard]] const OffsetLocation& location() const noexcept { return excerpt_.location; }
    /// Where, in lines and columns.
    [[nodiscard]] const LineColLocation& line_col() const noexcept { return excerpt_.line_col; }
    /// The first source line concerned, as shown.
    [[nodiscard]] const std::string& line() const noexcept { return excerpt_.line; }
    /// The file the input came from, if attached.
    [[nodiscard]] const std::optional<std::string>& path() const noexcept { return excerpt_.path; }
    /// The last source line of a stretch over several lines, as shown.
    [[nodiscard]] const std::optional<std::string>& continued_line() const noexcept {
        return excerpt_.continued_line;
    }
    /// The parse's detailed record, when error detail was on.
    [[nodiscard]] const std::optional<ParseAttempts<R>>& parse_attempts() const noexcept {
        return parse_attempts_;
    }

    /// The variant's message.
    [[nodiscard]] std::string message() const { return variant_.message(); }

    /// The full rendering: a location line, a gutter, the source line(s), an underline and the
    /// message, joined by `\n`, with no final line break.
    [[nodiscard]] std::string format() const {
        return detail::render(excerpt_.line_col, excerpt_.line, excerpt_.continued_line,
                              excerpt_.path, message());
    }

    /// Writes `format()`.
    friend std::ostream& operator<<(std::ostream& out, const Error& error) {
        return write_text(out, error.format());
    }

  private:
    Error(ErrorVariant<R> variant, detail::Excerpt excerpt)
        : variant_(std::move(variant)), excerpt_(std::move(excerpt)) {}

    ErrorVariant<R> variant_;
    detail::Excerpt excerpt_;
    std::optional<ParseAttempts<R>> parse_attempts_;
};

/// The rendering of `error` (`format()`).
template <class R>
std::string to_string(const Error<R>& error) {
    return error.format();
}

}  // namespace vorn::error

#endif
