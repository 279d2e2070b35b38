// A fixed family of random grammars, each with a parser generated at build time (write_family.cpp
// writes them, vorn_add_parser generates them) and an interpreter of the same text, which must
// agree on every input: the same pairs (alternate forms) or the same error (rendering, and with
// error detail on the same record of what was tried). Any difference is a finding, printed with
// the grammar, the rule, the input and both outcomes.
//
// The first byte picks the family member (its low three bits), whether the input is the raw
// bytes rather than sentences of the grammar (bits 3 and 4 both set) and whether error detail
// is on (bit 7). The second byte picks the rules: below 128, every rule in turn, else one. The
// rest is the input, or what the sentence writer writes the inputs from (sentence.hpp), one
// per rule.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Family0.hpp"
#include "Family1.hpp"
#include "Family2.hpp"
#include "Family3.hpp"
#include "Family4.hpp"
#include "Family5.hpp"
#include "Family6.hpp"
#include "Family7.hpp"
#include "byte_source.hpp"
#include "fuzz_settings.hpp"
#include "meta/front_end.hpp"
#include "outcome.hpp"
#include "pair_checks.hpp"
#include "sentence.hpp"
#include "vm/interpreter.hpp"

namespace {

// What the fuzz input asks of one family member.
struct Request {
    bool raw;         // parse the bytes as they are, not sentences written from them
    bool every_rule;  // every rule in turn, else the one of `rule_byte`
    std::uint8_t rule_byte;
};

class Member {
  public:
    Member() = default;
    Member(const Member&) = delete;
    Member& operator=(const Member&) = delete;
    virtual ~Member() = default;

    virtual void run(const Request& request, vorn_fuzz::InputBytes& bytes) const = 0;
};

// One family member: its generated parser, the checked rules of its grammar text (which the
// sentences are written from) and the interpreter of those rules.
template <class Parser, std::size_t N>
class Generated final : public Member {
  public:
    using Rule = typename Parser::rule_type;

    Generated(std::string_view text, const std::array<Rule, N>& all_rules)
        : text_(text),
          grammar_(vorn_meta::check_grammar(text)),
          interpreter_(grammar_.rules, grammar_.used_builtins),
          rules_(all_rules.begin(), all_rules.end()) {
        // Both list the grammar's rules in definition order. The interpreter also lists the
        // built-in EOI (first) when it is called, `all_rules()` never does; no grammar rule can
        // take the reserved name.
        std::string generated;
        for (const Rule rule : rules_) {
            generated += std::string(rule_name(rule)) + ' ';
        }
        std::string interpreted;
        for (const vorn_vm::Rule rule : interpreter_.rules()) {
            if (rule_name(rule) != "EOI") {
                interpreted += std::string(rule_name(rule)) + ' ';
            }
        }
        if (generated != interpreted) {
            std::fprintf(stderr, "grammar:\n%s\ngenerated rules: %s\ninterpreted rules: %s\n",
                         std::string(text).c_str(), generated.c_str(), interpreted.c_str());
            vorn_fuzz::finding("the interpreter and the generated parser list different rules");
        }
    }

    void run(const Request& request, vorn_fuzz::InputBytes& bytes) const override {
        const std::string raw(bytes.rest());
        if (request.every_rule) {
            for (const Rule rule : rules_) {
                compare(rule, request.raw ? raw : sentence(rule, bytes));
            }
        } else {
            const Rule rule = rules_[request.rule_byte % rules_.size()];
            compare(rule, request.raw ? raw : sentence(rule, bytes));
        }
    }

  private:
    std::string sentence(Rule rule, vorn_fuzz::ByteSource& bytes) const {
        return vorn_fuzz::mutate_sentence(
            vorn_fuzz::write_sentence(grammar_.rules, rule_name(rule), bytes), bytes);
    }

    void compare(Rule rule, std::string_view input) const {
        const vorn_fuzz::FindingContext context("grammar:\n" + std::string(text_) + "rule " +
                                                std::string(rule_name(rule)) + "\ninput " +
                                                vorn_fuzz::quoted(input));
        const auto generated = Parser::parse(rule, input);
        const auto interpreted =
            interpreter_.parse(*interpreter_.find_rule(rule_name(rule)), input);
        if (generated) {
            vorn_fuzz::check_pairs(*generated, input);
        } else {
            vorn_fuzz::check_error(generated.error(), input);
        }
        // See Note [outcomes at the depth limit].
        if (vorn_fuzz::reached_depth_limit(generated) ||
            vorn_fuzz::reached_depth_limit(interpreted)) {
            return;
        }
        const std::string expected = vorn_fuzz::describe(generated);
        const std::string actual = vorn_fuzz::describe(interpreted);
        if (expected != actual) {
            std::fprintf(stderr, "generated:\n%s\ninterpreted:\n%s\n", expected.c_str(),
                         actual.c_str());
            vorn_fuzz::finding("the interpreter and the generated parser disagree");
        }
    }

    std::string_view text_;
    vorn_meta::CheckedGrammar grammar_;
    vorn_vm::Interpreter interpreter_;
    std::vector<Rule> rules_;
};

template <class Parser, std::size_t N>
std::unique_ptr<Member> member(std::string_view text,
                               const std::array<typename Parser::rule_type, N>& rules) {
    return std::make_unique<Generated<Parser, N>>(text, rules);
}

const std::array<std::unique_ptr<Member>, 8>& family() {
    static const std::array<std::unique_ptr<Member>, 8> members = {
        member<family0::Family0>(family0::VORN_GRAMMAR_Family0[0], family0::all_rules()),
        member<family1::Family1>(family1::VORN_GRAMMAR_Family1[0], family1::all_rules()),
        member<family2::Family2>(family2::VORN_GRAMMAR_Family2[0], family2::all_rules()),
        member<family3::Family3>(family3::VORN_GRAMMAR_Family3[0], family3::all_rules()),
        member<family4::Family4>(family4::VORN_GRAMMAR_Family4[0], family4::all_rules()),
        member<family5::Family5>(family5::VORN_GRAMMAR_Family5[0], family5::all_rules()),
        member<family6::Family6>(family6::VORN_GRAMMAR_Family6[0], family6::all_rules()),
        member<family7::Family7>(family7::VORN_GRAMMAR_Family7[0], family7::all_rules()),
    };
    return members;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Built on the first input, however short, so that members listing their rules apart
    // show at once.
    const auto& members = family();
    if (size < 2) {
        return 0;
    }
    const Request request{(data[0] & 0x18U) == 0x18U, data[1] < 0x80U, data[1]};
    const vorn_fuzz::Settings settings(vorn_fuzz::fuzz_call_limit, (data[0] & 0x80U) != 0);
    vorn_fuzz::InputBytes bytes(
        std::string_view(reinterpret_cast<const char*>(data) + 2, size - 2));
    members[data[0] % members.size()]->run(request, bytes);
    return 0;
}
