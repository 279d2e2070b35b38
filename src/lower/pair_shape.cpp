// The pair-shape analysis: see Note [pair shapes].
//
// Each expression evaluates to a `Yield`: whether it can match at all and, per child rule, the
// runs ("slots") of that rule's pairs it makes, in order, each untagged or tagged and with its
// range of counts. Looked-through rule bodies are summarized once per rule and atomicity
// (`Key`); their summaries depend on each other along the calls that are looked through, so
// they are solved one strongly connected component at a time, callees first. A last pass
// evaluates every body once more with the summaries settled and reports the tag problems.

#include "lower/pair_shape.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "base/depth_guard.hpp"
#include "lower/pair_yield.hpp"
#include "lower/rule_shape.hpp"
#include "lower/skip_shape.hpp"
#include "meta/builtins.hpp"
#include "vorn/modes.hpp"

namespace vorn_lower {

namespace {

using vorn::Atomicity;
namespace parser = vorn_meta::parser;
using pair_yield::any_number;
using pair_yield::append;
using pair_yield::collapse_quietly;
using pair_yield::Count;
using pair_yield::either;
using pair_yield::exactly_one;
using pair_yield::is_fixed;
using pair_yield::Layout;
using pair_yield::same_runs;
using pair_yield::same_yield;
using pair_yield::saturating_add;
using pair_yield::Slot;
using pair_yield::SlotTag;
using pair_yield::unbounded;
using pair_yield::widen;
using pair_yield::Yield;

// ---- the analysis --------------------------------------------------------------------------

// The cardinality of a count whose `max` is above 0.
Cardinality cardinality_of(Count count) {
    // A max of 1 or less leaves the min to choose between the two single forms, so {0,1} is
    // optional and {1,1} is one. Anything larger loses its exact numbers: {2,5} becomes
    // one_or_more and {0,3} becomes many.
    if (count.max <= 1) {
        return count.min == 0 ? Cardinality::optional : Cardinality::one;
    }
    return count.min == 0 ? Cardinality::many : Cardinality::one_or_more;
}

// A looked-through body: rule `rule` (its index) under `atomicity`.
struct Key {
    // An index into the rule vector that the analysis was built on, so a key has meaning only
    // together with that vector.
    std::size_t rule = 0;
    Atomicity atomicity = Atomicity::NonAtomic;

    // Keys are map and set keys and have no equality operator, so code that needs to know whether
    // two keys are equal asks that neither is less than the other.
    friend bool operator<(const Key& a, const Key& b) {
        return a.rule != b.rule ? a.rule < b.rule : a.atomicity < b.atomicity;
    }
};

// What calling a rule does under some atomicity: whether it makes its own pair, and the
// atomicity its body runs under (see Note [rule wrappers]).
struct CallEffect {
    // False means that the call is looked through: the pairs of the body then belong to the
    // caller.
    bool makes_pair = false;
    Atomicity body = Atomicity::NonAtomic;
};

// Runs through the wrappers in order, carrying the atomicity along, so their order decides the
// result. From a non-atomic caller, a Rule wrapper followed by one that sets Atomic gives a pair
// with an atomic body; the same two the other way round give no pair, because the body is already
// Atomic when Rule is reached.
CallEffect call_effect(const parser::ParserRule& rule, Atomicity caller) {
    CallEffect effect{false, caller};
    for (const Wrapper& wrapper : rule_shape(rule.ty, rule.name).wrappers) {
        switch (wrapper.kind) {
            case Wrapper::Kind::Rule:
                effect.makes_pair = effect.body != Atomicity::Atomic;
                break;
            case Wrapper::Kind::Atomic:
                effect.body = wrapper.atomicity;
                break;
        }
    }
    return effect;
}

// Asks only whether a Rule wrapper is there, whatever the atomicity. It picks the rules that get a
// shape of their own, while call_effect decides about one particular call.
bool makes_pairs(const parser::ParserRule& rule) {
    const std::vector<Wrapper> wrappers = rule_shape(rule.ty, rule.name).wrappers;
    return std::any_of(wrappers.begin(), wrappers.end(),
                       [](const Wrapper& wrapper) { return wrapper.kind == Wrapper::Kind::Rule; });
}

// The operands of the chain of `Binary` nodes `node` heads, left to right. A tagged link is an
// operand of its own: its tag covers the whole of it.
template <class Binary>
std::vector<const parser::ParserNode*> chain_operands(const parser::ParserNode& node) {
    // Walks the chain with an explicit stack instead of recursion, so a long chain does not deepen
    // the call stack.
    std::vector<const parser::ParserNode*> operands;
    std::vector<const parser::ParserNode*> pending{&node};
    while (!pending.empty()) {
        const parser::ParserNode* at = pending.back();
        pending.pop_back();
        const auto* link = std::get_if<Binary>(&at->expr);
        // The tags of the head node do not stop the walk, since evaluate applies them to the whole
        // result afterwards. Without that exception a tagged chain would come back as its own
        // single operand, and evaluating it would recurse without end.
        if (link != nullptr && (at == &node || at->tags.empty())) {
            // The right side is pushed first so that the left one is popped first. For a ~ (b ~ c)
            // the operands come out as a, b, c.
            pending.push_back(&*link->right);
            pending.push_back(&*link->left);
        } else {
            operands.push_back(at);
        }
    }
    return operands;
}

// Computes the pair shapes of a whole grammar in two phases that share the same evaluation code.
// While solve fills summaries_, collecting_ is false and nothing is reported, because the yields
// are still provisional; run then turns it on and evaluates each summarized body again. Evaluation
// does not descend into called rules: call reads their summaries, so solve has to have entered
// every key that a body can ask for. An object serves one run, which moves the problems out at its
// end.
class Analysis {
  public:
    explicit Analysis(const std::vector<parser::ParserRule>& rules) : rules_(rules) {
        for (std::size_t i = 0; i < rules.size(); ++i) {
            // emplace keeps the first entry, so of two rules with the same name the earlier one is
            // the one that calls resolve to.
            by_name_.emplace(rules[i].name, i);
        }
    }

    GrammarShape run() {
        std::vector<Key> roots;
        for (std::size_t i = 0; i < rules_.size(); ++i) {
            if (makes_pairs(rules_[i])) {
                // The shape of a rule is worked out for a call from non-atomic code, with the body
                // atomicity that such a call gives it.
                roots.push_back(Key{i, call_effect(rules_[i], Atomicity::NonAtomic).body});
            }
        }
        solve(roots);

        // The last pass: every body once more, now that the summaries are settled, reporting
        // what it finds; the skip's pairs are gathered again to report its tags too.
        collecting_ = true;
        skip_.reset();
        std::map<Key, Yield> last;
        // Evaluating a body only looks summaries up and does not insert any, so the map can be
        // walked meanwhile. The new yields go into a separate map, which leaves the settled
        // summaries in place for the bodies still to come.
        for (const auto& [key, summary] : summaries_) {
            Yield yield = evaluate_body(key);
            report_lost_tags(summary, yield);
            last.emplace(key, std::move(yield));
        }
        GrammarShape shape;
        // solve has entered every root into summaries_, so last.at finds each of them. Building
        // the shapes reports further tags, which is why tags are dropped in a separate loop once
        // all shapes exist: a tag in a silent rule may be fine in one caller and be reported for a
        // later one.
        for (const Key& root : roots) {
            shape.rules.push_back(rule_shape_of(root, last.at(root)));
        }
        // A tag that names no position somewhere names none anywhere.
        for (PairShape& rule : shape.rules) {
            drop_reported_tags(rule.children);
            std::vector<ShapeAlternative> distinct;
            for (ShapeAlternative& alternative : rule.alternatives) {
                drop_reported_tags(alternative.children);
                // Compared after the reported tags are gone, so two alternatives that differed
                // only in such a tag now count as the same. The first of equal ones is kept, in
                // source order.
                if (std::none_of(distinct.begin(), distinct.end(),
                                 [&alternative](const ShapeAlternative& seen) {
                                     return same_children(seen.children, alternative.children);
                                 })) {
                    distinct.push_back(std::move(alternative));
                }
            }
            rule.alternatives.clear();
            // With fewer than two distinct alternatives there is nothing to tell apart, and the
            // list stays empty.
            if (distinct.size() > 1) {
                rule.alternatives = std::move(distinct);
            }
        }
        // Problems were found in key order, not source order. Each offset is reported at most
        // once, so no two entries tie and the order is fully determined.
        std::sort(problems_.begin(), problems_.end(),
                  [](const TagProblem& a, const TagProblem& b) { return a.offset < b.offset; });
        shape.problems = std::move(problems_);
        return shape;
    }

  private:
    // ---- solving the summaries -------------------------------------------------------------

    // The looked-through call of rule `name` under `caller`, if the call is one.
    [[nodiscard]] std::optional<Key> looked_through(std::string_view name, Atomicity caller) const {
        const auto at = by_name_.find(name);
        if (at == by_name_.end()) {
            return std::nullopt;
        }
        // The callee's body atomicity depends on the caller, so one silent rule can lead to
        // different keys from different callers and is then summarized once for each.
        const CallEffect effect = call_effect(rules_[at->second], caller);
        if (effect.makes_pair) {
            return std::nullopt;
        }
        return Key{at->second, effect.body};
    }

    // The keys the skip's rules are looked through at, outside atomic regions.
    [[nodiscard]] std::vector<Key> skip_keys() const {
        // A skip rule that makes its own pair, or that the grammar does not define, adds no key:
        // there is no summary to read for it.
        std::vector<Key> keys;
        for (const std::string_view name : {whitespace_rule, comment_rule}) {
            if (std::optional<Key> key = looked_through(name, Atomicity::NonAtomic)) {
                keys.push_back(*key);
            }
        }
        return keys;
    }

    // The keys whose summaries the body of `key` reads.
    [[nodiscard]] std::vector<Key> callees(const Key& key) const {
        // Collects the calls anywhere in the body, also those inside predicates, which evaluation
        // does not enter. An extra edge only costs a summary, whereas a missing one would make the
        // lookup in call throw.
        std::vector<Key> out = rules_[key.rule].node.filter_map_top_down(
            [this, &key](const parser::ParserNode& node) -> std::optional<Key> {
                const auto* call = std::get_if<parser::Identifier>(&node.expr);
                return call == nullptr ? std::nullopt : looked_through(call->name, key.atomicity);
            });
        // Sequences and repetitions put the skip in only where the atomicity is NonAtomic, and a
        // body keeps one atomicity throughout, so other keys do not depend on the skip rules.
        if (key.atomicity == Atomicity::NonAtomic) {
            const std::vector<Key> skips = skip_keys();
            out.insert(out.end(), skips.begin(), skips.end());
        }
        return out;
    }

    // Summarizes every key reachable from `roots`, one strongly connected component of the
    // call graph at a time, each after the components it calls (Tarjan's algorithm, with its
    // stack of frames on the heap).
    void solve(const std::vector<Key>& roots) {
        // One suspended visit: the key, the keys it reads, and the position of the next edge to
        // follow when the visit resumes.
        struct Frame {
            Key key;
            std::vector<Key> edges;
            std::size_t next = 0;
        };
        std::map<Key, std::size_t> order;  // discovery order
        // The lowest discovery number known to be reachable from a key within the unfinished part
        // of the graph. A key whose low stays equal to its own number is the first-entered member
        // of its component.
        std::map<Key, std::size_t> low;
        std::set<Key> on_stack;
        std::vector<Key> stack;
        std::size_t counter = 0;
        for (const Key& root : roots) {
            if (order.count(root) != 0) {
                continue;
            }
            std::vector<Frame> frames;
            const auto enter = [&](const Key& key) {
                order[key] = low[key] = counter++;
                stack.push_back(key);
                on_stack.insert(key);
                frames.push_back(Frame{key, callees(key), 0});
            };
            enter(root);
            while (!frames.empty()) {
                Frame& frame = frames.back();
                if (frame.next < frame.edges.size()) {
                    // Copied and advanced before enter is called, because enter pushes onto frames
                    // and may move its elements, which leaves the frame reference dangling. The
                    // continue below fetches it afresh.
                    const Key next = frame.edges[frame.next++];
                    if (order.count(next) == 0) {
                        enter(next);
                    } else if (on_stack.count(next) != 0) {
                        // Only keys still on the stack count. One that has left it belongs to a
                        // finished component, and lowering low through it would wrongly tie the
                        // two together.
                        low[frame.key] = std::min(low[frame.key], order[next]);
                    }
                    continue;
                }
                const Key key = frame.key;
                // Worked out before the frame is popped, since it reads the frame's edges. A
                // component of one key looks the same whether or not the key calls itself, and
                // summarize needs to know which it is.
                const bool self_call =
                    std::any_of(frame.edges.begin(), frame.edges.end(),
                                [&key](const Key& edge) { return !(edge < key) && !(key < edge); });
                frames.pop_back();
                if (!frames.empty()) {
                    // Hands the result to the caller, as the recursive form would on return. If r
                    // (0) calls s (1) and s calls r, low of s drops to 0, so s closes no
                    // component; back in r, low is 0 and equals its number, and both are popped
                    // together.
                    low[frames.back().key] = std::min(low[frames.back().key], low[key]);
                }
                if (low[key] != order[key]) {
                    continue;
                }
                std::vector<Key> component;
                Key member;
                // Everything above key on the stack was entered after it and belongs to its
                // component, so popping ends with key itself.
                do {
                    member = stack.back();
                    stack.pop_back();
                    on_stack.erase(member);
                    component.push_back(member);
                } while (member < key || key < member);
                summarize(component, self_call);
            }
        }
    }

    // Settles the summaries of one component, whose callees outside it are settled.
    void summarize(const std::vector<Key>& component, bool self_call) {
        // Without recursion, all that the body reads is already settled, so one evaluation is
        // exact and nothing needs widening.
        if (component.size() == 1 && !self_call) {
            summaries_[component.front()] = evaluate_body(component.front());
            return;
        }
        for (const Key& key : component) {
            // Members read each other's summaries, so every one needs an entry before the first
            // evaluation. Starting from "cannot match" lets the recursive alternatives drop out of
            // the first rounds until some alternative matches without them.
            summaries_[key] = Yield::never();
        }
        bool changed = true;
        while (changed) {
            changed = false;
            for (const Key& key : component) {
                // A map reference stays valid while other entries change, and the result is stored
                // at once, so later members of the same round already see it. The loop ends after
                // a round in which no member's summary changed.
                Yield& old = summaries_[key];
                Yield next = widen(old, evaluate_body(key));
                if (!same_yield(old, next)) {
                    old = std::move(next);
                    changed = true;
                }
            }
        }
    }

    // ---- evaluating expressions ------------------------------------------------------------

    Yield evaluate_body(const Key& key) {
        const std::string_view saved = holder_;
        // Tags met during the evaluation are recorded under this rule, also when they later show
        // up in the pair of a caller.
        holder_ = rules_[key.rule].name;
        Yield yield = evaluate(rules_[key.rule].node, key.atomicity);
        holder_ = saved;
        return yield;
    }

    Yield evaluate(const parser::ParserNode& node, Atomicity atomicity) {
        // Held across the recursion into nested expressions. A chain of sequence or choice links
        // takes one level for all its operands, because chain_operands flattens it first.
        const vorn_base::DepthGuard guard;
        Yield yield = evaluate_untagged(node, atomicity);
        // Tags apply in order, and the first that takes hold wins: a second tag on the same node
        // finds the run already tagged and is reported.
        for (const vorn::Span& tag : node.tags) {
            apply_tag(yield, tag);
        }
        return yield;
    }

    Yield evaluate_untagged(const parser::ParserNode& node, Atomicity atomicity) {
        return std::visit(
            [this, &node, atomicity](const auto& expr) -> Yield {
                using T = std::decay_t<decltype(expr)>;
                if constexpr (std::is_same_v<T, parser::Sequence>) {
                    Yield yield;
                    bool first = true;
                    for (const parser::ParserNode* operand : chain_operands<T>(node)) {
                        // The skip stands between operands and not before the first, so a ~ b ~ c
                        // is put together as a, skip, b, skip, c.
                        if (!first && atomicity == Atomicity::NonAtomic) {
                            append(yield, skip());
                        }
                        first = false;
                        append(yield, evaluate(*operand, atomicity));
                    }
                    return yield;
                } else if constexpr (std::is_same_v<T, parser::Choice>) {
                    std::vector<Yield> alternatives;
                    for (const parser::ParserNode* operand : chain_operands<T>(node)) {
                        alternatives.push_back(evaluate(*operand, atomicity));
                    }
                    return merge(alternatives);
                } else if constexpr (std::is_same_v<T, parser::Optional>) {
                    return repeat(*expr.expr, Count{0, 1}, atomicity);
                } else if constexpr (std::is_same_v<T, parser::Repeat>) {
                    return repeat(*expr.expr, any_number, atomicity);
                } else if constexpr (std::is_same_v<T, parser::RepeatOnce>) {
                    return repeat(*expr.expr, Count{1, unbounded}, atomicity);
                } else if constexpr (std::is_same_v<T, parser::RepeatExact>) {
                    return repeat(*expr.expr, Count{expr.count, expr.count}, atomicity);
                } else if constexpr (std::is_same_v<T, parser::RepeatMin>) {
                    return repeat(*expr.expr, Count{expr.min, unbounded}, atomicity);
                } else if constexpr (std::is_same_v<T, parser::RepeatMax>) {
                    return repeat(*expr.expr, Count{0, expr.max}, atomicity);
                } else if constexpr (std::is_same_v<T, parser::RepeatMinMax>) {
                    // A minimum above the maximum means the maximum.
                    return repeat(*expr.expr, Count{std::min(expr.min, expr.max), expr.max},
                                  atomicity);
                } else if constexpr (std::is_same_v<T, parser::PositivePredicate> ||
                                     std::is_same_v<T, parser::NegativePredicate>) {
                    // The operand is not evaluated, so its tags would otherwise go unnoticed. A
                    // predicate still counts as able to match, with no pairs.
                    report_tags_in_predicate(*expr.expr);
                    return Yield{};
                } else if constexpr (std::is_same_v<T, parser::Push>) {
                    return evaluate(*expr.expr, atomicity);
                } else if constexpr (std::is_same_v<T, parser::Identifier>) {
                    return call(expr.name, node.span.start(), atomicity);
                } else {
                    static_assert(vorn_meta::nodes::is_leaf_v<T>);
                    return Yield{};
                }
            },
            node.expr);
    }

    Yield call(std::string_view name, std::size_t use, Atomicity atomicity) {
        // The grammar's own rules are looked up first, so one with the name of a builtin takes its
        // place.
        const auto at = by_name_.find(name);
        bool pair = false;
        if (at != by_name_.end()) {
            const CallEffect effect = call_effect(rules_[at->second], atomicity);
            if (!effect.makes_pair) {
                // A copy of the callee's summary, tags included. This is how a tag written in a
                // silent rule reaches the pairs of its callers, once for each call.
                return summaries_.at(Key{at->second, effect.body});
            }
            pair = true;
        } else if (const vorn_meta::FixedBuiltin* builtin = vorn_meta::find_fixed_builtin(name)) {
            pair = builtin->kind == vorn_meta::BuiltinKind::EndOfInput &&
                   atomicity != Atomicity::Atomic;
        }
        Yield yield;
        if (pair) {
            const std::string_view rule = at != by_name_.end()
                                              ? std::string_view(rules_[at->second].name)
                                              : vorn_meta::find_fixed_builtin(name)->name;
            // A call that makes a pair adds exactly one, whatever the body does inside; the body's
            // pairs are children of that pair and do not appear here.
            yield.layout(rule).slots.push_back(Slot{exactly_one, use, std::nullopt});
        }
        return yield;
    }

    // What the implicit skip makes, outside atomic regions: every pair its rules make, any
    // number of times.
    const Yield& skip() {
        if (!skip_) {
            Yield yield;
            for (const std::string_view name : {whitespace_rule, comment_rule}) {
                if (by_name_.count(name) != 0) {
                    // No call is written in the grammar for the skip, so the start of the rule's
                    // own definition serves as the place of use.
                    append(yield, call(name, rules_[by_name_.at(name)].span.start(),
                                       Atomicity::NonAtomic));
                }
            }
            for (Layout& layout : yield.layouts) {
                collapse(layout, "the implicit skip makes it any number of times");
                // Collapsing leaves one run, so front() is the whole layout. The multiplication
                // lets the count range from none upwards, as the skip may run zero times.
                layout.slots.front().count = layout.slots.front().count * any_number;
            }
            skip_ = std::move(yield);
        }
        return *skip_;
    }

    // `e` repeated `times` times.
    Yield repeat(const parser::ParserNode& e, Count times, Atomicity atomicity) {
        Yield yield = evaluate(e, atomicity);
        // An operand that cannot match still allows zero rounds, which match with no pairs. If at
        // least one round is required, the repetition cannot match either.
        if (!yield.matches) {
            return times.min == 0 ? Yield{} : Yield::never();
        }
        for (Layout& layout : yield.layouts) {
            // Two rounds of an x-run, tagged #t, followed by a plain x-run would give t, plain, t,
            // plain: the tagged pairs are no longer together, so the runs have to become one.
            if (layout.slots.size() > 1 && times.max > 1) {
                collapse(layout, "it is repeated together with other " + std::string(layout.rule) +
                                     " pairs");
            }
            if (layout.slots.size() == 1) {
                layout.settle();
                layout.slots.front().count = layout.slots.front().count * times;
            } else if (times.min == 0) {
                // At most once: the runs come together or not at all.
                layout.all_or_none = true;
            }
        }
        if (atomicity == Atomicity::NonAtomic && times.max > 1) {
            // The skip's pairs come between the rounds: where it makes pairs of a rule that the
            // rounds make too, they interleave.
            for (const Layout& skipped : skip().layouts) {
                // Only rules made by both the rounds and the skip are affected. For other rules
                // the pairs in between do not disturb the order, since runs are kept per child
                // rule.
                if (Layout* layout = yield.find(skipped.rule)) {
                    collapse(*layout, "the implicit skip places " + std::string(skipped.rule) +
                                          " pairs between its rounds");
                }
            }
            // Appended once, not once per gap, because the skip's counts already stand for any
            // number of times.
            append(yield, skip());
        }
        return yield;
    }

    // The alternatives of a choice, merged.
    Yield merge(const std::vector<Yield>& alternatives) {
        Yield merged = Yield::never();
        // Alternatives that cannot match are left out here and below, so they neither add pairs
        // nor make a rule's pairs look optional.
        std::size_t matching = 0;
        for (const Yield& alternative : alternatives) {
            if (!alternative.matches) {
                continue;
            }
            ++matching;
            merged.matches = true;
            for (const Layout& layout : alternative.layouts) {
                Layout& into = merged.layout(layout.rule);
                // An empty slot list means the layout was created just now, so the first
                // alternative with this rule is taken over as it is, tags included.
                if (into.slots.empty()) {
                    into = layout;
                } else if (same_runs(into, layout)) {
                    for (std::size_t k = 0; k < into.slots.size(); ++k) {
                        into.slots[k].count = either(into.slots[k].count, layout.slots[k].count);
                        into.slots[k].use = std::min(into.slots[k].use, layout.slots[k].use);
                    }
                    into.all_or_none = into.all_or_none || layout.all_or_none;
                } else {
                    const std::string why = "other alternatives of a choice make " +
                                            std::string(layout.rule) + " pairs otherwise";
                    // A copy, since collapsing changes the layout and the alternatives are still
                    // read further down. Both sides become a single run before their counts are
                    // joined, and the earlier use is kept as the place to point to.
                    Layout other = layout;
                    collapse(into, why);
                    collapse(other, why);
                    into.slots.front().count =
                        either(into.slots.front().count, other.slots.front().count);
                    into.slots.front().use =
                        std::min(into.slots.front().use, other.slots.front().use);
                }
            }
        }
        // A rule missing from some alternative may make no pairs at all.
        for (Layout& layout : merged.layouts) {
            std::size_t present = 0;
            for (const Yield& alternative : alternatives) {
                if (alternative.matches && alternative.index.count(layout.rule) != 0) {
                    ++present;
                }
            }
            // For a / b, two alternatives match but each rule is present in only one of them, so 1
            // < 2 marks both as possibly absent.
            if (present < matching) {
                layout.all_or_none = true;
            }
        }
        return merged;
    }

    // Makes `layout` one untagged run, reporting the tags it drops with `why`.
    void collapse(Layout& layout, const std::string& why) {
        // The tags are reported before the collapse, as they are gone from the slots afterwards.
        for (const Slot& slot : layout.slots) {
            if (slot.tag) {
                report(*slot.tag, "names no position: " + why);
            }
        }
        collapse_quietly(layout);
    }
    // The tag written as `tag` in the body being evaluated.
    [[nodiscard]] SlotTag slot_tag(const vorn::Span& tag) const {
        // The tag's text loses its first character here, and messages put the # back. The start
        // offset identifies the tag from then on, while names may repeat.
        return SlotTag{tag.as_str().substr(1), tag.start(), holder_};
    }

    // Tags what `yield` makes with `tag`, when it can.
    void apply_tag(Yield& yield, const vorn::Span& tag) {
        const SlotTag named = slot_tag(tag);
        // Nothing is reported for an expression that cannot match: it has no pairs that a tag
        // could miss.
        if (!yield.matches) {
            return;
        }
        // A tag names pairs of one child rule, so exactly one layout has to be there. With none
        // there is nothing to name, and with several there is no single run to put the tag on.
        if (yield.layouts.empty()) {
            report(named, "names no children: the expression it tags makes no pairs");
            return;
        }
        if (yield.layouts.size() > 1) {
            std::string rules;
            for (const Layout& layout : yield.layouts) {
                rules += rules.empty() ? "" : ", ";
                rules += layout.rule;
            }
            report(named,
                   "names no position: the expression it tags makes pairs of several "
                   "rules (" +
                       rules + ")");
            return;
        }
        Layout& layout = yield.layouts.front();
        // An inner tag keeps its place and the outer one is reported, as a run holds only one tag.
        for (const Slot& slot : layout.slots) {
            if (slot.tag) {
                report(named, "names no position of its own: its " + std::string(layout.rule) +
                                  " pairs are tagged #" + std::string(slot.tag->name) + " already");
                return;
            }
        }
        // No slot is tagged at this point, so making them one run loses no tag, and the new tag
        // covers all the pairs of the expression.
        collapse_quietly(layout);
        layout.slots.front().tag = named;
    }

    void report_tags_in_predicate(const parser::ParserNode& node) {
        const std::vector<std::vector<vorn::Span>> tagged =
            node.filter_map_top_down([](const parser::ParserNode& inner) {
                return inner.tags.empty() ? std::nullopt : std::optional(inner.tags);
            });
        for (const std::vector<vorn::Span>& tags : tagged) {
            for (const vorn::Span& tag : tags) {
                report(slot_tag(tag), "names no children: a predicate makes no pairs");
            }
        }
    }

    void report(const SlotTag& tag, const std::string& why) {
        // The order of the tests matters: while not collecting, the offset must not enter
        // reported_, or the tag would be dropped from the shapes without a message. Once
        // collecting, the first reason found for a tag is the one that is kept.
        if (!collecting_ || !reported_.insert(tag.offset).second) {
            return;
        }
        problems_.push_back(TagProblem{std::string(tag.holder), std::string(tag.name), tag.offset,
                                       "tag #" + std::string(tag.name) + " " + why});
    }

    // Reports the tags that a body's last evaluation keeps but its summary, widened in the
    // iteration over a recursion, has lost.
    void report_lost_tags(const Yield& summary, const Yield& last) {
        // Tags are matched by offset, so it does not matter in which slot or layout the summary
        // still holds them.
        std::set<std::size_t> kept;
        for (const Layout& layout : summary.layouts) {
            for (const Slot& slot : layout.slots) {
                if (slot.tag) {
                    kept.insert(slot.tag->offset);
                }
            }
        }
        for (const Layout& layout : last.layouts) {
            for (const Slot& slot : layout.slots) {
                if (slot.tag && kept.count(slot.tag->offset) == 0) {
                    report(*slot.tag, "names no position: the rule " +
                                          std::string(slot.tag->holder) +
                                          " holding it reaches itself through rules without "
                                          "pairs, which repeats its " +
                                          std::string(layout.rule) + " pairs");
                }
            }
        }
    }

    // ---- a rule's shape --------------------------------------------------------------------

    // The children of a pair made of `yield`, with the tags that name positions; reports the
    // others when `report_problems`.
    std::vector<ShapeChild> children_of(const Yield& yield, bool report_problems) {
        const bool collecting = collecting_;
        // Reporting can only be switched off here, not on. Tags that name no position are left out
        // of the children either way.
        collecting_ = collecting && report_problems;
        std::vector<ShapeChild> children;
        std::set<std::string_view> tags;
        // A silent rule's tag comes once per call of the rule.
        std::map<std::size_t, std::size_t> uses;
        for (const Layout& layout : yield.layouts) {
            for (const Slot& slot : layout.slots) {
                if (slot.tag) {
                    // If a silent rule with a tagged run is called twice, both slots carry the
                    // same offset and the count is 2, so the tag names no single place.
                    ++uses[slot.tag->offset];
                }
            }
        }
        for (const Layout& layout : yield.layouts) {
            const Count total = layout.total();
            if (total.max == 0) {
                continue;
            }
            // Each child rule first gets an untagged entry for all its pairs together; the tagged
            // entries after it describe parts of the same pairs and do not add to them.
            children.push_back(ShapeChild{
                std::string(layout.rule), cardinality_of(total), {}, layout.first_use(), 0});
            std::uint32_t before = 0;
            bool fixed = true;
            for (std::size_t k = 0; k < layout.slots.size(); ++k) {
                const Slot& slot = layout.slots[k];
                if (slot.tag && slot.count.max > 0) {
                    // Slots that can hold no pairs do not count as following, so a tag before them
                    // can still stand for all the rest.
                    const bool more_after = std::any_of(
                        layout.slots.begin() + static_cast<std::ptrdiff_t>(k) + 1,
                        layout.slots.end(), [](const Slot& later) { return later.count.max > 0; });
                    const std::string rule(layout.rule);
                    if (uses[slot.tag->offset] > 1) {
                        report(*slot.tag, "names no position: its " + rule +
                                              " pairs come in more than one place of the pair");
                    } else if (!fixed) {
                        report(*slot.tag, "names no position: a varying number of " + rule +
                                              " pairs comes before it");
                    } else if (!is_fixed(slot.count) && more_after) {
                        report(*slot.tag, "names no position: more " + rule +
                                              " pairs may follow its varying number of them");
                    } else if (slot.count.max > 1 && more_after) {
                        // A tag names one pair or all the rest: not a fixed run of several with
                        // more pairs of the rule after it.
                        report(*slot.tag, "names no position: more " + rule + " pairs follow its " +
                                              std::to_string(slot.count.max) + " of them");
                    } else if (!tags.insert(slot.tag->name).second) {
                        // Tag names are collected over all child rules of the pair, so two tags
                        // with the same name clash even on different rules.
                        report(*slot.tag, "names no position: the rule already has a tag #" +
                                              std::string(slot.tag->name));
                    } else {
                        // The index is the number of pairs of the same rule before the run. With
                        // slots counting 1, 2 and then a tagged any-number run, before goes 0, 1,
                        // 3 and fixed stays true, so the tag starts at index 3.
                        children.push_back(ShapeChild{rule, cardinality_of(layout.count_of(slot)),
                                                      std::string(slot.tag->name), slot.tag->offset,
                                                      before});
                    }
                }
                fixed = fixed && is_fixed(slot.count);
                // Adding the min suffices, because before is only used while fixed holds, when min
                // and max of all earlier slots agree.
                before = saturating_add(before, slot.count.min);
            }
        }
        collecting_ = collecting;
        return children;
    }

    static bool same_children(const std::vector<ShapeChild>& a, const std::vector<ShapeChild>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                          [](const ShapeChild& x, const ShapeChild& y) {
                              // Offsets are left out of the comparison: alternatives written in
                              // different places but with the same children count as equal.
                              return x.rule == y.rule && x.cardinality == y.cardinality &&
                                     x.tag == y.tag && x.index == y.index;
                          });
    }

    // The shape of the pairs of the rule of `root`, whose body makes `yield`, with the children
    // of each of its body's alternatives (not yet told apart).
    PairShape rule_shape_of(const Key& root, const Yield& yield) {
        const parser::ParserRule& rule = rules_[root.rule];
        PairShape shape;
        shape.rule = rule.name;
        shape.children = children_of(yield, true);
        // Only a body that is itself an untagged choice has alternatives to list. A tag on the
        // whole choice covers all of them at once.
        if (!std::holds_alternative<parser::Choice>(rule.node.expr) || !rule.node.tags.empty()) {
            return shape;
        }
        const bool collecting = collecting_;
        // The body has already been evaluated with reporting on. An alternative on its own may
        // keep a tag that the merged choice has lost; run takes it out afterwards through
        // reported_.
        collecting_ = false;
        holder_ = rule.name;
        for (const parser::ParserNode* operand : chain_operands<parser::Choice>(rule.node)) {
            const Yield alternative = evaluate(*operand, root.atomicity);
            if (!alternative.matches) {
                continue;
            }
            shape.alternatives.push_back(ShapeAlternative{children_of(alternative, false)});
        }
        collecting_ = collecting;
        return shape;
    }

    void drop_reported_tags(std::vector<ShapeChild>& children) const {
        children.erase(std::remove_if(children.begin(), children.end(),
                                      [this](const ShapeChild& child) {
                                          // Only tagged entries go. The untagged entry for the
                                          // rule remains, so its pairs stay in the shape.
                                          return !child.tag.empty() &&
                                                 reported_.count(child.offset) != 0;
                                      }),
                       children.end());
    }

    // A reference, not a copy: the names in by_name_ and holder_ are views into these rules, so
    // the vector has to outlive the analysis and stay unchanged.
    const std::vector<parser::ParserRule>& rules_;
    std::unordered_map<std::string_view, std::size_t> by_name_;
    std::map<Key, Yield> summaries_;
    std::optional<Yield> skip_;
    std::string_view holder_;
    bool collecting_ = false;
    // Offsets of the tags that have a problem. It guards against reporting a tag twice and also
    // decides which tags leave the shapes.
    std::set<std::size_t> reported_;
    std::vector<TagProblem> problems_;
};

}  // namespace

GrammarShape pair_shapes(const std::vector<parser::ParserRule>& rules) {
    return Analysis(rules).run();
}

std::string_view cardinality_name(Cardinality cardinality) noexcept {
    switch (cardinality) {
        case Cardinality::one:
            return "one";
        case Cardinality::optional:
            return "optional";
        case Cardinality::many:
            return "many";
        case Cardinality::one_or_more:
            return "one_or_more";
    }
    // Reached only for a value that no case lists, so that the function returns a name on every
    // path.
    return "one";
}

}  // namespace vorn_lower
