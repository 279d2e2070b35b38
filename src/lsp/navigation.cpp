// Go to definition and find references: both start from the rule name at a position.

#include "lsp/features.hpp"

namespace vorn_lsp {

namespace {

// Throws a JSON exception when the parameters have no position.
const Json& position_of(const Json& params) {
    return params.at("position");
}

Json location(const Document& document, const std::string& uri, const ByteRange& range) {
    return Json{{"uri", uri}, {"range", document.range(range)}};
}

}  // namespace

// Resolves the name under the cursor, whether it stands in a call or a definition, to the rule
// that find_rule gives. The result is null when there is no name or no such rule.
Json definition(const Document& document, const Json& params) {
    const std::string& uri = params.at("textDocument").at("uri").get_ref<const std::string&>();
    const auto name = document.analysis().name_at(document.offset(position_of(params)));
    if (!name) {
        return nullptr;
    }
    const RuleDefinition* rule = document.analysis().find_rule(name->name);
    if (rule == nullptr) {
        return nullptr;
    }
    return location(document, uri, rule->name_range);
}

// Lists the uses of a name in text order. The name need not have a definition: its calls are
// listed all the same. No name at the position gives null, a name without matches an empty list.
Json references(const Document& document, const Json& params) {
    const std::string& uri = params.at("textDocument").at("uri").get_ref<const std::string&>();
    const GrammarAnalysis& analysis = document.analysis();
    const auto name = analysis.name_at(document.offset(position_of(params)));
    if (!name) {
        return nullptr;
    }
    bool with_definitions = false;
    if (const auto context = params.find("context"); context != params.end()) {
        with_definitions = context->value("includeDeclaration", false);
    }
    // Definitions and calls are each in text order; merged, the whole list is.
    Json list = Json::array();
    auto rule = analysis.rules.begin();
    // Before each call, the definitions that start earlier are emitted, and the rule iterator
    // never goes back. Definitions at 0 and 40 with calls at 10 and 50 come out as 0, 10, 40, 50.
    for (const NameUse& call : analysis.calls) {
        for (; with_definitions && rule != analysis.rules.end() &&
               rule->name_range.start < call.range.start;
             ++rule) {
            if (rule->name == name->name) {
                list.push_back(location(document, uri, rule->name_range));
            }
        }
        if (call.name == name->name) {
            list.push_back(location(document, uri, call.range));
        }
    }
    // Definitions after the last call are still left, or all of them when there are no calls.
    for (; with_definitions && rule != analysis.rules.end(); ++rule) {
        if (rule->name == name->name) {
            list.push_back(location(document, uri, rule->name_range));
        }
    }
    return list;
}

}  // namespace vorn_lsp
