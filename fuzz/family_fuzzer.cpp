// A fixed family of random grammars, each with parsers generated at build time in the plain and
// in the fast forms (write_family.cpp writes the grammars, vorn_add_parser generates them) and
// an interpreter of the same text, which must agree on every input: the same pairs (alternate
// forms) or the same error (rendering, and with error detail on the same record of what was
// tried); the fast forms also with no call limit, where the plain forms end within it (see
// Note [fast against plain]). Any difference is a finding, printed with the grammar, the rule,
// the input and both outcomes.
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
#include "Family0Plain.hpp"
#include "Family1.hpp"
#include "Family1Plain.hpp"
#include "Family2.hpp"
#include "Family2Plain.hpp"
#include "Family3.hpp"
#include "Family3Plain.hpp"
#include "Family4.hpp"
#include "Family4Plain.hpp"
#include "Family5.hpp"
#include "Family5Plain.hpp"
#include "Family6.hpp"
#include "Family6Plain.hpp"
#include "Family7.hpp"
#include "Family7Plain.hpp"
#include "byte_source.hpp"
#include "fast_forms.hpp"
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

// One family member: its generated parsers (`Fast` in the fast forms, `Plain` in the plain
// ones), the checked rules of its grammar text (which the sentences are written from) and the
// interpreter of those rules.
template <class Fast, class Plain, std::size_t N>
class Generated final : public Member {
  public:
    using Rule = typename Plain::rule_type;
    using FastRule = typename Fast::rule_type;

    Generated(std::string_view text, const std::array<FastRule, N>& fast_rules,
              const std::array<Rule, N>& all_rules)
        : text_(text),
          grammar_(vorn_meta::check_grammar(text)),
          interpreter_(grammar_.rules, grammar_.used_builtins),
          fast_rules_(fast_rules.begin(), fast_rules.end()),
          rules_(all_rules.begin(), all_rules.end()) {
        // Both list the grammar's rules in definition order. The interpreter also lists the
        // built-in EOI (first) when it is called, `all_rules()` never does; no grammar rule can
        // take the reserved name.
        std::string generated;
        std::string fast;
        for (std::size_t i = 0; i < N; ++i) {
            generated += std::string(rule_name(rules_[i])) + ' ';
            fast += std::string(rule_name(fast_rules_[i])) + ' ';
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
        if (fast != generated) {
            std::fprintf(stderr, "grammar:\n%s\nplain forms' rules: %s\nfast forms' rules: %s\n",
                         std::string(text).c_str(), generated.c_str(), fast.c_str());
            vorn_fuzz::finding("the fast and the plain forms list different rules");
        }
    }

    void run(const Request& request, vorn_fuzz::InputBytes& bytes) const override {
        const std::string raw(bytes.rest());
        if (request.every_rule) {
            for (std::size_t i = 0; i < N; ++i) {
                compare(i, request.raw ? raw : sentence(rules_[i], bytes));
            }
        } else {
            const std::size_t i = request.rule_byte % N;
            compare(i, request.raw ? raw : sentence(rules_[i], bytes));
        }
    }

  private:
    std::string sentence(Rule rule, vorn_fuzz::ByteSource& bytes) const {
        return vorn_fuzz::mutate_sentence(
            vorn_fuzz::write_sentence(grammar_.rules, rule_name(rule), bytes), bytes);
    }

    void compare(std::size_t index, std::string_view input) const {
        const Rule rule = rules_[index];
        const vorn_fuzz::FindingContext context("grammar:\n" + std::string(text_) + "rule " +
                                                std::string(rule_name(rule)) + "\ninput " +
                                                vorn_fuzz::quoted(input));
        const auto generated = Plain::parse(rule, input);
        const auto interpreted =
            interpreter_.parse(*interpreter_.find_rule(rule_name(rule)), input);
        if (generated) {
            vorn_fuzz::check_pairs(*generated, input);
        } else {
            vorn_fuzz::check_error(generated.error(), input);
        }
        vorn_fuzz::check_fast_forms<Fast>(fast_rules_[index], input, generated);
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
    vorn_meta::FrontEndResult grammar_;
    vorn_vm::Interpreter interpreter_;
    std::vector<FastRule> fast_rules_;
    std::vector<Rule> rules_;
};

template <class Fast, class Plain, std::size_t N>
std::unique_ptr<Member> member(std::string_view text,
                               const std::array<typename Fast::rule_type, N>& fast_rules,
                               const std::array<typename Plain::rule_type, N>& plain_rules) {
    return std::make_unique<Generated<Fast, Plain, N>>(text, fast_rules, plain_rules);
}

const std::array<std::unique_ptr<Member>, 8>& family() {
    static const std::array<std::unique_ptr<Member>, 8> members = {
        member<family0::Family0, family0_plain::Family0Plain>(
            family0::VORN_GRAMMAR_Family0[0], family0::all_rules(), family0_plain::all_rules()),
        member<family1::Family1, family1_plain::Family1Plain>(
            family1::VORN_GRAMMAR_Family1[0], family1::all_rules(), family1_plain::all_rules()),
        member<family2::Family2, family2_plain::Family2Plain>(
            family2::VORN_GRAMMAR_Family2[0], family2::all_rules(), family2_plain::all_rules()),
        member<family3::Family3, family3_plain::Family3Plain>(
            family3::VORN_GRAMMAR_Family3[0], family3::all_rules(), family3_plain::all_rules()),
        member<family4::Family4, family4_plain::Family4Plain>(
            family4::VORN_GRAMMAR_Family4[0], family4::all_rules(), family4_plain::all_rules()),
        member<family5::Family5, family5_plain::Family5Plain>(
            family5::VORN_GRAMMAR_Family5[0], family5::all_rules(), family5_plain::all_rules()),
        member<family6::Family6, family6_plain::Family6Plain>(
            family6::VORN_GRAMMAR_Family6[0], family6::all_rules(), family6_plain::all_rules()),
        member<family7::Family7, family7_plain::Family7Plain>(
            family7::VORN_GRAMMAR_Family7[0], family7::all_rules(), family7_plain::all_rules()),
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
