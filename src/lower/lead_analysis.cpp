#include "lower/lead_analysis.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <variant>

#include "lower/rule_shape.hpp"
#include "lower/skip_shape.hpp"
#include "meta/builtins.hpp"
#include "meta/depth_guard.hpp"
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

// The lead of a terminal that consumes at least one byte wherever it succeeds, and fails at
// every other symbol recording nothing.
Lead terminal(SymbolSet may_start) {
    Lead lead = with_parts(SymbolSet(), may_start);
    lead.fails_known = may_start.complement();
    return lead;
}

// The lead of an expression that may succeed without consuming anywhere, and of whose failure
// nothing is known: one that never consumes, or one that may consume anything too.
Lead anywhere(bool never_consumes) {
    return with_parts(SymbolSet::all_symbols(),
                      never_consumes ? SymbolSet() : SymbolSet::all_bytes());
}

Lead literal_lead(const std::string& text) {
    if (text.empty()) {
        return anywhere(true);
    }
    return terminal(SymbolSet::of(static_cast<unsigned char>(text[0])));
}

Lead insensitive_lead(const std::string& text) {
    if (text.empty()) {
        return anywhere(true);
    }
    const auto first = static_cast<unsigned char>(text[0]);
    SymbolSet set = SymbolSet::of(first);
    if (first >= 'a' && first <= 'z') {
        set.insert(first - 'a' + 'A');
    } else if (first >= 'A' && first <= 'Z') {
        set.insert(first - 'A' + 'a');
    }
    return terminal(set);
}

// ---- built-ins ----------------------------------------------------------------------------

Lead fixed_builtin_lead(const vorn_meta::FixedBuiltin& builtin) {
    using vorn_meta::BuiltinKind;
    switch (builtin.kind) {
        case BuiltinKind::Any:
            return terminal(SymbolSet::all_bytes());
        case BuiltinKind::EndOfInput: {
            // A rule of its own: its failure is recorded as `EOI` outside atomic state.
            Lead lead = with_parts(SymbolSet::of(end_symbol), SymbolSet());
            lead.fails_known = SymbolSet::all_bytes();
            lead.if_non_atomic = {"EOI"};
            return lead;
        }
        case BuiltinKind::StartOfInput:
        case BuiltinKind::Drop:
            return anywhere(true);
        case BuiltinKind::Peek:
        case BuiltinKind::PeekAll:
        case BuiltinKind::Pop:
        case BuiltinKind::PopAll:
            // The stack may hold empty texts.
            return anywhere(false);
        case BuiltinKind::CharClass: {
            SymbolSet set;
            for (std::size_t i = 0; i < builtin.range_count; ++i) {
                set |= range_start(builtin.ranges[i].first, builtin.ranges[i].second);
            }
            return terminal(set);
        }
        case BuiltinKind::Newline: {
            SymbolSet set;
            for (const std::string_view text : vorn_meta::newline_alternatives) {
                set.insert(static_cast<unsigned char>(text[0]));
            }
            return terminal(set);
        }
    }
    return Lead::unknown();
}

// A Unicode property matches one well-formed character: an ASCII byte the property holds for,
// or a multi-byte character, whose lead byte is one of 0xC2 to 0xF4.
Lead property_lead(bool (*holds)(char32_t) noexcept) {
    SymbolSet set;
    for (char32_t code = 0; code < 0x80; ++code) {
        if (holds(code)) {
            set.insert(static_cast<int>(code));
        }
    }
    set.insert_range(0xC2, 0xF4);
    return terminal(set);
}

// ---- rules ----------------------------------------------------------------------------------

// The records of a failed call of a rule of `shape` named `name`, made with the caller's
// atomicity atomic when `caller_atomic`, from what its body records (`body`). The wrappers
// set the atomicity from the outside in; the rule's own pair then applies
// `ParserState::track` in the atomicity it stands in. See Note [rule wrappers].
std::vector<std::string> call_records(const RuleShape& shape, const std::string& name,
                                      const Lead& body, bool caller_atomic) {
    bool atomic = caller_atomic;
    std::optional<bool> rule_atomic;
    for (const Wrapper& wrapper : shape.wrappers) {
        if (wrapper.kind == Wrapper::Kind::Atomic) {
            atomic = wrapper.atomicity == vorn::Atomicity::Atomic;
        } else {
            rule_atomic = atomic;
        }
    }
    std::vector<std::string> records = atomic ? body.if_atomic : body.if_non_atomic;
    if (rule_atomic && !*rule_atomic && records.size() != 1) {
        records = {name};
    }
    return records;
}

// The lead of a call of a rule of `shape` named `name` whose body has lead `body`.
Lead call_lead(const RuleShape& shape, const std::string& name, const Lead& body) {
    Lead lead = with_parts(body.empty_start, body.consume_start);
    lead.fails_known = body.fails_known;
    if (!lead.fails_known.none()) {
        lead.if_non_atomic = call_records(shape, name, body, false);
        lead.if_atomic = call_records(shape, name, body, true);
    }
    return lead;
}

// ---- expressions ----------------------------------------------------------------------------

// The leads of expressions in one context, calls resolved by `resolve(name) -> const Lead&`.
// See Note [next-symbol leads].
template <class Resolve>
class ExprLeads {
  public:
    ExprLeads(Context context, const SymbolSet& skip_start, Resolve& resolve)
        : context_(context), skip_start_(skip_start), resolve_(resolve) {}

    Lead of(const OptimizedExpr& expr) const {
        const vorn_meta::DepthGuard guard;
        return std::visit([this](const auto& node) { return form(node); }, expr.value());
    }

  private:
    Lead form(const OptimizedExpr::Literal& node) const { return literal_lead(node.value); }

    Lead form(const OptimizedExpr::InsensitiveLiteral& node) const {
        return insensitive_lead(node.value);
    }

    Lead form(const OptimizedExpr::CharRange& node) const {
        return terminal(range_start(vorn_meta::nodes::range_bound(node.start),
                                    vorn_meta::nodes::range_bound(node.end)));
    }

    Lead form(const OptimizedExpr::Identifier& node) const { return resolve_(node.name); }

    Lead form(const OptimizedExpr::PeekSlice& /*node*/) const { return anywhere(false); }

    Lead form(const OptimizedExpr::PositivePredicate& node) const {
        // Failures inside a positive predicate are recorded as outside one.
        const Lead inner = of(*node.expr);
        Lead lead = with_parts(inner.may_start, SymbolSet());
        lead.fails_known = inner.fails_known;
        lead.if_non_atomic = inner.if_non_atomic;
        lead.if_atomic = inner.if_atomic;
        return lead;
    }

    Lead form(const OptimizedExpr::NegativePredicate& /*node*/) const { return anywhere(true); }

    Lead form(const OptimizedExpr::Sequence& node) const {
        const bool skips = skips_between_terms(context_);
        const std::vector<const OptimizedExpr*> elements =
            vorn_meta::optimizer::sequence_elements(node);
        // `empty` is where every term so far may succeed without consuming: where the next
        // term (or the skip before it) still sees the symbol the sequence started at.
        SymbolSet empty = SymbolSet::all_symbols();
        SymbolSet consume;
        Lead first;
        for (std::size_t i = 0; i < elements.size() && !empty.none(); ++i) {
            const Lead term = of(*elements[i]);
            SymbolSet next = term.consume_start;
            if (i > 0 && skips) {
                next |= skip_start_;
            }
            consume |= empty & next;
            empty &= term.empty_start;
            if (i == 0) {
                first = term;
            }
        }
        Lead lead = with_parts(empty, consume);
        // Where the first term's failure is known, the later terms never run.
        lead.fails_known = first.fails_known;
        lead.if_non_atomic = std::move(first.if_non_atomic);
        lead.if_atomic = std::move(first.if_atomic);
        return lead;
    }

    Lead form(const OptimizedExpr::Choice& node) const {
        Lead lead = with_parts(SymbolSet(), SymbolSet());
        lead.fails_known = SymbolSet::all_symbols();
        for (const OptimizedExpr* alternative :
             vorn_meta::optimizer::choice_alternatives(node)) {
            const Lead each = of(*alternative);
            lead.empty_start |= each.empty_start;
            lead.consume_start |= each.consume_start;
            lead.fails_known &= each.fails_known;
            if (!lead.fails_known.none()) {
                lead.if_non_atomic.insert(lead.if_non_atomic.end(), each.if_non_atomic.begin(),
                                          each.if_non_atomic.end());
                lead.if_atomic.insert(lead.if_atomic.end(), each.if_atomic.begin(),
                                      each.if_atomic.end());
            }
        }
        lead.may_start = lead.empty_start | lead.consume_start;
        if (lead.fails_known.none()) {
            lead.if_non_atomic.clear();
            lead.if_atomic.clear();
        }
        return lead;
    }

    Lead form(const OptimizedExpr::Optional& node) const {
        return with_parts(SymbolSet::all_symbols(), of(*node.expr).consume_start);
    }

    Lead form(const OptimizedExpr::Repeat& node) const {
        // A round that succeeds without consuming leaves the symbol as it was: only the first
        // round, or the skip after it, can be the first to consume.
        SymbolSet consume = of(*node.expr).consume_start;
        if (repeat_shape(context_) == RepeatShape::SkipBetween) {
            consume |= skip_start_;
        }
        return with_parts(SymbolSet::all_symbols(), consume);
    }

    Lead form(const OptimizedExpr::SkipUntil& /*node*/) const { return anywhere(false); }

    Lead form(const OptimizedExpr::Push& node) const { return of(*node.expr); }

    Lead form(const OptimizedExpr::RestoreOnErr& node) const { return of(*node.expr); }

    Context context_;
    const SymbolSet& skip_start_;
    Resolve& resolve_;
};

template <class Resolve>
Lead expr_lead(const OptimizedExpr& expr, Context context, const SymbolSet& skip_start,
               Resolve& resolve) {
    return ExprLeads<Resolve>(context, skip_start, resolve).of(expr);
}

// The leads of a grammar's rules, each computed on its first call and kept: a rule reached
// again while its own lead is being computed (left recursion) gets the lead that says
// nothing.
class RuleLeads {
  public:
    RuleLeads(const std::vector<OptimizedRule>& rules,
              const std::map<std::string, Lead, std::less<>>& builtins, SymbolSet skip_start)
        : builtins_(builtins), skip_start_(skip_start) {
        for (const OptimizedRule& rule : rules) {
            entries_.emplace(rule.name, Entry{&rule, Status::Pending, Lead::unknown()});
        }
    }

    const Lead& operator()(const std::string& name) {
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
        const Lead body = expr_lead(entry.rule->expr, shape.body, skip_start_, *this);
        entry.lead = call_lead(shape, entry.rule->name, body);
        entry.status = Status::Done;
        return entry.lead;
    }

    // The leads of every rule, by name.
    std::map<std::string, Lead, std::less<>> take_all() {
        std::map<std::string, Lead, std::less<>> leads;
        for (const auto& named : entries_) {
            static_cast<void>((*this)(named.first));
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
    SymbolSet skip_start_;
    std::map<std::string, Entry, std::less<>> entries_;
    const Lead unknown_ = Lead::unknown();
};

// The leads of every built-in, by name.
std::map<std::string, Lead, std::less<>> builtin_leads() {
    std::map<std::string, Lead, std::less<>> leads;
    for (const vorn_meta::FixedBuiltin& builtin : vorn_meta::fixed_builtins) {
        leads.emplace(std::string(builtin.name), fixed_builtin_lead(builtin));
    }
    const auto& names = vorn::unicode::unicode_property_names();
    for (std::size_t i = 0; i < names.size(); ++i) {
        leads.emplace(std::string(names[i]),
                      property_lead(vorn::detail::unicode_tables::predicates[i]));
    }
    return leads;
}

}  // namespace

LeadAnalysis::LeadAnalysis(const std::vector<OptimizedRule>& rules) : leads_(builtin_leads()) {
    // The skip rules' bodies are atomic, but the rules they call may skip: their starts are
    // first taken with a skip that may start anywhere, which only widens them.
    RuleLeads first(rules, leads_, SymbolSet::all_symbols());
    for (const OptimizedRule& rule : rules) {
        if (is_skip_rule(rule.name)) {
            skip_start_ |= first(rule.name).consume_start;
        }
    }
    RuleLeads final_leads(rules, leads_, skip_start_);
    for (auto& [name, lead] : final_leads.take_all()) {
        leads_[name] = std::move(lead);
    }
}

Lead LeadAnalysis::lead(const OptimizedExpr& expr, Context context) const {
    auto resolve = [this](const std::string& name) -> const Lead& { return rule_lead(name); };
    return expr_lead(expr, context, skip_start_, resolve);
}

const Lead& LeadAnalysis::rule_lead(std::string_view name) const {
    static const Lead unknown = Lead::unknown();
    const auto found = leads_.find(name);
    return found == leads_.end() ? unknown : found->second;
}

}  // namespace vorn_lower
