#include "lower/lead_analysis.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <variant>

#include "base/depth_guard.hpp"
#include "lower/lower_builtins.hpp"
#include "lower/rule_shape.hpp"
#include "lower/skip_shape.hpp"
#include "vorn/unicode.hpp"

namespace vorn_lower {

namespace {

using vorn_meta::optimizer::OptimizedExpr;
using vorn_meta::optimizer::OptimizedRule;

// ---- terminals ----------------------------------------------------------------------------

// The first byte of the UTF-8 form of `code` (at most U+10FFFF).
int lead_byte(char32_t code) {
    if (code < 0x80) {
        return static_cast<int>(code);
    }
    if (code < 0x800) {
        return static_cast<int>(0xC0 | (code >> 6));
    }
    if (code < 0x10000) {
        return static_cast<int>(0xE0 | (code >> 12));
    }
    return static_cast<int>(0xF0 | (code >> 18));
}

// The first bytes of the characters from `first` to `last`: exact for ASCII; above it the lead
// bytes of every code point in range (surrogates and other code points that never decode are
// left in: they only widen the set).
SymbolSet range_start(char32_t first, char32_t last) {
    SymbolSet set;
    if (first > last) {
        return set;
    }
    if (first < 0x80) {
        set.insert_range(static_cast<int>(first), last < 0x7F ? static_cast<int>(last) : 0x7F);
    }
    const char32_t low = first < 0x80 ? char32_t{0x80} : first;
    const char32_t high = last > 0x10FFFF ? char32_t{0x10FFFF} : last;
    if (low <= high) {
        set.insert_range(lead_byte(low), lead_byte(high));
    }
    return set;
}

// A lead whose `may_start` is its two parts together.
Lead with_parts(SymbolSet empty_start, SymbolSet consume_start) {
    Lead lead;
    lead.empty_start = empty_start;
    lead.consume_start = consume_start;
    lead.may_start = empty_start | consume_start;
    return lead;
}

// The ASCII bytes.
constexpr SymbolSet ascii_bytes = [] {
    SymbolSet set;
    set.insert_range(0, 0x7F);
    return set;
}();

// The lead of a terminal that consumes at least one byte wherever it succeeds, succeeds at
// `succeeds` whatever follows, and fails at every other symbol than `may_start` recording
// nothing.
Lead terminal(SymbolSet may_start, SymbolSet succeeds) {
    Lead lead = with_parts(SymbolSet(), may_start);
    lead.fails_known = may_start.complement();
    lead.succeeds_known = succeeds;
    return lead;
}

// A terminal of one character from a set of ranges: certain at its ASCII bytes.
Lead one_char(SymbolSet may_start) {
    return terminal(may_start, may_start & ascii_bytes);
}

// The lead of an expression that may succeed without consuming anywhere, and of whose failure
// nothing is known: one that never consumes, or one that may consume anything too.
Lead anywhere(bool never_consumes) {
    return with_parts(SymbolSet::all_symbols(),
                      never_consumes ? SymbolSet() : SymbolSet::all_bytes());
}

// The lead of an empty literal, which matches anywhere.
Lead empty_literal() {
    Lead lead = anywhere(true);
    lead.passes_known = SymbolSet::all_symbols();
    lead.succeeds_known = SymbolSet::all_symbols();
    return lead;
}

Lead literal_lead(const std::string& text) {
    if (text.empty()) {
        return empty_literal();
    }
    const SymbolSet first = SymbolSet::of(static_cast<unsigned char>(text[0]));
    return terminal(first, text.size() == 1 ? first : SymbolSet());
}

Lead insensitive_lead(const std::string& text) {
    if (text.empty()) {
        return empty_literal();
    }
    const auto first = static_cast<unsigned char>(text[0]);
    SymbolSet set = SymbolSet::of(first);
    if (first >= 'a' && first <= 'z') {
        set.insert(first - 'a' + 'A');
    } else if (first >= 'A' && first <= 'Z') {
        set.insert(first - 'A' + 'a');
    }
    return terminal(set, text.size() == 1 ? set : SymbolSet());
}

// ---- built-ins ----------------------------------------------------------------------------

// A Unicode property matches one well-formed character: an ASCII byte the property holds for,
// or a multi-byte character, whose lead byte is one of 0xC2 to 0xF4.
Lead property_lead(bool (*holds)(char32_t) noexcept) {
    SymbolSet set;
    for (char32_t code = 0; code < 0x80; ++code) {
        if (holds(code)) {
            set.insert(static_cast<int>(code));
        }
    }
    const SymbolSet ascii = set;
    set.insert_range(0xC2, 0xF4);
    return terminal(set, ascii);
}

// The lead of node `index` of the built-ins' program, read off the operations built-ins are
// lowered to (Note [the built-in table]); unknown for any other.
Lead builtin_lead(const Program& program, std::uint32_t index) {
    const Node& node = program.nodes[index];
    const Op op = node.op();
    if (op == Op::Any) {
        return terminal(SymbolSet::all_bytes(), SymbolSet::all_bytes());
    }
    if (op == Op::EndOfInput) {
        Lead lead = with_parts(SymbolSet::of(end_symbol), SymbolSet());
        lead.fails_known = SymbolSet::all_bytes();
        lead.passes_known = SymbolSet::of(end_symbol);
        lead.succeeds_known = SymbolSet::of(end_symbol);
        return lead;
    }
    if (op == Op::Rule) {
        // A pair of its own around a terminal: its failure is recorded as the rule outside
        // atomic state.
        Lead lead = builtin_lead(program, node.child());
        lead.if_non_atomic = {program.text_of(node)};
        return lead;
    }
    if (op == Op::StartOfInput || op == Op::Drop) {
        return anywhere(true);
    }
    if (op == Op::Peek || op == Op::PeekAll || op == Op::Pop || op == Op::PopAll) {
        // The stack may hold empty texts.
        return anywhere(false);
    }
    if (op == Op::Range) {
        return one_char(range_start(node.range_first(), node.range_last()));
    }
    if (op == Op::String) {
        return literal_lead(program.text_of(node));
    }
    if (op == Op::CharBy) {
        return property_lead(vorn::detail::unicode_tables::predicates[node.property()]);
    }
    if (op == Op::Choice) {
        // A choice of terminals, each consuming wherever it succeeds and failing recording
        // nothing: a terminal of them all.
        SymbolSet may_start;
        SymbolSet succeeds;
        for (std::uint32_t i = 0; i < node.chain_size(); ++i) {
            const Lead alternative = builtin_lead(program, program.children_of(node)[i]);
            if (alternative.may_be_empty() || !alternative.if_non_atomic.empty()) {
                return Lead::unknown();
            }
            may_start |= alternative.may_start;
            succeeds |= alternative.succeeds_known;
        }
        return terminal(may_start, succeeds);
    }
    return Lead::unknown();
}

// ---- rules ----------------------------------------------------------------------------------

using Names = std::vector<std::string>;

void append(Names& to, const Names& from) {
    to.insert(to.end(), from.begin(), from.end());
}

// The atomicity a rule of `shape` runs its body in, atomic or not, called in atomic state when
// `caller_atomic`; and in `rule_atomic` the atomicity its own pair stands in, if it has one.
// The wrappers set the atomicity from the outside in. See Note [rule wrappers].
bool body_atomic(const RuleShape& shape, bool caller_atomic, std::optional<bool>& rule_atomic) {
    bool atomic = caller_atomic;
    for (const Wrapper& wrapper : shape.wrappers) {
        if (wrapper.kind == Wrapper::Kind::Atomic) {
            atomic = wrapper.atomicity == vorn::Atomicity::Atomic;
        } else {
            rule_atomic = atomic;
        }
    }
    return atomic;
}

// The lead of a call of a rule of `shape` named `name` whose body has lead `body`. A failed
// rule applies `ParserState::track` to what its body recorded, in the atomicity its pair
// stands in; a rule that succeeds records nothing itself.
Lead call_lead(const RuleShape& shape, const std::string& name, const Lead& body) {
    Lead lead = with_parts(body.empty_start, body.consume_start);
    lead.fails_known = body.fails_known;
    lead.passes_known = body.passes_known;
    lead.succeeds_known = body.succeeds_known;
    for (const bool caller_atomic : {false, true}) {
        std::optional<bool> rule_atomic;
        const bool atomic = body_atomic(shape, caller_atomic, rule_atomic);
        Names records = atomic ? body.if_atomic : body.if_non_atomic;
        if (rule_atomic && !*rule_atomic && records.size() != 1) {
            records = {name};
        }
        if (lead.fails_known.none()) {
            records.clear();
        }
        Names passing = atomic ? body.passes_if_atomic : body.passes_if_non_atomic;
        (caller_atomic ? lead.if_atomic : lead.if_non_atomic) = std::move(records);
        (caller_atomic ? lead.passes_if_atomic : lead.passes_if_non_atomic) = std::move(passing);
    }
    return lead;
}

// ---- expressions ----------------------------------------------------------------------------

using SkipLead = LeadAnalysis::SkipLead;

// Symbols at which something is known to happen, with the records it makes in either
// atomicity, gathered from several places: where the places would record different lists,
// only the symbols of the first list are kept, so that the list stays one for the whole set.
struct KnownOutcome {
    SymbolSet at;
    Names if_non_atomic;
    Names if_atomic;

    // Adds the symbols `symbols`, where the records are `prefix`'s followed by `rest`'s. The
    // lists are joined only for symbols that count: there are at most as many such adds as
    // symbols, however long the sequence or choice.
    void add(const SymbolSet& symbols, const KnownOutcome& prefix, const Names& rest_non_atomic,
             const Names& rest_atomic) {
        if (symbols.none()) {
            return;
        }
        Names non_atomic = prefix.if_non_atomic;
        append(non_atomic, rest_non_atomic);
        Names atomic = prefix.if_atomic;
        append(atomic, rest_atomic);
        if (at.none()) {
            at = symbols;
            if_non_atomic = std::move(non_atomic);
            if_atomic = std::move(atomic);
        } else if (non_atomic == if_non_atomic && atomic == if_atomic) {
            at |= symbols;
        }
    }

    // Keeps the symbols of `symbols` and appends the records; nothing once no symbol is left.
    void narrow(const SymbolSet& symbols, const Names& more_non_atomic, const Names& more_atomic) {
        at &= symbols;
        if (at.none()) {
            if_non_atomic.clear();
            if_atomic.clear();
            return;
        }
        append(if_non_atomic, more_non_atomic);
        append(if_atomic, more_atomic);
    }
};

// The leads of expressions in one context, calls resolved by `resolve.lead(name) -> const
// Lead&` and `resolve.records_nothing(name) -> bool`.
// See Note [next-symbol leads].
template <class Resolve>
class ExprLeads {
  public:
    ExprLeads(Context context, const SkipLead& skip, Resolve& resolve)
        : context_(context), skip_(skip), resolve_(resolve) {}

    Lead of(const OptimizedExpr& expr) const {
        const vorn_base::DepthGuard guard;
        return std::visit([this](const auto& node) { return this->form(node); }, expr.value());
    }

  private:
    Lead form(const OptimizedExpr::Literal& node) const { return literal_lead(node.value); }

    Lead form(const OptimizedExpr::InsensitiveLiteral& node) const {
        return insensitive_lead(node.value);
    }

    Lead form(const OptimizedExpr::CharRange& node) const {
        return one_char(range_start(vorn_meta::nodes::range_bound(node.start),
                                    vorn_meta::nodes::range_bound(node.end)));
    }

    Lead form(const OptimizedExpr::Identifier& node) const { return resolve_.lead(node.name); }

    Lead form(const OptimizedExpr::PeekSlice& /*node*/) const { return anywhere(false); }

    Lead form(const OptimizedExpr::PositivePredicate& node) const {
        // Failures inside a positive predicate are recorded as outside one.
        Lead inner = of(*node.expr);
        Lead lead = with_parts(inner.may_start, SymbolSet());
        lead.fails_known = inner.fails_known;
        lead.if_non_atomic = std::move(inner.if_non_atomic);
        lead.if_atomic = std::move(inner.if_atomic);
        lead.passes_known = inner.passes_known;
        lead.passes_if_non_atomic = std::move(inner.passes_if_non_atomic);
        lead.passes_if_atomic = std::move(inner.passes_if_atomic);
        lead.succeeds_known = inner.succeeds_known;
        return lead;
    }

    Lead form(const OptimizedExpr::NegativePredicate& node) const {
        // `!e` fails where `e` certainly succeeds and succeeds where it certainly fails. Inside
        // a negation, failures are not recorded but successes of rules are (as negative
        // attempts): what the negation leaves is known only when `e` calls no rule that
        // records.
        const Lead inner = of(*node.expr);
        Lead lead = with_parts(inner.succeeds_known.complement(), SymbolSet());
        lead.succeeds_known = inner.fails_known;
        if (records_nothing(*node.expr)) {
            lead.fails_known = inner.succeeds_known;
            lead.passes_known = inner.fails_known;
        }
        return lead;
    }

    // Whether `expr` never records a rule attempt: every rule it calls records nothing (a
    // `RestoreOnErr`, which the walk does not enter, counts as recording).
    bool records_nothing(const OptimizedExpr& expr) const {
        for (const OptimizedExpr& node : expr.iter_top_down()) {
            const auto* call = node.get_if<OptimizedExpr::Identifier>();
            if (node.is<OptimizedExpr::RestoreOnErr>() ||
                (call != nullptr && !resolve_.records_nothing(call->name))) {
                return false;
            }
        }
        return true;
    }

    Lead form(const OptimizedExpr::Sequence& node) const {
        const bool skips = skips_between_terms(context_);
        const std::vector<const OptimizedExpr*> elements =
            vorn_meta::optimizer::sequence_elements(node);
        // `empty` is where every term so far may succeed without consuming: where the next
        // term (or the skip before it) still sees the symbol the sequence started at.
        SymbolSet empty = SymbolSet::all_symbols();
        SymbolSet consume;
        // `passed` is where every term so far certainly succeeded without consuming, with
        // the records they made.
        KnownOutcome passed{SymbolSet::all_symbols(), {}, {}};
        KnownOutcome failed;
        std::size_t i = 0;
        for (; i < elements.size() && !empty.none(); ++i) {
            const Lead term = of(*elements[i]);
            SymbolSet next = term.consume_start;
            if (i > 0 && skips) {
                next |= skip_.start;
                passed.narrow(skip_.quiet, {}, {});
            }
            consume |= empty & next;
            empty &= term.empty_start;
            failed.add(passed.at & term.fails_known, passed, term.if_non_atomic, term.if_atomic);
            passed.narrow(term.passes_known, term.passes_if_non_atomic, term.passes_if_atomic);
        }
        // A certain failure takes its symbols out of those of success.
        const SymbolSet succeeding = failed.at.complement();
        Lead lead = with_parts(empty & succeeding, consume & succeeding);
        lead.fails_known = failed.at;
        lead.if_non_atomic = std::move(failed.if_non_atomic);
        lead.if_atomic = std::move(failed.if_atomic);
        if (i == elements.size() && !passed.at.none()) {
            lead.passes_known = passed.at;
            lead.passes_if_non_atomic = std::move(passed.if_non_atomic);
            lead.passes_if_atomic = std::move(passed.if_atomic);
        }
        return lead;
    }

    Lead form(const OptimizedExpr::Choice& node) const {
        SymbolSet empty;
        SymbolSet consume;
        SymbolSet succeeds;
        // `failed` is where every alternative so far certainly failed, with their records.
        KnownOutcome failed{SymbolSet::all_symbols(), {}, {}};
        KnownOutcome passed;
        for (const OptimizedExpr* alternative : vorn_meta::optimizer::choice_alternatives(node)) {
            const Lead each = of(*alternative);
            empty |= each.empty_start;
            consume |= each.consume_start;
            succeeds |= each.succeeds_known;
            passed.add(failed.at & each.passes_known, failed, each.passes_if_non_atomic,
                       each.passes_if_atomic);
            failed.narrow(each.fails_known, each.if_non_atomic, each.if_atomic);
        }
        Lead lead = with_parts(empty, consume);
        lead.succeeds_known = succeeds;
        if (!failed.at.none()) {
            lead.fails_known = failed.at;
            lead.if_non_atomic = std::move(failed.if_non_atomic);
            lead.if_atomic = std::move(failed.if_atomic);
        }
        lead.passes_known = passed.at;
        lead.passes_if_non_atomic = std::move(passed.if_non_atomic);
        lead.passes_if_atomic = std::move(passed.if_atomic);
        return lead;
    }

    // `e?` and `e*` succeed without consuming where `e` fails, recording what it does.
    static Lead passing_where_fails(Lead inner, SymbolSet consume) {
        Lead lead = with_parts(SymbolSet::all_symbols(), consume);
        lead.succeeds_known = SymbolSet::all_symbols();
        lead.passes_known = inner.fails_known;
        lead.passes_if_non_atomic = std::move(inner.if_non_atomic);
        lead.passes_if_atomic = std::move(inner.if_atomic);
        return lead;
    }

    Lead form(const OptimizedExpr::Optional& node) const {
        Lead inner = of(*node.expr);
        const SymbolSet consume = inner.consume_start;
        return passing_where_fails(std::move(inner), consume);
    }

    Lead form(const OptimizedExpr::Repeat& node) const {
        // A round that succeeds without consuming leaves the symbol as it was: only the first
        // round, or the skip after it, can be the first to consume.
        Lead inner = of(*node.expr);
        SymbolSet consume = inner.consume_start;
        if (repeat_shape(context_) == RepeatShape::SkipBetween) {
            consume |= skip_.start;
        }
        return passing_where_fails(std::move(inner), consume);
    }

    Lead form(const OptimizedExpr::SkipUntil& /*node*/) const {
        Lead lead = anywhere(false);
        lead.succeeds_known = SymbolSet::all_symbols();
        return lead;
    }

    Lead form(const OptimizedExpr::Push& node) const { return of(*node.expr); }

    Lead form(const OptimizedExpr::RestoreOnErr& node) const { return of(*node.expr); }

    Context context_;
    const SkipLead& skip_;
    Resolve& resolve_;
};

template <class Resolve>
Lead expr_lead(const OptimizedExpr& expr, Context context, const SkipLead& skip, Resolve& resolve) {
    return ExprLeads<Resolve>(context, skip, resolve).of(expr);
}

// The leads of a grammar's rules, each computed on its first call and kept: a rule reached
// again while its own lead is being computed (left recursion) gets the lead that says
// nothing.
class RuleLeads {
  public:
    RuleLeads(const std::vector<OptimizedRule>& rules,
              const std::map<std::string, Lead, std::less<>>& builtins,
              const std::map<std::string, bool, std::less<>>& recording, SkipLead skip)
        : builtins_(builtins), recording_(recording), skip_(skip) {
        for (const OptimizedRule& rule : rules) {
            entries_.emplace(rule.name, Entry{&rule, Status::Pending, Lead::unknown()});
        }
    }

    bool records_nothing(const std::string& name) const {
        const auto found = recording_.find(name);
        return found != recording_.end() && !found->second;
    }

    const Lead& lead(const std::string& name) {
        const auto found = entries_.find(name);
        if (found == entries_.end()) {
            const auto builtin = builtins_.find(name);
            return builtin == builtins_.end() ? unknown_ : builtin->second;
        }
        Entry& entry = found->second;
        if (entry.status == Status::Done) {
            return entry.lead;
        }
        if (entry.status == Status::Running) {
            return unknown_;
        }
        entry.status = Status::Running;
        const RuleShape shape = rule_shape(entry.rule->ty, entry.rule->name);
        const Lead body = expr_lead(entry.rule->expr, shape.body, skip_, *this);
        entry.lead = call_lead(shape, entry.rule->name, body);
        entry.status = Status::Done;
        return entry.lead;
    }

    // The leads of every rule, by name.
    std::map<std::string, Lead, std::less<>> take_all() {
        std::map<std::string, Lead, std::less<>> leads;
        for (const auto& named : entries_) {
            static_cast<void>(lead(named.first));
        }
        for (auto& [name, entry] : entries_) {
            leads.emplace(name, std::move(entry.lead));
        }
        return leads;
    }

  private:
    enum class Status : std::uint8_t { Pending, Running, Done };

    struct Entry {
        const OptimizedRule* rule;
        Status status;
        Lead lead;
    };

    const std::map<std::string, Lead, std::less<>>& builtins_;
    const std::map<std::string, bool, std::less<>>& recording_;
    SkipLead skip_;
    std::map<std::string, Entry, std::less<>> entries_;
    const Lead unknown_ = Lead::unknown();
};

// The leads of every built-in, by name.
std::map<std::string, Lead, std::less<>> builtin_leads() {
    std::map<std::string, Lead, std::less<>> leads;
    const Program& program = builtin_program();
    for (const Routine& routine : program.routines) {
        leads.emplace(routine.name, builtin_lead(program, routine.root));
    }
    return leads;
}

// Whether each rule and built-in may record a rule attempt when called, in any state: a rule
// with a pair of its own does (`EOI` too), and so does one that calls such a rule; a rule
// without a pair that calls only rules that do not, does not. Undefined names are taken as
// recording. Found by spreading "records" from the rules with a pair (and from bodies with a
// `RestoreOnErr`, whose inside the walk does not enter) to their callers, so that rules
// without a pair that call each other in a cycle record nothing.
std::map<std::string, bool, std::less<>> recording_names(const std::vector<OptimizedRule>& rules) {
    std::map<std::string, bool, std::less<>> recording;
    // A built-in with a pair of its own (`EOI`) records; the others call no rule.
    const Program& builtins = builtin_program();
    for (const Routine& routine : builtins.routines) {
        recording[routine.name] = builtins.nodes[routine.root].op() == Op::Rule;
    }
    std::map<std::string, std::vector<std::string>, std::less<>> callers;
    for (const OptimizedRule& rule : rules) {
        bool records = false;
        for (const Wrapper& wrapper : rule_shape(rule.ty, rule.name).wrappers) {
            records = records || wrapper.kind == Wrapper::Kind::Rule;
        }
        for (const OptimizedExpr& node : rule.expr.iter_top_down()) {
            records = records || node.is<OptimizedExpr::RestoreOnErr>();
            if (const auto* call = node.get_if<OptimizedExpr::Identifier>()) {
                callers[call->name].push_back(rule.name);
            }
        }
        recording[rule.name] = records;
    }
    // Names that are neither rules nor built-ins are taken as recording; every recording
    // name spreads to its callers.
    for (const auto& named : callers) {
        if (recording.find(named.first) == recording.end()) {
            recording[named.first] = true;
        }
    }
    std::vector<std::string> spreading;
    for (const auto& [name, records] : recording) {
        if (records) {
            spreading.push_back(name);
        }
    }
    while (!spreading.empty()) {
        const std::string name = std::move(spreading.back());
        spreading.pop_back();
        const auto found = callers.find(name);
        if (found == callers.end()) {
            continue;
        }
        for (const std::string& caller : found->second) {
            if (!recording[caller]) {
                recording[caller] = true;
                spreading.push_back(caller);
            }
        }
    }
    return recording;
}

}  // namespace

LeadAnalysis::LeadAnalysis(const std::vector<OptimizedRule>& rules)
    : leads_(builtin_leads()), recording_(recording_names(rules)) {
    // The skip rules' bodies are atomic, but the rules they call may skip: the skip rules are
    // first analysed with a skip that may consume anywhere and is never known to be quiet,
    // which only widens what they may do.
    SkipLead unknown_skip{SymbolSet::all_symbols(), SymbolSet()};
    if (skip_shape(rules) == SkipShape::None) {
        unknown_skip = SkipLead{SymbolSet(), SymbolSet::all_symbols()};
    }
    RuleLeads first(rules, leads_, recording_, unknown_skip);
    for (const OptimizedRule& rule : rules) {
        if (is_skip_rule(rule.name)) {
            // The skip runs only in non-atomic state: quiet where the rule fails recording
            // nothing there.
            const Lead& lead = first.lead(rule.name);
            skip_.start |= lead.consume_start;
            skip_.quiet &= lead.if_non_atomic.empty() ? lead.fails_known : SymbolSet();
        }
    }
    RuleLeads final_leads(rules, leads_, recording_, skip_);
    for (auto& [name, lead] : final_leads.take_all()) {
        leads_[name] = std::move(lead);
    }
}

Lead LeadAnalysis::lead(const OptimizedExpr& expr, Context context) const {
    struct Resolve {
        const LeadAnalysis& analysis;
        const Lead& lead(const std::string& name) const { return analysis.rule_lead(name); }
        bool records_nothing(const std::string& name) const {
            const auto found = analysis.recording_.find(name);
            return found != analysis.recording_.end() && !found->second;
        }
    };
    const Resolve resolve{*this};
    return expr_lead(expr, context, skip_, resolve);
}

const Lead& LeadAnalysis::rule_lead(std::string_view name) const {
    static const Lead unknown = Lead::unknown();
    const auto found = leads_.find(name);
    return found == leads_.end() ? unknown : found->second;
}

}  // namespace vorn_lower
