#ifndef VORN_PARSE_ATTEMPTS_HPP
#define VORN_PARSE_ATTEMPTS_HPP

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "vorn/detail/utf8.hpp"
#include "vorn/write_text.hpp"

namespace vorn {

class ParsingToken;

namespace error {
/// A terminal as error messages write it; see its declaration in `vorn/error.hpp`.
std::string describe_token(const ParsingToken& token);
}  // namespace error

/// A terminal the parser tried.
class ParsingToken {
  public:
    /// Which terminal it was.
    enum class Kind : unsigned char {
        TextToken,             ///< an exact literal (`match_string`)
        InsensitiveTextToken,  ///< a literal matched without regard to ASCII case
        RangeToken,            ///< a character range (`match_range`)
        BuiltInToken,          ///< a built-in rule
    };

    /// An exact literal.
    [[nodiscard]] static ParsingToken text(std::string text) {
        return ParsingToken(Kind::TextToken, std::move(text), 0, 0);
    }
    /// A case-insensitive literal.
    [[nodiscard]] static ParsingToken insensitive_text(std::string text) {
        return ParsingToken(Kind::InsensitiveTextToken, std::move(text), 0, 0);
    }
    /// A character range, both bounds inclusive.
    [[nodiscard]] static ParsingToken range(char32_t first, char32_t last) {
        return ParsingToken(Kind::RangeToken, {}, first, last);
    }
    /// A built-in rule.
    [[nodiscard]] static ParsingToken built_in() {
        return ParsingToken(Kind::BuiltInToken, {}, 0, 0);
    }

    /// The kind of terminal.
    [[nodiscard]] Kind kind() const noexcept { return kind_; }
    /// The literal's text (text kinds only; empty otherwise).
    [[nodiscard]] const std::string& text() const noexcept { return text_; }
    /// The range's first character (range kind only).
    [[nodiscard]] char32_t first() const noexcept { return first_; }
    /// The range's last character (range kind only).
    [[nodiscard]] char32_t last() const noexcept { return last_; }

    /// Same kind and payload.
    friend bool operator==(const ParsingToken& a, const ParsingToken& b) noexcept {
        return a.kind_ == b.kind_ && a.text_ == b.text_ && a.first_ == b.first_ &&
               a.last_ == b.last_;
    }
    friend bool operator!=(const ParsingToken& a, const ParsingToken& b) noexcept {
        return !(a == b);
    }

    /// A readable form, as error messages write it (`error::describe_token`): `"text"`,
    /// `^"text"`, `'a'..'z'` or `BUILTIN`.
    friend std::ostream& operator<<(std::ostream& out, const ParsingToken& token) {
        return write_text(out, error::describe_token(token));
    }

  private:
    ParsingToken(Kind kind, std::string text, char32_t first, char32_t last)
        : kind_(kind), text_(std::move(text)), first_(first), last_(last) {}

    Kind kind_;
    std::string text_;
    char32_t first_;
    char32_t last_;
};

/// What was tried: a rule, or a terminal token (without saying which).
template <class R>
struct ParseAttempt {
    /// A rule attempt.
    [[nodiscard]] static ParseAttempt rule(R r) noexcept { return ParseAttempt{r}; }
    /// A terminal attempt.
    [[nodiscard]] static ParseAttempt token() noexcept { return ParseAttempt{std::nullopt}; }

    /// The attempted rule, or nothing for a token.
    std::optional<R> attempted_rule;

    /// True for a token attempt.
    [[nodiscard]] bool is_token() const noexcept { return !attempted_rule.has_value(); }

    friend bool operator==(const ParseAttempt& a, const ParseAttempt& b) noexcept {
        return a.attempted_rule == b.attempted_rule;
    }
    friend bool operator!=(const ParseAttempt& a, const ParseAttempt& b) noexcept {
        return !(a == b);
    }
};

/// The innermost thing tried at the farthest position, and the rule under which it was tried.
template <class R>
struct RulesCallStack {
    /// A call stack of `innermost` alone, with no parent.
    explicit RulesCallStack(ParseAttempt<R> attempt) noexcept : innermost(attempt) {}

    ParseAttempt<R> innermost;  ///< the innermost attempt
    std::optional<R> parent;    ///< the outermost rule that folded it, if any

    friend bool operator==(const RulesCallStack& a, const RulesCallStack& b) noexcept {
        return a.innermost == b.innermost && a.parent == b.parent;
    }
    friend bool operator!=(const RulesCallStack& a, const RulesCallStack& b) noexcept {
        return !(a == b);
    }
};

namespace detail {

/// The part of `ParseAttempts` that does not depend on the rule type: the terminals expected
/// and met at the farthest position, and that position. Compiled once, in the library (see Note
/// [the parser core]); only `ParseAttempts` derives from it.
class TokenAttempts {
  public:
    /// Whether this parse keeps the record.
    [[nodiscard]] bool tracking_enabled() const noexcept { return tracking_enabled_; }
    /// The farthest byte offset reached by consuming input.
    [[nodiscard]] std::size_t max_position() const noexcept { return max_position_; }
    /// Terminals expected at the farthest position.
    [[nodiscard]] const std::vector<ParsingToken>& expected_tokens() const noexcept {
        return expected_tokens_;
    }
    /// Terminals met at the farthest position inside a negative predicate.
    [[nodiscard]] const std::vector<ParsingToken>& unexpected_tokens() const noexcept {
        return unexpected_tokens_;
    }
    /// For each of `expected_tokens()`, whether it was tried by the implicit skip between terms
    /// (`WHITESPACE` and `COMMENT`, see `ParserState::implicit_skip`).
    [[nodiscard]] const std::vector<bool>& expected_in_skip() const noexcept {
        return expected_in_skip_;
    }
    /// For each of `unexpected_tokens()`, whether it was met by the implicit skip.
    [[nodiscard]] const std::vector<bool>& unexpected_in_skip() const noexcept {
        return unexpected_in_skip_;
    }

    /// Records a terminal tried from `start_position` that ended at `position`: as unexpected
    /// when `negative_lookahead`, else as expected. Only tokens at the farthest position count;
    /// a token beyond it (outside negation) moves the farthest position and clears the record.
    /// `in_skip` says the implicit skip between terms tried it.
    void try_add_new_token(ParsingToken token, std::size_t start_position, std::size_t position,
                           bool negative_lookahead, bool in_skip = false);

    /// Empties the record and moves the farthest position to `new_max_position`.
    void nullify_expected_tokens(std::size_t new_max_position);

  protected:
    /// What a terminal's attempt asks of the rule call stacks.
    enum class StackChange : unsigned char {
        Add,      ///< a token's call stack is added
        Clear,    ///< every call stack and rule without tokens goes
        Restart,  ///< `Clear`, then `Add`
    };

    /// An empty record, tracking iff `tracking_enabled`.
    explicit TokenAttempts(bool tracking_enabled);
    /// A copy of `other`.
    TokenAttempts(const TokenAttempts& other);
    /// Takes `other`'s record.
    TokenAttempts(TokenAttempts&& other) noexcept;
    /// Copies `other`'s record.
    TokenAttempts& operator=(const TokenAttempts& other);
    /// Takes `other`'s record.
    TokenAttempts& operator=(TokenAttempts&& other) noexcept;
    ~TokenAttempts();

    /// Makes the rule-typed part of the record follow a terminal's attempt.
    virtual void change_call_stacks(StackChange change) = 0;

  private:
    void clear_tokens() noexcept;

    std::vector<ParsingToken> expected_tokens_;
    std::vector<ParsingToken> unexpected_tokens_;
    std::vector<bool> expected_in_skip_;
    std::vector<bool> unexpected_in_skip_;
    std::size_t max_position_ = 0;
    bool tracking_enabled_;
};

}  // namespace detail

/// The detailed record of what a parse tried at the farthest position it reached: the
/// terminals expected there, the terminals met there inside a negative predicate, and the rule
/// call stacks leading there. Kept only while `set_error_detail(true)` is in force when the
/// parse starts; a failed parse hands a copy to its error.
template <class R>
class ParseAttempts final : public detail::TokenAttempts {
  public:
    /// An empty record, tracking iff `tracking_enabled`.
    explicit ParseAttempts(bool tracking_enabled = false)
        : detail::TokenAttempts(tracking_enabled) {
        if (tracking_enabled) {
            call_stacks_.reserve(20);
        }
    }

    /// The rule call stacks at the farthest position.
    [[nodiscard]] const std::vector<RulesCallStack<R>>& call_stacks() const noexcept {
        return call_stacks_;
    }
    /// Rules that failed at the farthest position without trying a terminal there (such as `EOI`,
    /// or a rule reading a Unicode property), in the order they failed; of nested ones, only the
    /// innermost.
    [[nodiscard]] const std::vector<R>& rules_without_tokens() const noexcept {
        return rules_without_tokens_;
    }

    /// The number of call stacks held.
    [[nodiscard]] std::size_t call_stacks_number() const noexcept { return call_stacks_.size(); }

    /// Folds the call stacks recorded from `start_index` on into `rule`, the rule under which
    /// they were tried.
    void try_add_new_stack_rule(R rule, std::size_t start_index) {
        if (start_index > call_stacks_.size()) {
            start_index = call_stacks_.size();
        }
        bool saw_token = false;
        std::size_t out = start_index;
        for (std::size_t i = start_index; i < call_stacks_.size(); ++i) {
            if (call_stacks_[i].innermost.is_token()) {
                saw_token = true;
            } else {
                call_stacks_[out++] = call_stacks_[i];
            }
        }
        call_stacks_.erase(call_stacks_.begin() + static_cast<std::ptrdiff_t>(out),
                           call_stacks_.end());
        if (saw_token && out == start_index) {
            call_stacks_.emplace_back(ParseAttempt<R>::token());
        }
        if (call_stacks_.size() - start_index >= 4) {
            // With that many alternatives below it, the rule itself is the useful description.
            call_stacks_.erase(call_stacks_.begin() + static_cast<std::ptrdiff_t>(start_index),
                               call_stacks_.end());
            call_stacks_.emplace_back(ParseAttempt<R>::rule(rule));
            return;
        }
        for (std::size_t i = start_index; i < call_stacks_.size(); ++i) {
            RulesCallStack<R>& entry = call_stacks_[i];
            if (entry.innermost.is_token()) {
                entry.innermost = ParseAttempt<R>::rule(rule);
            } else {
                entry.parent = rule;
            }
        }
    }

    /// Records `rule`, which failed where it started at the farthest position, when it added
    /// nothing to the record there: the farthest position is still `prev_max_position`, and
    /// there are still `prev_stacks` call stacks and `prev_rules` rules without tokens.
    void try_add_rule_without_tokens(R rule, std::size_t start_position,
                                     std::size_t prev_max_position, std::size_t prev_stacks,
                                     std::size_t prev_rules) {
        if (start_position == max_position() && max_position() == prev_max_position &&
            call_stacks_.size() == prev_stacks && rules_without_tokens_.size() == prev_rules) {
            rules_without_tokens_.push_back(rule);
        }
    }

  protected:
    void change_call_stacks(StackChange change) override {
        if (change != StackChange::Add) {
            call_stacks_.clear();
            rules_without_tokens_.clear();
        }
        if (change != StackChange::Clear) {
            call_stacks_.emplace_back(ParseAttempt<R>::token());
        }
    }

  private:
    std::vector<RulesCallStack<R>> call_stacks_;
    std::vector<R> rules_without_tokens_;
};

}  // namespace vorn

#endif
