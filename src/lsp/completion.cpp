/*
 * Builds the completion list from three sources in a fixed order: the grammar's own rules, the
 * built-ins, then `PUSH`. The request's parameters are ignored, so the list is the same at every
 * position and choosing by prefix is left to the client. A set of the rule names seen so far keeps
 * out repeated definitions and built-ins whose name the grammar defines itself.
 */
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

Json item(std::string_view label, int kind, const std::string& detail) {
    return Json{{"label", label}, {"kind", kind}, {"detail", detail}};
}

}  // namespace

Json completion(const Document& document, const Json& /*params*/) {
    Json items = Json::array();
    // The transparent comparator lets the built-ins be looked up by string_view without making a
    // string.
    std::set<std::string, std::less<>> seen;
    for (const RuleDefinition& rule : document.analysis().rules) {
        // The first definition of a name wins, which is also the one the analysis attaches docs
        // to.
        if (!seen.insert(rule.name).second) {
            continue;
        }
        // Without an exact analysis the type is just its default, so the neutral "rule" is shown.
        Json entry = item(rule.name, function_kind,
                          document.analysis().exact ? rule_kind_name(rule.type) : "rule");
        if (!rule.doc.empty()) {
            entry["documentation"] = {{"kind", "markdown"}, {"value", rule.doc}};
        }
        items.push_back(std::move(entry));
    }
    const auto add_builtin = [&](std::string_view name, int kind) {
        if (seen.count(name) == 0) {
            items.push_back(item(name, kind, "built-in: " + describe_builtin(name).value_or("")));
        }
    };
    for (const vorn_meta::FixedBuiltin& builtin : vorn_meta::fixed_builtins) {
        add_builtin(builtin.name, builtin.keyword ? keyword_kind : constant_kind);
    }
    for (const std::string_view property : vorn::unicode::unicode_property_names()) {
        add_builtin(property, constant_kind);
    }
    // Added directly because add_builtin would put "built-in: " in front of the detail.
    items.push_back(item("PUSH", keyword_kind, describe_keyword("PUSH").value_or("")));
    return Json{{"isIncomplete", false}, {"items", std::move(items)}};
}

}  // namespace vorn_lsp
