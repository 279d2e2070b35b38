/*
 * Checks and carries out the renaming of a rule. Both requests first go through renamed_rule, so a
 * place that prepare_rename refuses is refused by rename for the same reason. Rename then checks
 * the new name and turns each matching definition and call into a text edit; the document itself
 * stays unchanged, as the edits are only returned.
 */
#include <string>

#include "lsp/builtin_docs.hpp"
#include "lsp/features.hpp"

namespace vorn_lsp {

namespace {

// Never returns, so callers may use what they have just checked, such as the optional name,
// without an else branch.
[[noreturn]] void refuse(const std::string& message) {
    throw RpcError(ErrorCode::RequestFailed, message);
}

// The rule named at the request's position, which must be one the grammar defines.
NameUse renamed_rule(const Document& document, const Json& params) {
    const GrammarAnalysis& analysis = document.analysis();
    if (!analysis.exact) {
        refuse("the grammar has a syntax error; fix it before renaming");
    }
    const auto name = analysis.name_at(document.offset(params.at("position")));
    if (!name) {
        refuse("there is no rule name here");
    }
    if (analysis.find_rule(name->name) == nullptr) {
        refuse(describe_builtin(name->name) ? name->name + " is a built-in rule"
                                            : "rule " + name->name + " is undefined");
    }
    return *name;
}

}  // namespace

Json prepare_rename(const Document& document, const Json& params) {
    const NameUse name = renamed_rule(document, params);
    return Json{{"range", document.range(name.range)}, {"placeholder", name.name}};
}

Json rename(const Document& document, const std::string& uri, const Json& params) {
    const NameUse name = renamed_rule(document, params);
    const std::string& new_name = params.at("newName").get_ref<const std::string&>();
    if (!is_valid_rule_name(new_name)) {
        refuse("\"" + new_name + "\" is not a valid rule name");
    }
    const GrammarAnalysis& analysis = document.analysis();
    // Renaming a rule to its own name gets past this test, since the rule found would be itself.
    if (new_name != name.name && analysis.find_rule(new_name) != nullptr) {
        refuse("rule " + new_name + " already exists");
    }
    // A grammar's own rule wins over a built-in, so the new name would capture calls meant for the
    // built-in.
    if (describe_builtin(new_name)) {
        refuse(new_name + " is a built-in rule");
    }
    Json edits = Json::array();
    const auto edit = [&](const ByteRange& range) {
        edits.push_back({{"range", document.range(range)}, {"newText", new_name}});
    };
    // Every definition of the name is edited, not just the one find_rule returns.
    for (const RuleDefinition& rule : analysis.rules) {
        if (rule.name == name.name) {
            edit(rule.name_range);
        }
    }
    for (const NameUse& call : analysis.calls) {
        if (call.name == name.name) {
            edit(call.range);
        }
    }
    return Json{{"changes", {{uri, std::move(edits)}}}};
}

}  // namespace vorn_lsp
