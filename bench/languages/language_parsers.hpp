#ifndef VORN_BENCH_LANGUAGES_LANGUAGE_PARSERS_HPP
#define VORN_BENCH_LANGUAGES_LANGUAGE_PARSERS_HPP

// The generated parsers the languages benchmark and vorn_parse_once run, each once with the
// fast forms and once with the plain forms, behind one plain interface.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorn_bench::languages {

/// What one parse produced, for comparing the two forms of one grammar.
struct Outcome {
    /// True when the parser accepted the whole input.
    bool ok = false;
    /// The number of pairs at every depth (0 when the parse failed).
    std::size_t pairs = 0;
    /// A hash of every pair's rule, start and end in document order, or of the error's
    /// rendering when the parse failed.
    std::uint64_t fingerprint = 0;
    /// The error's rendering when the parse failed.
    std::string error;
};

/// One generated parser, started at its grammar's top rule.
struct LanguageParser {
    /// The input's language: `template`, `grammar` (vorn's own grammar of grammars) or `json`.
    std::string_view language;
    /// `fast` or `plain`: the forms it was generated with.
    std::string_view forms;
    /// One full parse, the pair tree built and destroyed: true when the whole input parsed.
    bool (*parse)(std::string_view text);
    /// One full parse, described (the pairs walked; for the checks, never timed).
    Outcome (*describe)(std::string_view text);
};

/// The template, grammar and JSON parsers, fast and plain.
const std::vector<LanguageParser>& language_parsers();

/// Hashes the flattened pairs of a parse result, or its error; shared by every parser.
template <class Result>
Outcome describe_result(const Result& result) {
    Outcome outcome;
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    auto mix = [&hash](std::uint64_t value) { hash = (hash ^ value) * 0x100000001b3ULL; };
    if (!result) {
        outcome.error = result.error().format();
        for (const char c : outcome.error) {
            mix(static_cast<unsigned char>(c));
        }
    } else {
        outcome.ok = true;
        for (const auto& pair : result->flatten()) {
            const auto span = pair.as_span();
            mix(static_cast<std::uint64_t>(pair.as_rule()));
            mix(span.start());
            mix(span.end());
            ++outcome.pairs;
        }
    }
    outcome.fingerprint = hash;
    return outcome;
}

}  // namespace vorn_bench::languages

#endif
