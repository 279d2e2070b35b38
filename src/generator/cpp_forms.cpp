/*
 * Assembles the layout documents for the C++ shapes the generator emits, each function wrapping
 * finished pieces in a larger document. Closures and member functions without locals share one
 * block shape, while argument lists and operator chains mostly share one way of joining operands.
 * Documents taken by value are moved into the result, and fixed pieces are function-local statics,
 * built on first use and reused by later calls.
 */
#include "generator/cpp_forms.hpp"

#include <utility>

namespace vorn_generator {

namespace {

// Pieces that every shape uses, made once and shared: a `Doc` is immutable.
const Doc& line() {
    static const Doc piece = Doc::pinned(Doc::line());
    return piece;
}

// `⟨head⟩ { return ⟨body⟩; }`: one line if it fits, else the statement on a line of its own,
// indented, and the brace closing at the indentation of the head. `head_brace` ends in ` {`.
Doc return_block(Doc head_brace, Doc body) {
    static const Doc return_keyword = Doc::pinned(Doc("return "));
    static const Doc semicolon = Doc::pinned(Doc(";"));
    static const Doc closing_brace = Doc::pinned(Doc("}"));
    // Both breaks belong to this one group, so they change together: either `{ return x; }` or
    // three lines. The second stands outside the nest, which brings the brace back to the head's
    // indentation.
    return Doc::group(Doc::concat_of(
        std::move(head_brace),
        Doc::nest(Doc::concat_of(line(), return_keyword, std::move(body), semicolon)), line(),
        closing_brace));
}

// The operands with `separator` (which ends in a possible line break) between each two.
Doc chain(std::vector<Doc> operands, const Doc& separator) {
    std::vector<Doc> items;
    items.reserve(operands.size() * 2);
    for (Doc& operand : operands) {
        // Empty only before the first operand, so operands and separators alternate: three
        // operands give five items, starting and ending with an operand.
        if (!items.empty()) {
            items.push_back(separator);
        }
        items.push_back(std::move(operand));
    }
    return Doc::fill(std::move(items));
}

}  // namespace

Doc closure(Doc body) {
    static const Doc head = Doc::pinned(Doc::text({"[](", state_parameter, ") {"}));
    return return_block(head, std::move(body));
}

Doc call(std::string_view callee, std::vector<Doc> arguments) {
    static const Doc comma = Doc::pinned(Doc(",") + line());
    static const Doc closing_paren = Doc::pinned(Doc(")"));
    return Doc::concat_of(Doc::text({callee, "("}), chain(std::move(arguments), comma),
                          closing_paren);
}

Doc call_listed(std::string_view callee, std::vector<Doc> arguments) {
    static const Doc comma = Doc::pinned(Doc(","));
    std::vector<Doc> inside;
    inside.reserve(arguments.size() * 3);
    for (Doc& argument : arguments) {
        // The first argument follows a soft break, which adds no space in `f(a, b)`; later ones
        // follow a comma and a break. All these breaks sit directly in the one group, so they turn
        // into new lines together.
        if (!inside.empty()) {
            inside.push_back(comma);
            inside.push_back(line());
        } else {
            inside.push_back(Doc::softline());
        }
        inside.push_back(std::move(argument));
    }
    return Doc::group(Doc::concat_of(Doc::text({callee, "("}),
                                     Doc::nest(Doc::concat(std::move(inside))), Doc(")")));
}

Doc call_with_closure(std::string_view callee, std::vector<Doc> arguments, Doc body) {
    static const Doc comma = Doc::pinned(Doc(", "));
    static const Doc closing_paren = Doc::pinned(Doc(")"));
    // Gives the same pieces as the path below would for no arguments, without building a vector.
    if (arguments.empty()) {
        return Doc::concat_of(Doc::text({callee, "("}), closure(std::move(body)), closing_paren);
    }
    std::vector<Doc> parts;
    parts.reserve(arguments.size() * 2 + 3);
    parts.push_back(Doc::text({callee, "("}));
    // The comma here ends in a plain space rather than a possible break, which keeps the closure's
    // head on the line of the call.
    for (Doc& argument : arguments) {
        parts.push_back(std::move(argument));
        parts.push_back(comma);
    }
    parts.push_back(closure(std::move(body)));
    parts.push_back(closing_paren);
    return Doc::concat(std::move(parts));
}

Doc and_chain(std::vector<Doc> operands) {
    static const Doc separator = Doc::pinned(Doc(" &&") + line());
    return chain(std::move(operands), separator);
}

Doc or_chain(std::vector<Doc> operands) {
    // A lone operand needs no parentheses, as there is no `||` for a surrounding `&&` to bind
    // tighter than.
    if (operands.size() == 1) {
        return std::move(operands.front());
    }
    static const Doc separator = Doc::pinned(Doc(" ||") + line());
    static const Doc opening_paren = Doc::pinned(Doc("("));
    static const Doc closing_paren = Doc::pinned(Doc(")"));
    return Doc::concat_of(opening_paren, chain(std::move(operands), separator), closing_paren);
}

Doc member_function(std::string_view name, Doc body) {
    return return_block(Doc::text({"static bool ", name, "(", state_parameter, ") {"}),
                        std::move(body));
}

Doc member_function(std::string_view name, Doc body, std::vector<Doc> locals) {
    if (locals.empty()) {
        return member_function(name, std::move(body));
    }
    std::vector<Doc> inside;
    inside.reserve(locals.size() * 2 + 4);
    for (Doc& local : locals) {
        // A hard break before each local and before the `return` means this form never collapses
        // onto one line.
        inside.push_back(Doc::hardline());
        inside.push_back(std::move(local));
    }
    inside.push_back(Doc::hardline());
    // The statement has a group of its own, so the hard breaks around it don't decide how the body
    // is laid out.
    inside.push_back(Doc::group(Doc::concat_of(Doc("return "), std::move(body), Doc(";"))));
    return Doc::concat_of(Doc::text({"static bool ", name, "(", state_parameter, ") {"}),
                          Doc::nest(Doc::concat(std::move(inside))), Doc::hardline(), Doc("}"));
}

Doc braced_list(std::vector<Doc> items) {
    static const Doc comma = Doc::pinned(Doc(",") + line());
    // The soft breaks inside the braces belong to this group, while those after commas belong to
    // the chain, so broken braces can still hold several items per line.
    return Doc::group(Doc::concat_of(
        Doc("{"), Doc::nest(Doc::concat_of(Doc::softline(), chain(std::move(items), comma))),
        Doc::softline(), Doc("}")));
}

}  // namespace vorn_generator
