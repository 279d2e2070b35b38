#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "vm/handlers.hpp"

namespace vorn_vm {

namespace {

using State = vorn::ParserState<Rule>;
using vorn_lower::Op;

// Note [interpreter dispatch]
// Each node carries a pointer to its handler, a small function that makes the node's one call
// of the parser state with the state's combinators inlined into it, and runs its children
// through their own handlers: one indirect call per node, nothing looked up, nothing
// allocated. Keeping handlers small keeps their prologues short, which is most of what a call
// costs; a single `switch` over every operation would save and restore the registers of the
// largest case on every node.
//
// A few handlers are the same call made cheaper for a shape known when linking: a literal of
// one to four bytes compares with a length the compiler knows, not through `memcmp`, and the
// skip function has one handler per fast path. Sets of characters are no such shortcut of the
// interpreter's: they are nodes of the fast forms (Note [interpreted forms]), run by the
// state's own operations, as generated code runs them.
//
// Recursion through the counted combinators is bounded by the state's depth limit. The three
// kinds of node that recurse without one (choices, pushes and stack restores, which a grammar
// may nest arbitrarily deep) ask the state whether the depth limit is reached before going
// down, so that no grammar and no input can overflow the stack.

inline bool run(const Node& node, State& state) {
    return node.run(node, state);
}

bool string(const Node& node, State& state) {
    return state.match_string(std::string_view(node.text, node.size));
}

template <std::size_t N>
bool short_string(const Node& node, State& state) {
    return state.match_string(std::string_view(node.text, N));
}

bool insensitive(const Node& node, State& state) {
    return state.match_insensitive(std::string_view(node.text, node.size));
}

bool range(const Node& node, State& state) {
    return state.match_range(static_cast<char32_t>(node.first), static_cast<char32_t>(node.last));
}

bool char_by(const Node& node, State& state) {
    return state.match_char_by(node.predicate);
}

bool any(const Node&, State& state) {
    return state.skip(1);
}

bool start_of_input(const Node&, State& state) {
    return state.start_of_input();
}

bool end_of_input(const Node&, State& state) {
    return state.end_of_input();
}

bool peek(const Node&, State& state) {
    return state.stack_peek();
}

bool peek_all(const Node&, State& state) {
    return state.stack_match_peek();
}

bool pop(const Node&, State& state) {
    return state.stack_pop();
}

bool pop_all(const Node&, State& state) {
    return state.stack_match_pop();
}

bool drop(const Node&, State& state) {
    return state.stack_drop();
}

bool peek_slice(const Node& node, State& state) {
    const std::optional<std::int32_t> end =
        node.flag != 0 ? std::optional<std::int32_t>(static_cast<std::int32_t>(node.last))
                       : std::nullopt;
    return state.stack_match_peek_slice(static_cast<std::int32_t>(node.first), end,
                                        vorn::MatchDir::BottomToTop);
}

bool skip_until(const Node& node, State& state) {
    return state.skip_until(node.size == 0 ? nullptr : node.strings, node.size);
}

bool lookahead(const Node& node, State& state) {
    return state.lookahead(node.flag != 0,
                           [&node](State& inner) { return run(*node.child, inner); });
}

// The and-chain of a node's children.
inline bool all(const Node& node, State& state) {
    const Node* const* child = node.children;
    const Node* const* const end = child + node.size;
    for (; child != end; ++child) {
        if (!run(**child, state)) {
            return false;
        }
    }
    return true;
}

bool sequence(const Node& node, State& state) {
    return state.sequence([&node](State& inner) { return all(node, inner); });
}

bool and_chain(const Node& node, State& state) {
    return all(node, state);
}

bool choice(const Node& node, State& state) {
    if (!state.within_depth_limit()) {
        return false;
    }
    const Node* const* child = node.children;
    const Node* const* const end = child + node.size;
    for (; child != end; ++child) {
        if (run(**child, state)) {
            return true;
        }
    }
    return false;
}

bool optional(const Node& node, State& state) {
    return state.optional([&node](State& inner) { return run(*node.child, inner); });
}

bool repeat(const Node& node, State& state) {
    return state.repeat([&node](State& inner) { return run(*node.child, inner); });
}

bool push(const Node& node, State& state) {
    if (!state.within_depth_limit()) {
        return false;
    }
    return state.stack_push([&node](State& inner) { return run(*node.child, inner); });
}

bool restore_on_err(const Node& node, State& state) {
    if (!state.within_depth_limit()) {
        return false;
    }
    return state.restore_on_err([&node](State& inner) { return run(*node.child, inner); });
}

bool rule(const Node& node, State& state) {
    return state.rule(node.rule, [&node](State& inner) { return run(*node.child, inner); });
}

bool atomic(const Node& node, State& state) {
    return state.atomic(static_cast<vorn::Atomicity>(node.flag),
                        [&node](State& inner) { return run(*node.child, inner); });
}

bool match_set(const Node& node, State& state) {
    return state.match_set(*node.set);
}

bool match_literals(const Node& node, State& state) {
    return state.match_literals(*node.literals);
}

bool repeat_set(const Node& node, State& state) {
    return state.repeat_set(*node.set);
}

bool repeat_not_set(const Node& node, State& state) {
    return state.repeat_not_set(*node.set);
}

bool repeat_set_or(const Node& node, State& state) {
    return state.repeat_set_or(*node.set,
                               [&node](State& inner) { return run(*node.child, inner); });
}

bool repeat_not_set_or(const Node& node, State& state) {
    return state.repeat_not_set_or(*node.set,
                                   [&node](State& inner) { return run(*node.child, inner); });
}

// `repeat_until` through the state's own entry, as generated code runs it.
bool repeat_until(const Node& node, State& state) {
    return state.repeat_until(node.strings, node.size);
}

// The bare combinators (Note [bare combinators] in the runtime) and the atomic-or form.
bool bare_sequence(const Node& node, State& state) {
    return state.bare_sequence([&node](State& inner) { return all(node, inner); });
}

bool bare_optional(const Node& node, State& state) {
    return state.bare_optional([&node](State& inner) { return run(*node.child, inner); });
}

bool bare_repeat(const Node& node, State& state) {
    return state.bare_repeat([&node](State& inner) { return run(*node.child, inner); });
}

bool bare_atomic(const Node& node, State& state) {
    return state.bare_atomic(static_cast<vorn::Atomicity>(node.flag),
                             [&node](State& inner) { return run(*node.child, inner); });
}

bool atomic_or(const Node& node, State& state) {
    return run(*node.children[state.atomic_fast_paths() ? 0 : 1], state);
}

bool guard(const Node& node, State& state) {
    if (state.fails_at(*node.symbols)) {
        return node.flag != 0;
    }
    return run(*node.child, state);
}

// The skip function (Note [the skip function]): where the state is non-atomic, the fast path
// of its kind (Note [the fast skip]), `fast`, which tells whether it settled the skip, and
// else the plain loop `child`.
template <class Fast>
inline bool skip_after(const Node& node, State& state, Fast&& fast) {
    if (state.atomicity() != vorn::Atomicity::NonAtomic || fast()) {
        return true;
    }
    return state.implicit_skip([&node](State& inner) { return run(*node.child, inner); });
}

bool skip_plain(const Node& node, State& state) {
    return skip_after(node, state, [] { return false; });
}

bool skip_by_set(const Node& node, State& state) {
    return skip_after(node, state, [&] { return state.fast_paths() && state.skip_set(*node.set); });
}

bool skip_by_literals(const Node& node, State& state) {
    return skip_after(node, state,
                      [&] { return state.fast_paths() && state.skip_literals(*node.literals); });
}

// `children` the whitespace's fast form (or nullptr) and the comment, `symbols` where no
// comment starts.
bool skip_comments(const Node& node, State& state) {
    return skip_after(node, state, [&] {
        if (!state.fast_paths()) {
            return false;
        }
        const Node* whitespace = node.children[0];
        const Node& comment = *node.children[1];
        for (;;) {
            if (whitespace != nullptr) {
                static_cast<void>(run(*whitespace, state));
            }
            if (state.fails_at(*node.symbols) || !run(comment, state)) {
                return true;
            }
        }
    });
}

bool skip_quiet(const Node& node, State& state) {
    return skip_after(node, state, [&] { return state.fails_at(*node.symbols); });
}

// The whitespace's fast forms inside `skip_comments`.
bool skip_set(const Node& node, State& state) {
    return state.skip_set(*node.set);
}

bool skip_literals(const Node& node, State& state) {
    return state.skip_literals(*node.literals);
}

Node::Handler string_handler(const Node& node) {
    switch (node.size) {
        case 1:
            return short_string<1>;
        case 2:
            return short_string<2>;
        case 3:
            return short_string<3>;
        case 4:
            return short_string<4>;
        default:
            return string;
    }
}

// The skip function's handler for its fast path `fast` (`Call` for none).
Node::Handler skip_handler(Op fast) {
    if (fast == Op::SkipSet) {
        return skip_by_set;
    }
    if (fast == Op::SkipLiterals) {
        return skip_by_literals;
    }
    if (fast == Op::SkipComments) {
        return skip_comments;
    }
    if (fast == Op::SkipQuiet) {
        return skip_quiet;
    }
    return skip_plain;
}

}  // namespace

Node::Handler handler(vorn_lower::Op op, vorn_lower::Op fast, const Node& node) {
    switch (op) {
        case Op::String:
            return string_handler(node);
        case Op::Insensitive:
            return insensitive;
        case Op::Range:
            return range;
        case Op::CharBy:
            return char_by;
        case Op::Any:
            return any;
        case Op::StartOfInput:
            return start_of_input;
        case Op::EndOfInput:
            return end_of_input;
        case Op::Peek:
            return peek;
        case Op::PeekAll:
            return peek_all;
        case Op::Pop:
            return pop;
        case Op::PopAll:
            return pop_all;
        case Op::Drop:
            return drop;
        case Op::PeekSlice:
            return peek_slice;
        case Op::SkipUntil:
            return skip_until;
        case Op::Lookahead:
            return lookahead;
        case Op::Sequence:
            return sequence;
        case Op::And:
            return and_chain;
        case Op::Choice:
            return choice;
        case Op::Optional:
            return optional;
        case Op::Repeat:
            return repeat;
        case Op::Push:
            return push;
        case Op::RestoreOnErr:
            return restore_on_err;
        case Op::Rule:
            return rule;
        case Op::Atomic:
            return atomic;
        case Op::MatchSet:
            return match_set;
        case Op::MatchLiterals:
            return match_literals;
        case Op::RepeatSet:
            return repeat_set;
        case Op::RepeatNotSet:
            return repeat_not_set;
        case Op::RepeatSetOr:
            return repeat_set_or;
        case Op::RepeatNotSetOr:
            return repeat_not_set_or;
        case Op::RepeatUntil:
            return repeat_until;
        case Op::Guard:
            return guard;
        case Op::BareSequence:
            return bare_sequence;
        case Op::BareOptional:
            return bare_optional;
        case Op::BareRepeat:
            return bare_repeat;
        case Op::BareAtomic:
            return bare_atomic;
        case Op::AtomicOr:
            return atomic_or;
        case Op::SkipFunction:
            return skip_handler(fast);
        case Op::SkipSet:
            return skip_set;
        case Op::SkipLiterals:
            return skip_literals;
        case Op::Call:
        case Op::Skip:
        case Op::SkipComments:
        case Op::SkipQuiet:
            // Resolved or folded into the skip function when linking: never run.
            break;
    }
    return any;
}

}  // namespace vorn_vm
