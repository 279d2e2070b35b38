#include "lsp/grammar_analysis.hpp"

#include <algorithm>
#include <exception>
#include <utility>

#include "base/failure.hpp"
#include "meta/docs.hpp"
#include "meta/front_end.hpp"
#include "meta/parser/parser.hpp"
#include "meta/validator.hpp"
#include "text/utf16.hpp"

namespace vorn_lsp {

namespace {

using vorn_meta::ast::RuleType;
using vorn_meta::parser::grammar::Rule;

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

// The definitions a scan of the lines finds in a grammar that does not parse: a line that
// starts, after blanks, with a name, `=`, perhaps a modifier, and `{`.
void scan_lines(std::string_view text, GrammarAnalysis& analysis) {
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find_first_of("\r\n", at);
        end = end == std::string_view::npos ? text.size() : end;
        std::size_t i = at;
        while (i < end && is_space(text[i])) {
            ++i;
        }
        const std::size_t name_start = i;
        while (i < end && is_word_char(text[i])) {
            ++i;
        }
        const std::string_view name = text.substr(name_start, i - name_start);
        while (i < end && is_space(text[i])) {
            ++i;
        }
        if (i < end && text[i] == '=' && is_valid_rule_name(name)) {
            ++i;
            while (i < end && is_space(text[i])) {
                ++i;
            }
            if (i < end && vorn_meta::ast::rule_type_of_modifier(text[i]) != RuleType::Normal) {
                ++i;
            }
            while (i < end && is_space(text[i])) {
                ++i;
            }
            if (i < end && text[i] == '{') {
                const ByteRange name_range{name_start, name_start + name.size()};
                analysis.rules.push_back(
                    {std::string(name), name_range, name_range, RuleType::Normal, {}});
            }
        }
        at = end + 1;
    }
}

}  // namespace

const RuleDefinition* GrammarAnalysis::find_rule(std::string_view name) const {
    for (const RuleDefinition& rule : rules) {
        if (rule.name == name) {
            return &rule;
        }
    }
    return nullptr;
}

std::optional<NameUse> GrammarAnalysis::name_at(std::size_t offset) const {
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
    add_problems(text, grammar.warnings, Severity::Warning, analysis.problems);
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
        scan_lines(text, analysis);
    }
    return analysis;
}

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
