#include <cctype>
#include <cstddef>
#include <set>
#include <string>
#include <string_view>

#include "lsp/builtin_docs.hpp"
#include "lsp/features.hpp"
#include "meta/builtins.hpp"
#include "vorn/unicode.hpp"

namespace vorn_lsp {

namespace {

// The protocol's CompletionItemKind values used here.
constexpr int function_kind = 3;
constexpr int keyword_kind = 14;
constexpr int constant_kind = 21;

// Note [completion prefix]
// A grammar can have tens of thousands of rules, and every completion list also holds the
// built-ins and the Unicode properties. The list answered holds only the names that start with
// the part of the word typed before the cursor, ignoring case as editors' own matching does,
// and at most `max_completion_items` of them, in the order below (the grammar's rules, then the
// built-ins, then `PUSH`). A list cut short says `isIncomplete`, so the editor asks again as the
// typed part grows, and the next answer holds the names the cut left out.

// The most items one completion answer holds. See Note [completion prefix].
constexpr std::size_t max_completion_items = 1000;

Json item(std::string_view label, int kind, const std::string& detail) {
    return Json{{"label", label}, {"kind", kind}, {"detail", detail}};
}

// True if `name` starts with `prefix`, ignoring the case of ASCII letters.
bool starts_with_ignoring_case(std::string_view name, std::string_view prefix) noexcept {
    if (name.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(name[i])) !=
            std::tolower(static_cast<unsigned char>(prefix[i]))) {
            return false;
        }
    }
    return true;
}

}  // namespace

Json completion(const Document& document, const Json& params) {
    const std::string_view text = document.text();
    const std::size_t cursor = document.offset(params.at("position"));
    const std::size_t word_start = word_at(text, cursor).start;
    const std::string_view prefix = text.substr(word_start, cursor - word_start);
    Json items = Json::array();
    bool incomplete = false;
    // Takes `name` if it matches and there is room; see Note [completion prefix].
    const auto wanted = [&](std::string_view name) {
        if (!starts_with_ignoring_case(name, prefix)) {
            return false;
        }
        if (items.size() == max_completion_items) {
            incomplete = true;
            return false;
        }
        return true;
    };
    std::set<std::string, std::less<>> seen;
    for (const RuleDefinition& rule : document.analysis().rules) {
        if (!seen.insert(rule.name).second || !wanted(rule.name)) {
            continue;
        }
        Json entry = item(rule.name, function_kind, rule_kind_name(rule.type));
        if (!rule.doc.empty()) {
            entry["documentation"] = {{"kind", "markdown"}, {"value", rule.doc}};
        }
        items.push_back(std::move(entry));
    }
    const auto add_builtin = [&](std::string_view name, int kind) {
        if (seen.count(name) == 0 && wanted(name)) {
            items.push_back(item(name, kind, "built-in: " + describe_builtin(name).value_or("")));
        }
    };
    for (const vorn_meta::FixedBuiltin& builtin : vorn_meta::fixed_builtins) {
        add_builtin(builtin.name, builtin.keyword ? keyword_kind : constant_kind);
    }
    for (const std::string_view property : vorn::unicode::unicode_property_names()) {
        add_builtin(property, constant_kind);
    }
    if (wanted("PUSH")) {
        items.push_back(item("PUSH", keyword_kind, describe_keyword("PUSH").value_or("")));
    }
    return Json{{"isIncomplete", incomplete}, {"items", std::move(items)}};
}

}  // namespace vorn_lsp
