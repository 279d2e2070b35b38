/*
 * Gathers doc comments in one pass over the top-level pairs: `//!` texts add up across the whole
 * grammar, while `///` texts wait in a buffer until the next rule's identifier claims them.
 */
#include "meta/docs.hpp"

#include <string>

namespace vorn_meta::docs {

using parser::grammar::Rule;

DocComment consume(const vorn_meta::parser::Pairs& pairs) {
    DocComment docs;
    std::string grammar;
    std::string pending;
    for (const vorn_meta::parser::Pair& pair : pairs) {
        if (pair.as_rule() == Rule::grammar_doc) {
            if (const auto inner = pair.into_inner().peek()) {
                grammar += inner->as_str();
            }
            grammar += '\n';
        } else if (pair.as_rule() == Rule::grammar_rule) {
            const auto first = pair.into_inner().peek();
            if (!first) {
                continue;
            }
            if (first->as_rule() == Rule::line_doc) {
                if (const auto inner = first->into_inner().peek()) {
                    pending += inner->as_str();
                    pending += '\n';
                }
            } else if (first->as_rule() == Rule::identifier && !pending.empty()) {
                // Drops the newline after the last text: lines `a` and `b` are buffered as
                // "a\nb\n" and stored as "a\nb".
                pending.pop_back();
                // A later definition of the same name replaces the earlier text.
                docs.line_docs.insert_or_assign(std::string(first->as_str()), pending);
                // The map got a copy, so without this the text would also attach to the next rule.
                pending.clear();
            }
        }
    }
    if (!grammar.empty()) {
        grammar.pop_back();
    }
    docs.grammar_doc = std::move(grammar);
    return docs;
}

}  // namespace vorn_meta::docs
