#include "lsp/grammar_analysis.hpp"

#include <algorithm>
#include <exception>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "base/failure.hpp"
#include "lower/tag_warnings.hpp"
#include "meta/docs.hpp"
#include "meta/front_end.hpp"
#include "meta/parser/parser.hpp"
#include "meta/validator.hpp"
#include "text/utf16.hpp"

namespace vorn_lsp {

namespace {

using vorn_meta::ast::RuleType;
using vorn_meta::parser::grammar::Rule;

// Compares the characters directly, so the locale plays no part and the bytes of non-ASCII
// characters simply do not count as word characters.
bool is_word_char(char c) noexcept {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool is_space(char c) noexcept {
    return c == ' ' || c == '\t';
}

ByteRange range_of(const vorn::Span& span) {
    return {span.start(), span.end()};
}

// The range an error covers: its stretch, or for a point the character there (nothing at a
// line break or the end of the text, where there is no character to mark).
ByteRange error_range(std::string_view text, const vorn::error::OffsetLocation& location) {
    const std::size_t start = std::min(location.start, text.size());
    if (location.kind == vorn::error::LocationKind::Stretch) {
        return {start, std::max(start, std::min(location.end, text.size()))};
    }
    if (start < text.size() && text[start] != '\n' && text[start] != '\r') {
        return {start, start + vorn_text::utf8_step(text, start).bytes};
    }
    return {start, start};
}

void add_problems(std::string_view text, const vorn_meta::parser::Errors& errors, Severity severity,
                  std::vector<Problem>& problems) {
    for (const auto& error : errors) {
        problems.push_back({error_range(text, error.location()), error.message(), severity});
    }
}

// The definitions and calls of a grammar that parsed, read from its pairs as the validator
// reads them: a `grammar_rule`'s first inner pair is its name, every identifier below it a call.
void read_pairs(const vorn_meta::parser::Pairs& pairs, GrammarAnalysis& analysis) {
    const vorn_meta::docs::DocComment docs = vorn_meta::docs::consume(pairs);
    for (const vorn_meta::parser::Pair& pair : pairs) {
        if (pair.as_rule() != Rule::grammar_rule) {
            continue;
        }
        auto inner = pair.into_inner();
        const auto first = inner.next();
        if (!first || first->as_rule() != Rule::identifier) {
            continue;  // a doc line
        }
        RuleDefinition rule;
        rule.name = std::string(first->as_str());
        rule.name_range = range_of(first->as_span());
        rule.range = range_of(pair.as_span());
        while (const auto next = inner.next()) {
            if (next->as_rule() == Rule::opening_brace) {
                break;
            }
            rule.type = vorn_meta::ast::rule_type_of_modifier(next->as_str().front());
        }
        // Docs attach by name: only the definition they precede gets them.
        const auto doc = docs.line_docs.find(rule.name);
        if (doc != docs.line_docs.end() && analysis.find_rule(rule.name) == nullptr) {
            rule.doc = doc->second;
        }
        analysis.rules.push_back(rule);
        auto descendants = pair.into_inner().flatten();
        static_cast<void>(descendants.next());
        while (const auto call = descendants.next()) {
            if (call->as_rule() == Rule::identifier) {
                analysis.calls.push_back(
                    {std::string(call->as_str()), range_of(call->as_span()), false});
            }
        }
    }
}

// Note [reading a grammar that does not parse]
// A syntax error leaves the meta parser without pairs, but an editor still wants to find the
// rules while their text is being typed, so the text is then read by a scan of its own, line by
// line, which knows only the lexical shape of the language:
//
// - A definition is a line that starts, after blanks, with a rule's name, `=`, perhaps a
//   modifier, and `{`; its kind is the modifier's, its docs the `///` lines since the
//   definition before, as the meta parser attaches them.
// - Every other word that could be an identifier is a name used, as a call is in a grammar that
//   parses: not a word starting with `PUSH` (`PUSH(...)`, `PUSH_LITERAL(...)`), nor `PEEK`
//   before `[` (a slice), nor a tag's `#name`, nor anything in a string, a character literal or
//   a comment.
// - Block comments nest and run over lines, as they do in a parse, so a definition line inside
//   one defines nothing. A string or character literal ends at its closing quote or at the end
//   of its line: an unclosed quote is what a line being typed holds most often, and letting it
//   run on would hide every rule below it.
//
// The definitions and names come out in text order, as those read from pairs do, so
// definitions, references and hovers are answered from either reading in one way.

// Reads a grammar that does not parse: see Note [reading a grammar that does not parse].
class TextScan {
  public:
    TextScan(std::string_view text, GrammarAnalysis& analysis) : text_(text), analysis_(analysis) {}

    void run() {
        std::size_t at = 0;
        while (at < text_.size()) {
            std::size_t end = text_.find_first_of("\r\n", at);
            end = end == std::string_view::npos ? text_.size() : end;
            scan_line(at, end);
            at = end + 1;
        }
    }

  private:
    bool starts_with(std::size_t at, std::string_view prefix) const noexcept {
        return text_.substr(at, prefix.size()) == prefix;
    }

    std::size_t skip_blanks(std::size_t at, std::size_t end) const noexcept {
        while (at < end && is_space(text_[at])) {
            ++at;
        }
        return at;
    }

    std::size_t skip_word(std::size_t at, std::size_t end) const noexcept {
        while (at < end && is_word_char(text_[at])) {
            ++at;
        }
        return at;
    }

    // The line `[at, end)`: a doc line, or a definition's head then names, or names alone.
    void scan_line(std::size_t at, std::size_t end) {
        if (comment_depth_ == 0) {
            at = skip_blanks(at, end);
            if (starts_with(at, "///")) {
                const std::size_t doc = at + 3 < end && is_space(text_[at + 3]) ? at + 4 : at + 3;
                pending_doc_ += text_.substr(doc, end - doc);
                pending_doc_ += '\n';
                return;
            }
            at = definition(at, end);
        }
        scan_names(at, end);
    }

    // Takes the definition whose head starts at `at`, if one does, and returns where its body
    // starts; else returns `at`.
    std::size_t definition(std::size_t at, std::size_t end) {
        const std::size_t name_end = skip_word(at, end);
        const std::string_view name = text_.substr(at, name_end - at);
        std::size_t i = skip_blanks(name_end, end);
        if (i == end || text_[i] != '=' || !is_valid_rule_name(name)) {
            return at;
        }
        i = skip_blanks(i + 1, end);
        RuleType type = RuleType::Normal;
        if (i < end) {
            type = vorn_meta::ast::rule_type_of_modifier(text_[i]);
            i = skip_blanks(type == RuleType::Normal ? i : i + 1, end);
        }
        if (i == end || text_[i] != '{') {
            return at;
        }
        RuleDefinition rule;
        rule.name = std::string(name);
        rule.name_range = {at, name_end};
        rule.range = rule.name_range;
        rule.type = type;
        // Docs attach by name, as they do from pairs: only the definition they precede gets them.
        if (defined_.insert(name).second && !pending_doc_.empty()) {
            pending_doc_.pop_back();
            rule.doc = std::move(pending_doc_);
        }
        pending_doc_.clear();
        analysis_.rules.push_back(std::move(rule));
        return i + 1;
    }

    // The names used in `[at, end)`, past what comments and quotes hide.
    void scan_names(std::size_t at, std::size_t end) {
        while (at < end) {
            if (comment_depth_ > 0) {
                if (starts_with(at, "/*") || starts_with(at, "*/")) {
                    comment_depth_ += text_[at] == '/' ? 1 : -1;
                    at += 2;
                } else {
                    ++at;
                }
                continue;
            }
            const char c = text_[at];
            if (starts_with(at, "/*")) {
                comment_depth_ = 1;
                at += 2;
            } else if (starts_with(at, "//")) {
                return;
            } else if (c == '"' || c == '\'') {
                at = past_quoted(at, end);
            } else if (c == '#') {
                at = skip_word(at + 1, end);
            } else if (is_word_char(c)) {
                const std::size_t word_end = skip_word(at, end);
                if (is_name_use(at, word_end, end)) {
                    analysis_.calls.push_back(
                        {std::string(text_.substr(at, word_end - at)), {at, word_end}, false});
                }
                at = word_end;
            } else {
                ++at;
            }
        }
    }

    // Where the string or character literal opening at `at` ends: past its closing quote, or at
    // the line's end `end`.
    std::size_t past_quoted(std::size_t at, std::size_t end) const noexcept {
        const char quote = text_[at];
        for (std::size_t i = at + 1; i < end; ++i) {
            if (text_[i] == '\\') {
                ++i;
            } else if (text_[i] == quote) {
                return i + 1;
            }
        }
        return end;
    }

    // Whether the word `[at, word_end)` of a line ending at `end` is an identifier in a parse.
    bool is_name_use(std::size_t at, std::size_t word_end, std::size_t end) const noexcept {
        const std::string_view word = text_.substr(at, word_end - at);
        if ((word.front() >= '0' && word.front() <= '9') || word.substr(0, 4) == "PUSH") {
            return false;
        }
        const std::size_t next = skip_blanks(word_end, end);
        return word != "PEEK" || next == end || text_[next] != '[';
    }

    std::string_view text_;
    GrammarAnalysis& analysis_;
    int comment_depth_ = 0;    // the block comments open where the scan is
    std::string pending_doc_;  // the `///` lines since the last definition, each ending in "\n"
    std::unordered_set<std::string_view> defined_;  // the names of the definitions so far
};

}  // namespace

// The pointer goes into `rules`, so it is valid only until that vector changes or the analysis is
// destroyed.
const RuleDefinition* GrammarAnalysis::find_rule(std::string_view name) const {
    for (const RuleDefinition& rule : rules) {
        if (rule.name == name) {
            return &rule;
        }
    }
    return nullptr;
}

const vorn_lower::PairShape* GrammarAnalysis::find_shape(std::string_view name) const {
    if (!shape) {
        return nullptr;
    }
    for (const vorn_lower::PairShape& rule : shape->rules) {
        if (rule.rule == name) {
            return &rule;
        }
    }
    return nullptr;
}

std::optional<NameUse> GrammarAnalysis::name_at(std::size_t offset) const {
    // The end counts as covered, so a cursor right behind a name still finds it: a name at 3 to 5
    // answers to 3, 4 and 5. This differs from the half-open meaning of ByteRange elsewhere.
    const auto covers = [offset](const ByteRange& range) {
        return range.start <= offset && offset <= range.end;
    };
    for (const RuleDefinition& rule : rules) {
        if (covers(rule.name_range)) {
            return NameUse{rule.name, rule.name_range, true};
        }
    }
    for (const NameUse& call : calls) {
        if (covers(call.range)) {
            return call;
        }
    }
    return std::nullopt;
}

GrammarAnalysis analyze_grammar(std::string_view text) {
    GrammarAnalysis analysis;
    // The front end up to its checks: an editor shows what is wrong, and needs no optimized
    // rules.
    vorn_meta::FrontEndOptions options;
    options.last = vorn_meta::LastStage::check;
    const vorn_meta::FrontEndResult grammar = vorn_meta::run_front_end(text, options);
    if (grammar.rejection) {
        if (grammar.rejection->errors.empty()) {
            analysis.problems.push_back({{0, 0}, grammar.rejection->message, Severity::Error});
        }
        add_problems(text, grammar.rejection->errors, Severity::Error, analysis.problems);
    }
    if (grammar.rejection) {
        add_problems(text, grammar.warnings, Severity::Warning, analysis.problems);
    } else {
        try {
            analysis.shape = vorn_lower::pair_shapes(grammar.positioned_rules);
        } catch (const vorn_base::Failure&) {
            // Too deep for the analysis: no shapes, and the tags warn about nothing.
        }
        add_problems(text,
                     analysis.shape
                         ? vorn_lower::with_tag_warnings(grammar.warnings, *analysis.shape, text)
                         : grammar.warnings,
                     Severity::Warning, analysis.problems);
    }
    if (grammar.pairs) {
        try {
            read_pairs(*grammar.pairs, analysis);
            analysis.exact = true;
        } catch (const vorn_base::Failure&) {
            // Too deep to walk: the problems say so already.
            analysis.rules.clear();
            analysis.calls.clear();
        }
    }
    if (!analysis.exact) {
        TextScan(text, analysis).run();
    }
    return analysis;
}

// Grows the range to both sides of the offset. In "ab = c" offset 2 gives 0 to 2, while offset 3,
// between a blank and the `=`, gives the empty range 3 to 3. An offset past the end is treated as
// the end.
ByteRange word_at(std::string_view text, std::size_t offset) noexcept {
    offset = std::min(offset, text.size());
    std::size_t start = offset;
    while (start > 0 && is_word_char(text[start - 1])) {
        --start;
    }
    std::size_t end = offset;
    while (end < text.size() && is_word_char(text[end])) {
        ++end;
    }
    return {start, end};
}

bool is_valid_rule_name(std::string_view name) {
    // The empty test must come first, as front() needs a character. The prefix test also refuses
    // longer names such as "PUSHED", while "PUS" passes.
    if (name.empty() || (name.front() >= '0' && name.front() <= '9') ||
        name.substr(0, 4) == "PUSH") {
        return false;
    }
    if (!std::all_of(name.begin(), name.end(), is_word_char)) {
        return false;
    }
    return vorn_meta::validator::vorn_keywords().count(name) == 0;
}

}  // namespace vorn_lsp
