#ifndef VORN_BENCH_META_GRAMMAR_INPUTS_HPP
#define VORN_BENCH_META_GRAMMAR_INPUTS_HPP

// Texts in the language of generated_grammar.hpp's grammar, for checking that its PEGTL
// translation accepts what vorn's parser accepts (meta/pegtl_grammar_check.cpp).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "generated_grammar.hpp"

namespace vorn_bench {

/// Writes texts that a rule of the generated grammar matches, most of the time. A tail of
/// letters is a greedy repetition, so it would run on into a following keyword (every rule's
/// text starts with one) or `end`: where the text that follows a rule starts with a letter, the
/// writer takes an alternative that does not end in letters if the rule has one. Other
/// greedy runs (a counted repetition or a list taking the next call of the same rule) are left
/// to chance, so a text is a candidate and the parsers decide. Whitespace and comments go where
/// the implicit skip takes them, never inside atomic rules.
class GrammarTextWriter {
  public:
    /// Texts of the rules of `make_grammar_rules(count)`, from a fixed seed.
    explicit GrammarTextWriter(std::size_t count) : rules_(make_grammar_rules(count)) {}

    /// A text for rule `rule`; past `depth` levels, the writer takes the fewest references.
    std::string text(std::size_t rule, std::size_t depth) {
        std::string out;
        write_rule(rule, false, depth, false, out);
        return out;
    }

    /// A draw in [0, n).
    std::size_t draw(std::size_t n) {
        seed_ += 0x9E3779B97F4A7C15ULL;
        std::uint64_t z = seed_;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return static_cast<std::size_t>((z ^ (z >> 31)) % n);
    }

  private:
    // One element of an alternative's sequence as written.
    struct Item {
        enum class Kind { keyword, reference, letter, comma, end } kind;
        GrammarReference reference;
    };

    static bool starts_with_letter(const Item& item) {
        switch (item.kind) {
            case Item::Kind::keyword:
            case Item::Kind::letter:
            case Item::Kind::end:
                return true;
            case Item::Kind::reference:
                return item.reference.rule != GrammarReference::digit;
            case Item::Kind::comma:
                return false;
        }
        return false;
    }

    void separator(bool atomic, std::string& out) {
        if (atomic) {
            return;
        }
        static const char* const separators[] = {"",  "",     "",   "",        " ",
                                                 " ", "\n  ", "\t", "/* c */", " /**/ "};
        out += separators[draw(sizeof separators / sizeof separators[0])];
    }

    // The elements of one alternative, with the counts of its repetitions drawn.
    std::vector<Item> plan(const GrammarAlternative& alternative, bool deep) {
        using Kind = Item::Kind;
        std::vector<Item> items = {{Kind::keyword, {}}, {Kind::reference, alternative.first}};
        switch (alternative.tail) {
            case GrammarTail::letters:
                items.insert(items.end(), deep ? 1 : 1 + draw(4), Item{Kind::letter, {}});
                break;
            case GrammarTail::list:
                for (std::size_t i = 0, n = deep ? 0 : draw(3); i < n; ++i) {
                    items.push_back({Kind::comma, {}});
                    items.push_back({Kind::reference, alternative.second});
                }
                break;
            case GrammarTail::not_x:
                if (!deep && draw(2) == 0) {
                    items.push_back({Kind::reference, alternative.second});
                }
                break;
            case GrammarTail::counted:
                items.insert(items.end(), deep ? 1 : 1 + draw(3),
                             Item{Kind::reference, alternative.second});
                break;
            case GrammarTail::end:
                items.push_back({Kind::end, {}});
                break;
        }
        return items;
    }

    // `followed_by_letter`: the text after this rule's starts with a letter.
    void write_rule(std::size_t rule, bool atomic, std::size_t depth, bool followed_by_letter,
                    std::string& out) {
        const GrammarRule& definition = rules_[rule];
        atomic = atomic || definition.atomic;
        const bool deep = depth == 0;
        const std::size_t below = deep ? 0 : depth - 1;
        // Deep down, an alternative without a counted repetition (one reference, not two);
        // before a letter, one that does not end in letters.
        std::vector<std::size_t> fitting;
        for (std::size_t a = 0; a < definition.alternatives.size(); ++a) {
            const GrammarTail tail = definition.alternatives[a].tail;
            if (!(deep && tail == GrammarTail::counted) &&
                !(followed_by_letter && tail == GrammarTail::letters)) {
                fitting.push_back(a);
            }
        }
        const std::size_t pick =
            fitting.empty() ? draw(definition.alternatives.size()) : fitting[draw(fitting.size())];
        const GrammarAlternative& alternative = definition.alternatives[pick];
        const std::vector<Item> items = plan(alternative, deep);
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (i > 0) {
                separator(atomic, out);
            }
            const bool next_letter =
                i + 1 < items.size() ? starts_with_letter(items[i + 1]) : followed_by_letter;
            switch (items[i].kind) {
                case Item::Kind::keyword:
                    out += "kw" + std::to_string(rule) + "_" + std::to_string(alternative.index);
                    break;
                case Item::Kind::reference:
                    if (items[i].reference.rule == GrammarReference::digit) {
                        out += static_cast<char>('0' + draw(10));
                    } else {
                        write_rule(items[i].reference.rule, atomic, below, next_letter, out);
                    }
                    break;
                case Item::Kind::letter:
                    out += "abqz_"[draw(5)];
                    break;
                case Item::Kind::comma:
                    out += ",";
                    break;
                case Item::Kind::end:
                    for (const char c : std::string("end")) {
                        out += draw(2) == 0 ? c : static_cast<char>(c - 'a' + 'A');
                    }
                    break;
            }
        }
    }

    std::vector<GrammarRule> rules_;
    std::uint64_t seed_ = 0x2545F4914F6CDD1DULL;
};

}  // namespace vorn_bench

#endif
