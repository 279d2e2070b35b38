// The checks of rule names on the meta parser's pair tree, and the names they know.

#include "meta/validator.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "meta/builtins.hpp"
#include "meta/name_suggestion.hpp"
#include "meta/validator/findings.hpp"
#include "vorn/unicode.hpp"

namespace vorn_meta::validator {

using parser::Errors;
using Rule = parser::grammar::Rule;

// The reserved names plus those fixed built-ins flagged as keywords, which a grammar may not
// define. The set is built on the first call and shared afterwards; it holds views, so the tables'
// text has to outlive it.
const std::unordered_set<std::string_view>& vorn_keywords() {
    static const std::unordered_set<std::string_view> keywords = [] {
        std::unordered_set<std::string_view> set(reserved_names.begin(), reserved_names.end());
        for (const FixedBuiltin& builtin : fixed_builtins) {
            if (builtin.keyword) {
                set.insert(builtin.name);
            }
        }
        return set;
    }();
    return keywords;
}

const std::unordered_set<std::string_view>& builtins() {
    static const std::unordered_set<std::string_view> names = [] {
        std::unordered_set<std::string_view> set;
        for (std::size_t i = 0; i < builtin_count; ++i) {
            set.insert(builtin_name(i));
        }
        return set;
    }();
    return names;
}

namespace {

// "{} is a vorn keyword" for each definition named by a keyword.
Errors keyword_errors(const std::vector<vorn::Span>& definitions) {
    Errors errors;
    for (const vorn::Span& span : definitions) {
        if (vorn_keywords().count(span.as_str()) != 0) {
            errors.push_back(error_at(span, std::string(span.as_str()) + " is a vorn keyword"));
        }
    }
    return errors;
}

// "rule {} already defined" for each definition of a name defined before.
Errors redefinition_errors(const std::vector<vorn::Span>& definitions) {
    Errors errors;
    std::unordered_set<std::string_view> seen;
    for (const vorn::Span& span : definitions) {
        // `insert` reports false when the name is already present, so the first definition passes
        // and each later one gets its own finding: three definitions of `a` give two.
        if (!seen.insert(span.as_str()).second) {
            errors.push_back(
                error_at(span, "rule " + std::string(span.as_str()) + " already defined"));
        }
    }
    return errors;
}

// The names a call may mean, in the order a suggestion prefers them (Note [did you mean]): the
// grammar's rules in definition order, then the built-ins.
std::vector<std::string_view> known_names(const std::vector<vorn::Span>& definitions) {
    std::vector<std::string_view> names;
    names.reserve(definitions.size() + builtin_count);
    for (const vorn::Span& span : definitions) {
        names.push_back(span.as_str());
    }
    for (std::size_t i = 0; i < builtin_count; ++i) {
        names.push_back(builtin_name(i));
    }
    return names;
}

// "rule {} is undefined" for each call of a name neither defined nor built in, with the name
// it may have meant (Note [did you mean]).
Errors undefined_errors(const std::vector<vorn::Span>& definitions,
                        const std::vector<vorn::Span>& calls) {
    std::unordered_set<std::string_view> defined;
    for (const vorn::Span& span : definitions) {
        defined.insert(span.as_str());
    }
    Errors errors;
    std::optional<std::vector<std::string_view>> known;
    for (const vorn::Span& span : calls) {
        const std::string_view name = span.as_str();
        if (defined.count(name) == 0 && builtins().count(name) == 0) {
            if (!known) {
                known = known_names(definitions);
            }
            std::string message = "rule " + std::string(name) + " is undefined";
            // A call of a rule the implicit skip would run wants the rule defined, not another
            // name (`WHITE_SPACE` is a Unicode property).
            const bool skip_rule = name == "WHITESPACE" || name == "COMMENT";
            if (const std::optional<std::string_view> meant =
                    skip_rule ? std::nullopt : closest_name(name, *known)) {
                message += did_you_mean(*meant);
            }
            errors.push_back(error_at(span, std::move(message)));
        }
    }
    return errors;
}

}  // namespace

// Checks the names in a parsed grammar and, if all three checks pass, returns the built-in names
// it calls, each once and in order of first call. Otherwise every finding is returned, not just
// the first.
vorn::Result<std::vector<std::string>, Errors> validate_pairs(const parser::Pairs& pairs) {
    std::vector<vorn::Span> definitions;
    std::vector<vorn::Span> calls;
    for (const parser::Pair& pair : pairs) {
        if (pair.as_rule() != Rule::grammar_rule) {
            continue;
        }
        const auto first = pair.into_inner().peek();
        if (first && first->as_rule() != Rule::line_doc) {
            definitions.push_back(first->as_span());
        }
        // Every identifier below the rule's own name (or doc line) is a call.
        auto descendants = pair.into_inner().flatten();
        // Drops the first descendant, which would otherwise make each rule count as calling
        // itself.
        static_cast<void>(descendants.next());
        while (const auto inner = descendants.next()) {
            if (inner->as_rule() == Rule::identifier) {
                calls.push_back(inner->as_span());
            }
        }
    }

    // Findings are grouped by check rather than sorted by position, and one definition can appear
    // in more than one group.
    Errors errors = keyword_errors(definitions);
    append(errors, redefinition_errors(definitions));
    append(errors, undefined_errors(definitions, calls));
    if (!errors.empty()) {
        return vorn::Result<std::vector<std::string>, Errors>::err(std::move(errors));
    }

    // Past the error return, a called name without a definition must be a built-in. One that the
    // grammar defines itself is left out: with `a` defined and calls `a`, `x`, `x`, where `x` is
    // built in, the result is just `x`.
    std::unordered_set<std::string_view> defined;
    for (const vorn::Span& span : definitions) {
        defined.insert(span.as_str());
    }
    std::vector<std::string> used;
    std::unordered_set<std::string_view> seen;
    for (const vorn::Span& span : calls) {
        const std::string_view name = span.as_str();
        if (defined.count(name) == 0 && seen.insert(name).second) {
            used.emplace_back(name);
        }
    }
    return vorn::Result<std::vector<std::string>, Errors>::ok(std::move(used));
}

}  // namespace vorn_meta::validator
