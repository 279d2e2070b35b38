/*
 * Turns a grammar's optimized rules into one flat array of nodes that name their children by
 * index, and lists the rule names in the matching order. Lowering first reserves a placeholder
 * node per rule, then builds the skip loop, then lowers each rule body recursively, and last
 * copies each body's top node over its placeholder. In the fast forms each expression is first
 * tried as a set or byte-loop node and falls back to its plain form. Every node is appended
 * through one method, while text, strings and sets go into side tables of the same program, which
 * nodes reach by pointer or by slice.
 */
#include "vm/program.hpp"

#include <algorithm>
#include <array>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>

#include "lower/char_sets.hpp"
#include "lower/context.hpp"
#include "lower/guards.hpp"
#include "lower/lead_analysis.hpp"
#include "lower/rule_shape.hpp"
#include "lower/skip_shape.hpp"
#include "meta/builtins.hpp"
#include "meta/depth_guard.hpp"
#include "meta/failure.hpp"
#include "vorn/internal_error.hpp"
#include "vorn/modes.hpp"
#include "vorn/unicode.hpp"

namespace vorn_vm {

namespace {

using vorn_lower::Context;
using vorn_meta::optimizer::OptimizedExpr;
using vorn_meta::optimizer::OptimizedRule;

// Both `rule_names` and `Lowering::run` ask this about `EOI`, so they agree on whether index 0
// belongs to it or to the first rule.
bool calls(const std::vector<std::string>& used_builtins, std::string_view name) {
    return std::find(used_builtins.begin(), used_builtins.end(), name) != used_builtins.end();
}

// Lowers one grammar; see Note [interpreted forms]. Every recursive step opens a `DepthGuard`,
// as the generator's does, so a grammar too deep for one is too deep for the other.
class Lowering {
  public:
    // Keeps references to the rules, the used built-ins and the names, so all three must outlive
    // the object.
    Lowering(const std::vector<OptimizedRule>& rules, const std::vector<std::string>& used,
             const RuleNames& names, vorn_lower::Forms forms)
        : rules_(rules),
          used_(used),
          names_(names),
          table_(rules),
          fast_(forms == vorn_lower::Forms::Fast) {
        // `guarded` takes an empty `leads_` to mean plain forms, so no guard is ever added there.
        if (fast_) {
            leads_.emplace(rules);
        }
    }

    // Good for one call: it moves the finished program out of the object.
    Program run() {
        const bool eoi = calls(used_, "EOI");
        // The shift that `EOI` causes in both node and name indices. With `EOI` and the rules a
        // and b, `rule_nodes` holds EOI, a, b, so rule a (i = 0) uses slot 1 and `names_.rule(1)`.
        const std::size_t offset = eoi ? 1 : 0;
        // Every rule's node first, so that calls resolve to them whatever the order.
        program_.rule_nodes.resize(offset + rules_.size());
        // The nodes added here are placeholders with default contents; `resolve` overwrites them
        // once all bodies exist. Until then only their indices mean anything.
        for (std::size_t i = 0; i < rules_.size(); ++i) {
            program_.rule_nodes[offset + i] = add(Node());
            by_name_.emplace(rules_[i].name, program_.rule_nodes[offset + i]);
        }
        // Built before any body and cached, so later calls of `EOI` share the node listed in
        // `rule_nodes[0]`.
        if (eoi) {
            program_.rule_nodes[0] = builtin("EOI");
            builtins_.emplace("EOI", program_.rule_nodes[0]);
        }
        // Has to follow the placeholders, because the loop calls the whitespace and comment rules
        // through `by_name_`, and precede the bodies, because their sequences and repetitions read
        // `skip_loop_`.
        skip_loop_ = skip_loop(vorn_lower::skip_shape(rules_));
        if (fast_ && vorn_lower::skip_shape(rules_) == vorn_lower::SkipShape::WhitespaceOnly) {
            whitespace_set_ = vorn_lower::whitespace_bytes(table_);
        }
        // Pairs of a rule's placeholder and its body's top node. They are only collected here,
        // since a body's top node can be the placeholder of a rule that is lowered later.
        std::vector<std::pair<std::uint32_t, std::uint32_t>> aliases;
        for (std::size_t i = 0; i < rules_.size(); ++i) {
            const std::uint32_t at = program_.rule_nodes[offset + i];
            const std::uint32_t body = lower_rule(rules_[i], names_.rule(offset + i));
            aliases.emplace_back(at, body);
        }
        resolve(aliases);
        // The move is spelled out because a member is not moved implicitly on return. It also
        // matters for correctness: nodes point into the program's deques, whose elements stay in
        // place when the deque is moved, while a copy's nodes would still point into the source.
        return std::move(program_);
    }

  private:
    // The only place that appends nodes. It returns an index because the vector may reallocate,
    // which would leave pointers or references to earlier nodes dangling.
    std::uint32_t add(const Node& node) {
        // The largest index handed out is 4294967294, so the cast below loses nothing and no real
        // node can equal `no_skip`.
        if (program_.nodes.size() >= std::numeric_limits<std::uint32_t>::max()) {
            throw vorn_meta::Failure("grammar is too large to interpret");
        }
        program_.nodes.push_back(node);
        return static_cast<std::uint32_t>(program_.nodes.size() - 1);
    }

    // What `flag` says depends on the operation: the polarity of a lookahead, the atomicity of an
    // atomic region, or the result of a guard that skips its child.
    static Node with_child(Op op, std::uint32_t child, std::uint8_t flag = 0) {
        Node node;
        node.op = op;
        node.first = child;
        node.flag = flag;
        return node;
    }

    // Stores the children as one contiguous slice. With 5 entries already in `program_.children`,
    // chaining nodes 7 and 9 gives `first` 5 and `size` 2. Callers must finish lowering all
    // operands before calling this, since a nested chain appends a slice of its own.
    std::uint32_t chain(Op op, const std::vector<std::uint32_t>& children) {
        Node node;
        node.op = op;
        node.first = static_cast<std::uint32_t>(program_.children.size());
        node.size = static_cast<std::uint32_t>(children.size());
        program_.children.insert(program_.children.end(), children.begin(), children.end());
        return add(node);
    }

    std::uint32_t text(Op op, std::string_view value) {
        // `texts` is a deque, so adding strings never moves earlier ones and `data()` stays valid.
        // In a vector, growth would move the string objects, and with them the characters of short
        // strings stored inside them.
        const std::string& kept = program_.texts.emplace_back(value);
        Node node;
        node.op = op;
        node.text = kept.data();
        node.size = static_cast<std::uint32_t>(kept.size());
        return add(node);
    }

    std::uint32_t range(char32_t first, char32_t last) {
        Node node;
        node.op = Op::Range;
        node.first = first;
        node.last = last;
        return add(node);
    }

    std::uint32_t leaf(Op op) {
        Node node;
        node.op = op;
        return add(node);
    }

    std::uint32_t rule_node(Rule rule, std::uint32_t child) {
        Node node = with_child(Op::Rule, child);
        node.rule = rule;
        return add(node);
    }

    std::uint32_t atomic(vorn::Atomicity atomicity, std::uint32_t child) {
        return add(with_child(Op::Atomic, child, static_cast<std::uint8_t>(atomicity)));
    }

    // The node of the rule or built-in `name`: a rule the grammar defines wins over a built-in
    // of the same name, as in generated code.
    std::uint32_t call(const std::string& name) {
        // Returns the placeholder's index without looking at the body, so rules may call each
        // other, or themselves, in any order and lowering still ends.
        const auto rule = by_name_.find(name);
        if (rule != by_name_.end()) {
            return rule->second;
        }
        const auto known = builtins_.find(name);
        if (known != builtins_.end()) {
            return known->second;
        }
        // Built on first use and shared afterwards: a built-in called ten times is lowered once.
        const std::uint32_t node = builtin(name);
        builtins_.emplace(name, node);
        return node;
    }

    // The built-ins in the generator's forms (see Note [the built-in table]).
    std::uint32_t builtin(std::string_view name) {
        if (const vorn_meta::FixedBuiltin* entry = vorn_meta::find_fixed_builtin(name)) {
            return fixed_builtin(*entry);
        }
        const std::optional<std::size_t> property = vorn_meta::find_unicode_property(name);
        if (!property) {
            // The front end lets no other name through.
            throw vorn_meta::Failure("rule " + std::string(name) + " is undefined");
        }
        Node node;
        node.op = Op::CharBy;
        // The index found by name is used directly in the predicate table, so both tables must
        // list the properties in the same order.
        node.predicate = vorn::detail::unicode_tables::predicates[*property];
        return add(node);
    }

    std::uint32_t fixed_builtin(const vorn_meta::FixedBuiltin& entry) {
        using vorn_meta::BuiltinKind;
        switch (entry.kind) {
            case BuiltinKind::Any:
                return leaf(Op::Any);
            case BuiltinKind::EndOfInput:
                // Id 0 belongs to `EOI` only because `rule_names` puts it first whenever the
                // grammar uses it.
                return rule_node(names_.rule(0), leaf(Op::EndOfInput));
            case BuiltinKind::StartOfInput:
                return leaf(Op::StartOfInput);
            case BuiltinKind::Peek:
                return leaf(Op::Peek);
            case BuiltinKind::PeekAll:
                return leaf(Op::PeekAll);
            case BuiltinKind::Pop:
                return leaf(Op::Pop);
            case BuiltinKind::PopAll:
                return leaf(Op::PopAll);
            case BuiltinKind::Drop:
                return leaf(Op::Drop);
            case BuiltinKind::CharClass: {
                // A single range stands alone. Two ranges become two `Range` nodes under a
                // `Choice` of size 2.
                if (entry.range_count == 1) {
                    return range(entry.ranges[0].first, entry.ranges[0].second);
                }
                std::vector<std::uint32_t> alternatives;
                for (std::size_t i = 0; i < entry.range_count; ++i) {
                    alternatives.push_back(range(entry.ranges[i].first, entry.ranges[i].second));
                }
                return chain(Op::Choice, alternatives);
            }
            case BuiltinKind::Newline: {
                std::vector<std::uint32_t> alternatives;
                alternatives.reserve(std::size(vorn_meta::newline_alternatives));
                // A choice takes the first alternative that matches, so the table's order is kept:
                // an alternative placed before a longer one that starts with it would win over it.
                for (const std::string_view text : vorn_meta::newline_alternatives) {
                    // The loop variable hides the method `text`, hence `this->`.
                    alternatives.push_back(this->text(Op::String, text));
                }
                return chain(Op::Choice, alternatives);
            }
        }
        // The switch returns for each kind and has no default, so this is reached only with a
        // value outside the enumeration.
        vorn::detail::throw_unreachable();
    }

    // The skip between terms, as the generator's `skip` (see Note [the skip loop]): nothing to
    // do without WHITESPACE and COMMENT (no node at all then), else the loop over them.
    std::uint32_t skip_loop(vorn_lower::SkipShape shape) {
        using vorn_lower::SkipShape;
        const std::string whitespace(vorn_lower::whitespace_rule);
        const std::string comment(vorn_lower::comment_rule);
        switch (shape) {
            case SkipShape::None:
                // A marker rather than a node index; `skip_into` tests for it before using the
                // loop.
                return no_skip;
            case SkipShape::WhitespaceOnly:
                return add(with_child(Op::Repeat, call(whitespace)));
            case SkipShape::CommentOnly:
                return add(with_child(Op::Repeat, call(comment)));
            case SkipShape::Both: {
                // Whitespace, then any number of comments each followed by whitespace. For two
                // spaces, a comment and one space, the first loop takes the two spaces and one
                // round of the second takes the rest. The `spaces` node serves in both places.
                const std::uint32_t spaces = add(with_child(Op::Repeat, call(whitespace)));
                const std::uint32_t then_spaces =
                    add(with_child(Op::Repeat, chain(Op::Sequence, {call(comment), spaces})));
                return chain(Op::Sequence, {spaces, then_spaces});
            }
        }
        vorn::detail::throw_unreachable();
    }

    // Appends the implicit skip to `operands` where the generated code calls it.
    void skip_into(std::vector<std::uint32_t>& operands) {
        // Without skip rules nothing is appended, so the operand list holds just the terms
        // themselves.
        if (skip_loop_ != no_skip) {
            // One skip node is made on first need and shared by all sequences and repetitions.
            // This check also ensures that `whitespace_set_` is moved from only once.
            if (skip_node_ == no_skip) {
                if (whitespace_set_) {
                    // The plain loop stays as the child, for when the state's fast paths are off.
                    Node node = with_child(Op::SkipSet, skip_loop_);
                    node.set = byte_set(std::move(*whitespace_set_));
                    skip_node_ = add(node);
                } else {
                    skip_node_ = add(with_child(Op::ImplicitSkip, skip_loop_));
                }
            }
            operands.push_back(skip_node_);
        }
    }

    // A set of characters kept with the program.
    const vorn::ByteSet* byte_set(std::vector<vorn::SetMember> members) {
        // The set is built over the stored vector, not the parameter, whose elements would be gone
        // after the call. Both containers are deques, so the returned pointer stays valid as more
        // sets are added.
        const std::vector<vorn::SetMember>& kept =
            program_.set_members.emplace_back(std::move(members));
        return &program_.sets.emplace_back(kept.data(), kept.size());
    }

    std::uint32_t set_node(Op op, std::vector<vorn::SetMember> members) {
        Node node;
        node.op = op;
        node.set = byte_set(std::move(members));
        return add(node);
    }

    // The fast form of `expr`, where it has one, as the generator's: a choice that is a set of
    // characters, or a repetition in atomic context that is a loop over bytes (see Note
    // [character sets]).
    std::optional<std::uint32_t> fast_form(const OptimizedExpr& expr, Context context) {
        if (expr.is<OptimizedExpr::Choice>()) {
            std::optional<std::vector<vorn::SetMember>> set = vorn_lower::char_set(expr, table_);
            // A choice that comes to a single member, or is not wholly a set, is left to the plain
            // form, which can still merge neighbouring alternatives.
            if (set && set->size() > 1) {
                return set_node(Op::MatchSet, std::move(*set));
            }
            return std::nullopt;
        }
        const auto* repeat = expr.get_if<OptimizedExpr::Repeat>();
        if (repeat == nullptr) {
            return std::nullopt;
        }
        std::optional<vorn_lower::ScanLoop> loop = vorn_lower::scan_loop(*repeat->expr, table_);
        // The search for strings has no node of its own: the plain forms run it.
        if (!loop || loop->kind == vorn_lower::ScanLoop::Kind::NotStrings) {
            return std::nullopt;
        }
        const bool in_set = loop->kind == vorn_lower::ScanLoop::Kind::InSet;
        // Here the repetition would have a skip between its items, which a plain byte loop leaves
        // out.
        if (vorn_lower::repeat_shape(context) != vorn_lower::RepeatShape::Plain) {
            // As generated: lowered for non-atomic context, the byte loop runs wherever the
            // state is atomic after all, the repetition's own form elsewhere.
            if (!loop->rest.empty()) {
                return std::nullopt;
            }
            const std::uint32_t fast =
                set_node(in_set ? Op::RepeatSet : Op::RepeatNotSet, std::move(loop->set));
            // Calls `form` and not `lower`: `lower` would try the fast form of this same
            // repetition again and recurse without end.
            const std::uint32_t own = std::visit(
                [this, context](const auto& node) { return form(node, context); }, expr.value());
            // The order matters: `AtomicOr` runs the first child when the state's atomic fast
            // paths apply and the second otherwise.
            return chain(Op::AtomicOr, {fast, own});
        }
        if (loop->rest.empty()) {
            return set_node(in_set ? Op::RepeatSet : Op::RepeatNotSet, std::move(loop->set));
        }
        // The repeated choice's alternatives that the set does not cover. Each is lowered in the
        // context recorded with it, not in the repetition's own.
        std::vector<std::uint32_t> rest;
        rest.reserve(loop->rest.size());
        for (const vorn_lower::InContext& alternative : loop->rest) {
            rest.push_back(lower(*alternative.expr, alternative.context));
        }
        // A single remaining alternative is used as the child directly; two or more are tried in
        // order through a `Choice`.
        Node node = with_child(in_set ? Op::RepeatSetOr : Op::RepeatNotSetOr,
                               rest.size() == 1 ? rest.front() : chain(Op::Choice, rest));
        node.set = byte_set(std::move(loop->set));
        return add(node);
    }

    // The rule's node: its body inside the wrappers of its kind (see Note [rule wrappers]),
    // added innermost first.
    std::uint32_t lower_rule(const OptimizedRule& rule, Rule id) {
        // Returns the outermost wrapper's node, or the body's own node when the kind has no
        // wrappers; that may then be another rule's placeholder, which `resolve` follows.
        const vorn_lower::RuleShape shape = vorn_lower::rule_shape(rule.ty, rule.name);
        std::uint32_t node = lower(rule.expr, shape.body);
        // As generated: an innermost atomic region around a body of terminals alone is bare.
        bool bare = fast_ && vorn_lower::calls_no_rule(rule.expr, table_) &&
                    vorn_lower::made_of_terminals(rule.expr, shape.body, table_);
        // Wrappers are listed outermost first, so they are applied in reverse: for a rule wrapper
        // followed by an atomic one, the atomic node goes around the body and the rule node around
        // that.
        for (auto wrapper = shape.wrappers.rbegin(); wrapper != shape.wrappers.rend(); ++wrapper) {
            if (wrapper->kind == vorn_lower::Wrapper::Kind::Rule) {
                node = rule_node(id, node);
            } else if (bare) {
                node = add(with_child(Op::BareAtomic, node,
                                      static_cast<std::uint8_t>(wrapper->atomicity)));
            } else {
                node = atomic(wrapper->atomicity, node);
            }
            // Cleared after the first wrapper of either kind, so an atomic region that encloses
            // another wrapper is never bare.
            bare = false;
        }
        return node;
    }

    std::uint32_t lower(const OptimizedExpr& expr, Context context) {
        // A named local, so it lasts until the whole subtree is lowered and measures nesting, not
        // the number of expressions.
        const vorn_meta::DepthGuard guard;
        if (fast_) {
            if (const std::optional<std::uint32_t> node = fast_form(expr, context)) {
                return *node;
            }
        }
        return std::visit([&](const auto& node) { return form(node, context); }, expr.value());
    }

    std::uint32_t form(const OptimizedExpr::Literal& node, Context) {
        return text(Op::String, node.value);
    }

    std::uint32_t form(const OptimizedExpr::InsensitiveLiteral& node, Context) {
        return text(Op::Insensitive, node.value);
    }

    std::uint32_t form(const OptimizedExpr::CharRange& node, Context) {
        return range(vorn_meta::nodes::range_bound(node.start),
                     vorn_meta::nodes::range_bound(node.end));
    }

    // The caller's context is dropped: a called rule's body is lowered in the context of its own
    // kind, by `lower_rule`.
    std::uint32_t form(const OptimizedExpr::Identifier& node, Context) { return call(node.name); }

    // The signed bounds are stored as unsigned bits, so a start of -1 is kept as 4294967295 and
    // must be converted back when read. An end of 0 and a missing end both leave `last` at 0; only
    // `flag` tells them apart.
    std::uint32_t form(const OptimizedExpr::PeekSlice& node, Context) {
        Node slice;
        slice.op = Op::PeekSlice;
        slice.first = static_cast<std::uint32_t>(node.start);
        slice.flag = node.end ? 1 : 0;
        slice.last = node.end ? static_cast<std::uint32_t>(*node.end) : 0;
        return add(slice);
    }

    // `node`, the code of `expr` where failing is common, behind a guard in the fast forms
    // where one pays (Note [guards]); `untried` is the result where `expr` is left untried.
    std::uint32_t guarded(std::uint32_t node, const OptimizedExpr& expr, Context context,
                          bool untried = false) {
        if (!leads_) {
            return node;
        }
        const std::optional<vorn_lower::SymbolSet> fails =
            vorn_lower::guard(expr, context, table_, *leads_);
        if (!fails) {
            return node;
        }
        // The guard sits around the finished node, which still runs for every symbol not in the
        // set.
        Node guard = with_child(Op::Guard, node, untried ? 1 : 0);
        guard.symbols = &program_.symbol_sets.emplace_back(vorn::NextSymbols::where(
            [&fails](std::size_t symbol) { return fails->contains(static_cast<int>(symbol)); }));
        return add(guard);
    }

    // The guard is computed from the operand but wraps the lookahead, so a hopeless operand makes
    // the predicate fail without a lookahead being opened.
    std::uint32_t form(const OptimizedExpr::PositivePredicate& node, Context context) {
        return guarded(add(with_child(Op::Lookahead, lower(*node.expr, context), 1)), *node.expr,
                       context);
    }

    // Passes true for `untried`, since a negative predicate succeeds exactly where its operand
    // fails. If the operand is "a" and is guarded, a next character b answers true at once.
    std::uint32_t form(const OptimizedExpr::NegativePredicate& node, Context context) {
        return guarded(add(with_child(Op::Lookahead, lower(*node.expr, context), 0)), *node.expr,
                       context, true);
    }

    std::uint32_t form(const OptimizedExpr::Sequence& node, Context context) {
        // The whole chain as one call, as generated.
        std::vector<std::uint32_t> operands;
        for (const OptimizedExpr* element : vorn_meta::optimizer::sequence_elements(node)) {
            // A skip goes before each element but the first, so none leads or trails. Three
            // elements a, b, c become a, skip, b, skip, c, five operands; in atomic context, or
            // without skip rules, there are three.
            if (!operands.empty() && vorn_lower::skips_between_terms(context)) {
                skip_into(operands);
            }
            operands.push_back(lower(*element, context));
        }
        return chain(bare_elements(node, context) ? Op::BareSequence : Op::Sequence, operands);
    }

    // Whether a sequence's combinators may be the bare ones, as generated: in atomic context,
    // every element made of terminals alone.
    bool bare_elements(const OptimizedExpr::Sequence& node, Context context) const {
        // The same context test as in the sequence's loop: if skips may stand between the
        // elements, the sequence cannot be bare.
        if (!fast_ || vorn_lower::skips_between_terms(context)) {
            return false;
        }
        for (const OptimizedExpr* element : vorn_meta::optimizer::sequence_elements(node)) {
            if (!vorn_lower::made_of_terminals(*element, context, table_)) {
                return false;
            }
        }
        return true;
    }

    // For a single operand. The repetition asks this only in its plain shape, where no skip runs
    // between items.
    bool bare(const OptimizedExpr& expr, Context context) const {
        return fast_ && vorn_lower::made_of_terminals(expr, context, table_);
    }

    std::uint32_t form(const OptimizedExpr::Choice& node, Context context) {
        const std::vector<const OptimizedExpr*> alternatives =
            vorn_meta::optimizer::choice_alternatives(node);
        std::vector<std::uint32_t> operands;
        for (std::size_t i = 0; i < alternatives.size(); ++i) {
            // Reached when the choice as a whole had no set form. Only adjacent alternatives are
            // merged, because their order decides which one matches first.
            if (fast_) {
                // A run of two or more alternatives that are sets is one set, as generated.
                std::vector<vorn::SetMember> run;
                std::size_t end = i;
                while (end < alternatives.size()) {
                    std::optional<std::vector<vorn::SetMember>> set =
                        vorn_lower::char_set(*alternatives[end], table_);
                    if (!set) {
                        break;
                    }
                    run.insert(run.end(), set->begin(), set->end());
                    ++end;
                }
                // A lone set gains nothing from merging and is lowered like other alternatives
                // below.
                if (end - i > 1) {
                    operands.push_back(set_node(Op::MatchSet, std::move(run)));
                    // The loop's increment then lands on the first alternative after the run. For
                    // 'a', 'b' and a rule x, the run covers 0 and 1, `i` becomes 1 and then 2, and
                    // the choice ends with two operands: the set and x.
                    i = end - 1;
                    continue;
                }
            }
            operands.push_back(
                guarded(lower(*alternatives[i], context), *alternatives[i], context));
        }
        return chain(Op::Choice, operands);
    }

    // The guard goes inside the optional: its false result then counts as the operand not
    // matching, and the optional still succeeds. Placed outside, it would make the optional itself
    // fail.
    std::uint32_t form(const OptimizedExpr::Optional& node, Context context) {
        return add(with_child(bare(*node.expr, context) ? Op::BareOptional : Op::Optional,
                              guarded(lower(*node.expr, context), *node.expr, context)));
    }

    std::uint32_t form(const OptimizedExpr::Repeat& node, Context context) {
        // The node is used twice in the skipping shape below, once for the first item and once for
        // the further ones, without being lowered again.
        const std::uint32_t inner = guarded(lower(*node.expr, context), *node.expr, context);
        if (vorn_lower::repeat_shape(context) == vorn_lower::RepeatShape::Plain) {
            return add(with_child(bare(*node.expr, context) ? Op::BareRepeat : Op::Repeat, inner));
        }
        // sequence(optional(inner && repeat(sequence(skip && inner)))), as generated.
        std::vector<std::uint32_t> further;
        // The skip is tied to the item after it. With three items, the `And` takes the first by
        // `inner`, and two rounds of `rest` take a skip and an item each.
        skip_into(further);
        further.push_back(inner);
        const std::uint32_t rest = add(with_child(Op::Repeat, chain(Op::Sequence, further)));
        const std::uint32_t first = add(with_child(Op::Optional, chain(Op::And, {inner, rest})));
        // A sequence of one operand looks redundant, but it stands for a call the generated code
        // makes; dropping it would change the call counts and depth.
        return chain(Op::Sequence, {first});
    }

    std::uint32_t form(const OptimizedExpr::SkipUntil& node, Context) {
        Node skip;
        skip.op = Op::SkipUntil;
        // Taken before the strings are pushed, so it marks the slice's start. Nothing else is
        // lowered in between, which keeps the slice contiguous.
        skip.first = static_cast<std::uint32_t>(program_.strings.size());
        skip.size = static_cast<std::uint32_t>(node.strings.size());
        for (const std::string& value : node.strings) {
            // The view points into `texts`, so it stays valid when the vector of views itself
            // grows.
            program_.strings.push_back(program_.texts.emplace_back(value));
        }
        return add(skip);
    }

    // The context passes through unchanged, so skips inside the pushed expression fall where they
    // would without the push.
    std::uint32_t form(const OptimizedExpr::Push& node, Context context) {
        return add(with_child(Op::Push, lower(*node.expr, context)));
    }

    std::uint32_t form(const OptimizedExpr::RestoreOnErr& node, Context context) {
        return add(with_child(Op::RestoreOnErr, lower(*node.expr, context)));
    }

    // Fills each rule's node with its lowered body. A silent rule has no node of its own: its
    // node becomes a copy of its body's top node, which may itself be a silent rule's node not
    // filled yet, so chains of such rules are followed to their end first.
    void resolve(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& aliases) {
        // Placeholders not filled yet, each with the node it should copy. A node absent from this
        // map has its final contents.
        std::unordered_map<std::uint32_t, std::uint32_t> pending;
        for (const auto& [at, body] : aliases) {
            pending.emplace(at, body);
        }
        std::vector<std::uint32_t> path;
        for (const auto& alias : aliases) {
            path.clear();
            std::uint32_t at = alias.first;
            // Collects a chain of placeholders up to a finished node. If node 0 stands for 1 and 1
            // for 5, the path is 0, 1 and both get a copy of node 5; the later pass for 1 then
            // finds nothing pending.
            while (pending.count(at) != 0) {
                path.push_back(at);
                at = pending[at];
                // A path without repeats has at most one entry per rule, so a longer one must have
                // gone round a cycle. With two rules, the third step throws.
                if (path.size() > aliases.size()) {
                    // Rules that are nothing but calls of each other: left recursion, which the
                    // front end rejects.
                    throw vorn_meta::Failure("rule " + name_of(alias.first) +
                                             " calls itself without consuming input");
                }
            }
            for (auto slot = path.rbegin(); slot != path.rend(); ++slot) {
                // Copying the top node is enough: its children are named by index and stay shared
                // with the original.
                program_.nodes[*slot] = program_.nodes[at];
                pending.erase(*slot);
            }
        }
    }

    // A linear search, used just for the error message above; the result is empty if no rule has
    // that node.
    std::string name_of(std::uint32_t node) const {
        for (const auto& [name, at] : by_name_) {
            if (at == node) {
                return name;
            }
        }
        return {};
    }

    static constexpr std::uint32_t no_skip = std::numeric_limits<std::uint32_t>::max();

    const std::vector<OptimizedRule>& rules_;
    const std::vector<std::string>& used_;
    const RuleNames& names_;
    const vorn_lower::RuleTable table_;
    std::optional<vorn_lower::LeadAnalysis> leads_;  // the fast forms' guards (Note [guards])
    const bool fast_;
    Program program_;
    // From a rule's name to its placeholder. It is complete before the skip loop and the bodies
    // are lowered, and unchanged after that.
    std::unordered_map<std::string, std::uint32_t> by_name_;
    std::unordered_map<std::string, std::uint32_t> builtins_;
    // The bare loop over whitespace and comments. `skip_node_` is that loop wrapped for use
    // between terms, and stays unset if no sequence or repetition needs it.
    std::uint32_t skip_loop_ = no_skip;
    std::uint32_t skip_node_ = no_skip;
    // In the fast forms, the set `WHITESPACE` is when the skip runs as one loop over bytes.
    std::optional<std::vector<vorn::SetMember>> whitespace_set_;
};

}  // namespace

// Position i here is the id that `Lowering::run` pairs with `rule_nodes[i]`, so the two orders
// must change together.
std::vector<std::string> rule_names(const std::vector<OptimizedRule>& rules,
                                    const std::vector<std::string>& used_builtins) {
    std::vector<std::string> names;
    names.reserve(rules.size() + 1);
    if (calls(used_builtins, "EOI")) {
        names.emplace_back("EOI");
    }
    for (const OptimizedRule& rule : rules) {
        names.push_back(rule.name);
    }
    return names;
}

// The `Lowering` lives only for this expression, so its references to the arguments hold. Literal
// text is copied into the program, whose nodes therefore do not point into `rules`.
Program lower(const std::vector<OptimizedRule>& rules,
              const std::vector<std::string>& used_builtins, const RuleNames& names,
              vorn_lower::Forms forms) {
    return Lowering(rules, used_builtins, names, forms).run();
}

}  // namespace vorn_vm
