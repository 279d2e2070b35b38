// Checks that the PEGTL translation of the generated grammar (vorn_write_pegtl_grammar) and
// vorn's parser of the same grammar agree: on texts from GrammarTextWriter, on their prefixes
// and on copies with one byte changed, started at random rules, both variants of the PEGTL unit
// must accept exactly what vorn's parser accepts, end at the offset where vorn's pair ends, and
// the tree variant must build one node per vorn pair. Prints the counts; exits with 1 on any
// disagreement, or when too few texts parse for the check to mean much.
//
// Usage: vorn_pegtl_grammar_check [TEXTS]   (default 3000)

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>
#include <unordered_map>

#include "BigCheckParser.hpp"
#include "grammar_inputs.hpp"
#include "pegtl_grammar.hpp"

namespace {

struct Outcome {
    bool ok = false;
    std::size_t end = 0;
    std::size_t pairs = 0;

    bool operator==(const Outcome& other) const {
        return ok == other.ok && (!ok || (end == other.end && pairs == other.pairs));
    }
};

const std::unordered_map<std::string, big_check::Rule>& rules_by_name() {
    static const std::unordered_map<std::string, big_check::Rule> rules = [] {
        std::unordered_map<std::string, big_check::Rule> map;
        for (const big_check::Rule rule : big_check::all_rules()) {
            map.emplace(std::string(big_check::rule_name(rule)), rule);
        }
        return map;
    }();
    return rules;
}

Outcome vorn_outcome(std::size_t rule, std::string_view text) {
    const auto result =
        big_check::BigCheckParser::parse(rules_by_name().at("r" + std::to_string(rule)), text);
    Outcome outcome;
    if (result) {
        outcome.ok = true;
        for (const auto& pair : *result) {
            outcome.end = pair.as_span().end();
        }
        for (const auto& pair : result->flatten()) {
            static_cast<void>(pair);
            ++outcome.pairs;
        }
    }
    return outcome;
}

std::string shown(std::string_view text) {
    std::string out(text.substr(0, 200));
    for (char& c : out) {
        if (c == '\n' || c == '\t') {
            c = ' ';
        }
    }
    return out;
}

}  // namespace

namespace {

int run(int argc, char** argv) {
    const std::size_t texts = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 3000;
    const std::size_t count = rules_by_name().size() - 2;  // less WHITESPACE and COMMENT
    vorn_bench::GrammarTextWriter writer(count);
    std::size_t accepted = 0;
    std::size_t rejected = 0;
    std::size_t disagreements = 0;
    for (std::size_t i = 0; i < texts; ++i) {
        const std::size_t rule = writer.draw(count);
        const std::string whole = writer.text(rule, 2 + writer.draw(5));
        std::string changed = whole;
        changed[writer.draw(changed.size())] = " ,x_a0k/*E"[writer.draw(10)];
        const std::string cut = whole.substr(0, writer.draw(whole.size()));
        for (const std::string& text : {whole, changed, cut}) {
            const Outcome vorn = vorn_outcome(rule, text);
            Outcome validate;
            validate.ok = vorn_bench::pegtl_grammar::parse_validate(rule, text, validate.end);
            validate.pairs = vorn.pairs;  // the validating unit builds nothing to count
            Outcome tree;
            tree.ok = vorn_bench::pegtl_grammar::parse_tree(rule, text, tree.end, tree.pairs);
            if (!(vorn == validate) || !(vorn == tree)) {
                if (++disagreements <= 10) {
                    std::printf(
                        "r%zu on \"%s\": vorn %d end %zu pairs %zu, PEGTL validate %d end %zu, "
                        "tree %d end %zu nodes %zu\n",
                        rule, shown(text).c_str(), vorn.ok, vorn.end, vorn.pairs, validate.ok,
                        validate.end, tree.ok, tree.end, tree.pairs);
                }
            }
            ++(vorn.ok ? accepted : rejected);
        }
    }
    std::printf("%zu rules, %zu texts: %zu accepted, %zu rejected, %zu disagreements\n", count,
                3 * texts, accepted, rejected, disagreements);
    // Each whole text is meant to parse; if most do not, the writer has drifted from the grammar.
    return disagreements == 0 && 3 * accepted >= texts ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "vorn_pegtl_grammar_check: %s\n", error.what());
        return 1;
    }
}
