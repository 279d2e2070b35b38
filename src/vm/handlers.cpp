#include <cstddef>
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
// skip function has one handler per loop and fast path, each the runtime's implicit skip made
// for that shape, over callables that run the nodes of `WHITESPACE` and `COMMENT`. Sets of
// characters are no such shortcut of the interpreter's: they are nodes of the fast forms (Note
// [interpreted forms]), run by the state's own operations, as generated code runs them.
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

// The skip function (Note [the skip function] in src/generator): the runtime's implicit skip
// (Note [the skip loop] in the runtime) over the nodes of `WHITESPACE` and `COMMENT`,
// `children[0]` and `children[1]` (nullptr for a rule the grammar does not define), with its
// fast path. One handler per loop and fast path, so that each runs the runtime's code made for
// its own shape.

// What the skip's fast path is made of: its `SkipFunction`'s fast path and, for a
// `SkipComments`, the whitespace's fast form.
enum class SkipPath : std::uint8_t {
    None,                 // no fast path
    WhitespaceBytes,      // `SkipSet`: `set`
    WhitespaceLiterals,   // `SkipLiterals`: `literals`
    Comments,             // `SkipComments` without whitespace: `symbols`
    BytesAndComments,     // `SkipComments` with a `SkipSet`: `child->set`, `symbols`
    LiteralsAndComments,  // `SkipComments` with a `SkipLiterals`: `child->literals`, `symbols`
    NothingAt,            // `SkipQuiet`: `symbols`
};

// The `vorn::fast_skip` value of the skip node `node`, whose fast path is `path`.
template <SkipPath path>
auto fast_skip_of([[maybe_unused]] const Node& node) {
    if constexpr (path == SkipPath::None) {
        return vorn::fast_skip::None{};
    } else if constexpr (path == SkipPath::WhitespaceBytes) {
        return vorn::fast_skip::whitespace(*node.set);
    } else if constexpr (path == SkipPath::WhitespaceLiterals) {
        return vorn::fast_skip::whitespace(*node.literals);
    } else if constexpr (path == SkipPath::Comments) {
        return vorn::fast_skip::comments(*node.symbols);
    } else if constexpr (path == SkipPath::BytesAndComments) {
        return vorn::fast_skip::whitespace_and_comments(*node.child->set, *node.symbols);
    } else if constexpr (path == SkipPath::LiteralsAndComments) {
        return vorn::fast_skip::whitespace_and_comments(*node.child->literals, *node.symbols);
    } else {
        static_assert(path == SkipPath::NothingAt);
        return vorn::fast_skip::nothing_at(*node.symbols);
    }
}

// A callable that runs rule `index` of the skip node `node` where the skip loop calls the
// rule (`called`), else `vorn::no_skip_rule`. It reads the rule's node only when it runs, so
// that a fast path that settles the skip reads nothing it does not need.
template <bool called, std::size_t index>
auto skip_rule([[maybe_unused]] const Node& node) {
    if constexpr (called) {
        return [&node](State& state) { return run(*node.children[index], state); };
    } else {
        return vorn::no_skip_rule;
    }
}

template <bool whitespace, bool comment, SkipPath path>
bool skip_function(const Node& node, State& state) {
    return state.implicit_skip_with(skip_rule<whitespace, 0>(node), skip_rule<comment, 1>(node),
                                    fast_skip_of<path>(node));
}

bool skip_nothing(const Node&, State&) {
    return true;
}

// The handler of a skip whose loop calls `WHITESPACE` when `whitespace` and `COMMENT` when
// `comment`, with the fast path `fast` (`Call` for none) and, for a `SkipComments`, the
// whitespace's fast form `whitespace_fast` (`Call` for none): one of the fast paths the
// lowering makes for that loop (Note [the fast skip] in the runtime).
template <bool whitespace, bool comment>
Node::Handler skip_handler_of(Op fast, Op whitespace_fast) {
    if (fast == Op::Call) {
        return skip_function<whitespace, comment, SkipPath::None>;
    }
    if (fast == Op::SkipQuiet) {
        return skip_function<whitespace, comment, SkipPath::NothingAt>;
    }
    if constexpr (!comment) {
        if (fast == Op::SkipSet) {
            return skip_function<whitespace, comment, SkipPath::WhitespaceBytes>;
        }
        if (fast == Op::SkipLiterals) {
            return skip_function<whitespace, comment, SkipPath::WhitespaceLiterals>;
        }
    } else if constexpr (!whitespace) {
        if (fast == Op::SkipComments && whitespace_fast == Op::Call) {
            return skip_function<whitespace, comment, SkipPath::Comments>;
        }
    } else {
        if (fast == Op::SkipComments && whitespace_fast == Op::SkipSet) {
            return skip_function<whitespace, comment, SkipPath::BytesAndComments>;
        }
        if (fast == Op::SkipComments && whitespace_fast == Op::SkipLiterals) {
            return skip_function<whitespace, comment, SkipPath::LiteralsAndComments>;
        }
    }
    // The lowering makes no other fast path for this loop.
    vorn::detail::throw_unreachable();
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

}  // namespace

Node::Handler handler(vorn_lower::Op op, const Node& node) {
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
        case Op::Call:
        case Op::Skip:
        case Op::SkipFunction:
        case Op::SkipSet:
        case Op::SkipLiterals:
        case Op::SkipComments:
        case Op::SkipQuiet:
            // Resolved when linking, or the skip function (whose handler is `skip_handler`'s)
            // and its fast paths, which it reads: never run as nodes of their own.
            break;
    }
    return any;
}

Node::Handler skip_handler(vorn_lower::SkipShape shape, vorn_lower::Op fast,
                           vorn_lower::Op whitespace_fast) {
    switch (shape) {
        case vorn_lower::SkipShape::None:
            return skip_nothing;
        case vorn_lower::SkipShape::WhitespaceOnly:
            return skip_handler_of<true, false>(fast, whitespace_fast);
        case vorn_lower::SkipShape::CommentOnly:
            return skip_handler_of<false, true>(fast, whitespace_fast);
        case vorn_lower::SkipShape::Both:
            return skip_handler_of<true, true>(fast, whitespace_fast);
    }
    vorn::detail::throw_unreachable();
}

}  // namespace vorn_vm
