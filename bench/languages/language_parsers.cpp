// The template parsers (template.vorn), the meta parsers (src/meta/parser/vorn.vorn) and the
// JSON example's parsers, each generated with the fast and with the plain forms.

#include "language_parsers.hpp"

#include "JsonParser.hpp"
#include "JsonPlainParser.hpp"
#include "MetaParser.hpp"
#include "MetaPlainParser.hpp"
#include "TemplateParser.hpp"
#include "TemplatePlainParser.hpp"

namespace vorn_bench::languages {

namespace {

// Both forms of one grammar through the same two functions.
template <class Parser, auto top>
struct Entry {
    static bool parse(std::string_view text) {
        const auto result = Parser::parse(top, text);
        return static_cast<bool>(result);
    }
    static Outcome describe(std::string_view text) {
        return describe_result(Parser::parse(top, text));
    }
};

template <class Parser, auto top>
LanguageParser entry(std::string_view language, std::string_view forms) {
    return {language, forms, &Entry<Parser, top>::parse, &Entry<Parser, top>::describe};
}

}  // namespace

const std::vector<LanguageParser>& language_parsers() {
    static const std::vector<LanguageParser> parsers = {
        entry<template_fast::TemplateParser, template_fast::Rule::template_>("template", "fast"),
        entry<template_plain::TemplatePlainParser, template_plain::Rule::template_>("template",
                                                                                    "plain"),
        entry<meta_fast::MetaParser, meta_fast::Rule::grammar_rules>("grammar", "fast"),
        entry<meta_plain::MetaPlainParser, meta_plain::Rule::grammar_rules>("grammar", "plain"),
        entry<json::JsonParser, json::Rule::json>("json", "fast"),
        entry<json_plain::JsonPlainParser, json_plain::Rule::json>("json", "plain"),
    };
    return parsers;
}

}  // namespace vorn_bench::languages
