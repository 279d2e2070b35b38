// Writes the grammar of generated_grammar.hpp as a PEGTL translation unit, for comparing the
// compile time of vorn's generated parser with PEGTL's on the same grammar, and for checking
// that both accept the same texts (meta/pegtl_grammar_check.cpp).
//
// Usage: vorn_write_pegtl_grammar RULES FILE validate|tree [all|roots]
//
// The unit defines `vorn_bench::pegtl_grammar::parse_validate` (variant `validate`: PEGTL's
// `parse`, no actions) or `parse_tree` (variant `tree`: `parse_tree::parse` with a node for
// every rule that makes a pair in vorn), both declared in pegtl_grammar.hpp, which the unit does
// not include so that it compiles with nothing but PEGTL on the include path. With `all` (the
// default) either starts at any of the grammar's rules, as vorn's `parse(Rule, text)` does; with
// `roots` only at the rules no rule calls, which still compiles every rule but instantiates
// PEGTL's `parse` once per root, not once per rule (the cheaper unit, which the compile-time
// comparison uses).
//
// The translation, see Note [a vorn grammar in PEGTL].

#include <iostream>
#include <string>
#include <vector>

#include "generated_grammar.hpp"
#include "writer_args.hpp"

// Note [a vorn grammar in PEGTL]
// ~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~
// vorn's implicit whitespace is runtime state: a normal rule skips `WHITESPACE` and `COMMENT`
// between the elements of its sequences and repetitions, unless it runs inside an atomic rule,
// where it skips nothing and makes no pair. PEGTL's rules are types and carry no such state, so
// every rule gets two structs, one per context: `rN` for a call from a non-atomic rule and
// `rN_a` for a call from inside an atomic one (an atomic rule's two are the same body). The
// non-atomic body writes the skip out where vorn puts it, in the forms vorn runs (after its
// unrolling of `+` and counted repetitions):
//
//   a ~ b        seq<a, skip, b>
//   e*           opt<e, star<skip, e>>
//   e+           e, skip, e*             (elements of the enclosing sequence)
//   e{1, 3}      e, skip, opt<e>, skip, opt<e>
//   e?, !e       opt<e>, not_at<e>
//
// so that both accept the same texts and end at the same offset (`e+` keeps a skip after a
// single `e`, as vorn's does). `skip` is `star<sor<ws, comment>>`, the language of vorn's
// `WHITESPACE* ~ (COMMENT ~ WHITESPACE*)*`. The tree variant keeps a node for each `rN`, never
// for an `rN_a`: the pairs vorn's parser makes of the same text.

namespace {

using vorn_bench::GrammarAlternative;
using vorn_bench::GrammarReference;
using vorn_bench::GrammarRule;
using vorn_bench::GrammarTail;

std::string characters(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (!out.empty()) {
            out += ", ";
        }
        out += '\'';
        out += c;
        out += '\'';
    }
    return out;
}

std::string reference(GrammarReference target, bool atomic) {
    if (target.rule == GrammarReference::digit) {
        return "pegtl::digit";
    }
    return "r" + std::to_string(target.rule) + (atomic ? "_a" : "");
}

// The elements of one alternative's sequence, in the form of its context.
std::vector<std::string> elements(std::size_t rule, const GrammarAlternative& alternative,
                                  bool atomic) {
    const std::string second = reference(alternative.second, atomic);
    std::vector<std::string> out = {
        "pegtl::string<" +
            characters("kw" + std::to_string(rule) + "_" + std::to_string(alternative.index)) + ">",
        reference(alternative.first, atomic)};
    switch (alternative.tail) {
        case GrammarTail::letters:
            if (atomic) {
                out.emplace_back("pegtl::plus<letter>");
            } else {
                out.emplace_back("letter");
                out.emplace_back("pegtl::opt<letter, pegtl::star<skip, letter>>");
            }
            break;
        case GrammarTail::list:
            if (atomic) {
                out.push_back("pegtl::star<pegtl::one<','>, " + second + ">");
            } else {
                const std::string item = "pegtl::seq<pegtl::one<','>, skip, " + second + ">";
                out.push_back("pegtl::opt<" + item + ", pegtl::star<skip, " + item + ">>");
            }
            break;
        case GrammarTail::not_x:
            out.emplace_back("pegtl::not_at<pegtl::one<'x'>>");
            out.push_back("pegtl::opt<" + second + ">");
            break;
        case GrammarTail::counted:
            out.push_back(second);
            out.push_back("pegtl::opt<" + second + ">");
            out.push_back("pegtl::opt<" + second + ">");
            break;
        case GrammarTail::end:
            out.emplace_back("pegtl::istring<'e', 'n', 'd'>");
            break;
    }
    return out;
}

std::string body(std::size_t rule, const GrammarRule& definition, bool atomic) {
    std::vector<std::string> alternatives;
    for (const GrammarAlternative& alternative : definition.alternatives) {
        std::string sequence = "pegtl::seq<";
        bool first = true;
        for (const std::string& element : elements(rule, alternative, atomic)) {
            if (!first) {
                sequence += atomic ? ", " : ", skip, ";
            }
            sequence += element;
            first = false;
        }
        alternatives.push_back(sequence + ">");
    }
    if (alternatives.size() == 1) {
        return alternatives.front();
    }
    std::string choice = "pegtl::sor<";
    for (std::size_t i = 0; i < alternatives.size(); ++i) {
        choice += (i > 0 ? ",\n    " : "\n    ") + alternatives[i];
    }
    return choice + ">";
}

// The rules that no rule calls: with these as the only entry points, every rule is still
// compiled (each is reachable from one of them), with one instantiation of PEGTL's `parse` per
// root instead of per rule.
std::vector<bool> roots(const std::vector<GrammarRule>& rules) {
    std::vector<bool> root(rules.size(), true);
    auto called = [&root](GrammarReference reference) {
        if (reference.rule != GrammarReference::digit) {
            root[reference.rule] = false;
        }
    };
    for (const GrammarRule& rule : rules) {
        for (const GrammarAlternative& alternative : rule.alternatives) {
            called(alternative.first);
            if (vorn_bench::has_second(alternative.tail)) {
                called(alternative.second);
            }
        }
    }
    return root;
}

// `all_entries`: every rule is an entry point (as in vorn's `parse(Rule, text)`); otherwise
// only the roots are.
std::string make_unit(std::size_t count, bool tree, bool all_entries) {
    const std::vector<GrammarRule> rules = vorn_bench::make_grammar_rules(count);
    const std::vector<bool> root = roots(rules);
    std::string text = "// The grammar of `vorn_write_grammar " + std::to_string(count) +
                       "`, written for PEGTL by vorn_write_pegtl_grammar (" +
                       (tree ? "tree" : "validate") +
                       ").\n\n"
                       "#include <cstddef>\n#include <string_view>\n#include "
                       "<type_traits>\n\n#include <tao/pegtl.hpp>\n";
    if (tree) {
        text += "#include <tao/pegtl/contrib/parse_tree.hpp>\n";
    }
    text +=
        "\nnamespace vorn_bench::pegtl_grammar {\n\n"
        "namespace {\n\n"
        "namespace pegtl = tao::pegtl;\n\n"
        "struct ws : pegtl::one<' ', '\\t', '\\n', '\\r'> {};\n"
        "struct comment : pegtl::seq<pegtl::string<'/', '*'>, "
        "pegtl::until<pegtl::string<'*', '/'>>> {};\n"
        "struct skip : pegtl::star<pegtl::sor<ws, comment>> {};\n"
        "struct letter : pegtl::sor<pegtl::range<'a', 'z'>, pegtl::one<'_'>> {};\n\n";
    for (std::size_t rule = 0; rule < count; ++rule) {
        text += "struct r" + std::to_string(rule) + ";\nstruct r" + std::to_string(rule) + "_a;\n";
    }
    text += "\n";
    for (std::size_t rule = 0; rule < count; ++rule) {
        const std::string name = "r" + std::to_string(rule);
        text += "struct " + name + " : " + body(rule, rules[rule], rules[rule].atomic) + " {};\n";
        text += "struct " + name + "_a : " + body(rule, rules[rule], true) + " {};\n";
    }
    if (tree) {
        text += "\ntemplate <class Rule>\nstruct selector : std::false_type {};\n";
        for (std::size_t rule = 0; rule < count; ++rule) {
            text += "template <>\nstruct selector<r" + std::to_string(rule) +
                    "> : std::true_type {};\n";
        }
        text +=
            "\nstd::size_t count_nodes(const pegtl::parse_tree::node& node) {\n"
            "    std::size_t nodes = 0;\n"
            "    for (const auto& child : node.children) {\n"
            "        nodes += 1 + count_nodes(*child);\n"
            "    }\n"
            "    return nodes;\n"
            "}\n";
    }
    // One parse from `Rule` in `run`, and the entry point that picks `Rule` by its number.
    const std::string entry = tree ? "parse_tree" : "parse_validate";
    const std::string outputs = tree ? "std::size_t& end, std::size_t& nodes" : "std::size_t& end";
    const std::string signature =
        "bool " + entry + "(std::size_t rule, std::string_view text, " + outputs + ")";
    text += "\ntemplate <class Rule>\nbool run(std::string_view text, " + outputs +
            ") {\n"
            "    pegtl::memory_input<pegtl::tracking_mode::lazy> in(text.data(), text.size(), "
            "\"\");\n";
    text += tree ? "    const auto root = pegtl::parse_tree::parse<Rule, selector>(in);\n"
                   "    if (!root) {\n"
                 : "    if (!pegtl::parse<Rule>(in)) {\n";
    text +=
        "        return false;\n"
        "    }\n"
        "    end = static_cast<std::size_t>(in.current() - text.data());\n";
    text += tree ? "    nodes = count_nodes(*root);\n" : "";
    text += "    return true;\n}\n\n}  // namespace\n\n" + signature + ";\n\n" + signature +
            " {\n    switch (rule) {\n";
    for (std::size_t rule = 0; rule < count; ++rule) {
        if (!all_entries && !root[rule]) {
            continue;
        }
        text += "        case " + std::to_string(rule) + ": return run<r" + std::to_string(rule) +
                ">(text, " + (tree ? "end, nodes" : "end") + ");\n";
    }
    text +=
        "        default: return false;\n"
        "    }\n"
        "}\n\n"
        "}  // namespace vorn_bench::pegtl_grammar\n";
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string variant = argc >= 4 ? argv[3] : "";
    const std::string entries = argc == 5 ? argv[4] : "all";
    if (argc < 4 || argc > 5 || (variant != "validate" && variant != "tree") ||
        (entries != "all" && entries != "roots")) {
        std::cerr << "usage: vorn_write_pegtl_grammar RULES FILE validate|tree [all|roots]\n";
        return 2;
    }
    const std::size_t rules = vorn_bench::rule_count("vorn_write_pegtl_grammar", argv[1]);
    if (rules == 0) {
        return 2;
    }
    return vorn_bench::write_file("vorn_write_pegtl_grammar", argv[2],
                                  make_unit(rules, variant == "tree", entries == "all"))
               ? 0
               : 1;
}
