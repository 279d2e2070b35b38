/*
 * Turns the analysis's rules into a flat outline, duplicates included; when the grammar does not
 * parse, an entry's two ranges are equal, both covering just the name.
 */
#include "lsp/features.hpp"

namespace vorn_lsp {

namespace {

// The protocol's SymbolKind for a rule.
constexpr int function_symbol = 12;

}  // namespace

Json document_symbols(const Document& document) {
    const GrammarAnalysis& analysis = document.analysis();
    // Starts as an array so that no rules gives [] rather than null.
    Json symbols = Json::array();
    for (const RuleDefinition& rule : analysis.rules) {
        symbols.push_back({{"name", rule.name},
                           {"detail", rule_kind_name(rule.type)},
                           {"kind", function_symbol},
                           {"range", document.range(rule.range)},
                           {"selectionRange", document.range(rule.name_range)}});
    }
    return symbols;
}

}  // namespace vorn_lsp
