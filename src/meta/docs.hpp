#ifndef VORN_META_DOCS_HPP
#define VORN_META_DOCS_HPP

#include <map>
#include <string>

#include "meta/parser/parser.hpp"

/// The grammar's documentation comments.
namespace vorn_meta::docs {

/// The grammar's `//!` text and each rule's `///` text, as the generated enumeration shows them.
struct DocComment {
    /// The texts of all `//!` lines, in order, joined by "\n"; empty if there are none.
    std::string grammar_doc;
    /// For each rule with `///` lines directly before its definition, their texts joined by
    /// "\n". Looked up by rule name only.
    std::map<std::string, std::string, std::less<>> line_docs;
};

/// Collects the doc comments from the meta parser's top-level pairs. Ordinary comments and blank
/// lines between doc lines and their rule do not break the attachment; `///` lines that no rule
/// follows are dropped. Never fails.
DocComment consume(const vorn_meta::parser::Pairs& pairs);

}  // namespace vorn_meta::docs

#endif
