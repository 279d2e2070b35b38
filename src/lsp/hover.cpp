/*
 * Answers a hover by cutting the word around the position out of the text and looking it up as a
 * rule of the grammar, then a built-in, then a keyword. The first match supplies the markdown, and
 * no match gives null. The answer's range is the whole word, wherever in it the position lies.
 */
#include <optional>
#include <string>

#include "lower/pair_shape_text.hpp"
#include "lsp/builtin_docs.hpp"
#include "lsp/features.hpp"

namespace vorn_lsp {

const char* rule_kind_name(vorn_meta::ast::RuleType type) noexcept {
    return vorn_meta::ast::rule_type_names(type).rule;
}

Json hover(const Document& document, const Json& params) {
    const std::string& text = document.text();
    // Read from the raw text and not through `name_at`, so a rule's name inside a comment or a
    // string gets a hover too.
    const ByteRange word = word_at(text, document.offset(params.at("position")));
    if (word.start == word.end) {
        return nullptr;
    }
    const std::string name = text.substr(word.start, word.end - word.start);
    std::string markdown;
    // A grammar's own rule wins over a built-in of its name, as it does in a parse.
    if (const RuleDefinition* rule = document.analysis().find_rule(name)) {
        markdown = "`" + name + "`: " + rule_kind_name(rule->type);
        if (!rule->doc.empty()) {
            markdown += "\n\n" + rule->doc;
        }
        if (const vorn_lower::PairShape* shape = document.analysis().find_shape(name)) {
            markdown += "\n\n```\n" + vorn_lower::shape_text(*shape) + "```";
        }
    } else if (const std::optional<std::string> builtin = describe_builtin(name)) {
        markdown = "`" + name + "`: built-in rule; matches " + *builtin;
    } else if (const std::optional<std::string> keyword = describe_keyword(name)) {
        markdown = "`" + name + "`: " + *keyword;
    } else {
        return nullptr;
    }
    return Json{{"contents", {{"kind", "markdown"}, {"value", markdown}}},
                {"range", document.range(word)}};
}

}  // namespace vorn_lsp
