#include "generator/cpp_forms.hpp"

#include <utility>

namespace vorn_generator {

namespace {

// `⟨head⟩ { return ⟨body⟩; }`: one line if it fits, else the statement on a line of its own,
// indented, and the brace closing at the indentation of the head.
Doc return_block(Doc head, Doc body) {
    return Doc::group(Doc::concat({
        std::move(head),
        " {",
        Doc::nest(Doc::concat({Doc::line(), "return ", std::move(body), ";"})),
        Doc::line(),
        "}",
    }));
}

// The operands with `⟨separator⟩` and a possible line break between each two.
Doc chain(std::vector<Doc> operands, const char* separator) {
    std::vector<Doc> items;
    items.reserve(operands.size() * 2);
    for (Doc& operand : operands) {
        if (!items.empty()) {
            items.push_back(Doc(separator) + Doc::line());
        }
        items.push_back(std::move(operand));
    }
    return Doc::fill(std::move(items));
}

}  // namespace

Doc closure(Doc body) {
    return return_block("[](auto& state)", std::move(body));
}

Doc call(std::string_view callee, std::vector<Doc> arguments) {
    std::vector<Doc> items;
    items.reserve(arguments.size() * 2);
    for (Doc& argument : arguments) {
        if (!items.empty()) {
            items.push_back(Doc(",") + Doc::line());
        }
        items.push_back(std::move(argument));
    }
    return Doc::concat({std::string(callee), "(", Doc::fill(std::move(items)), ")"});
}

Doc call_with_closure(std::string_view callee, std::vector<Doc> arguments, Doc body) {
    std::vector<Doc> parts{std::string(callee), "("};
    for (Doc& argument : arguments) {
        parts.push_back(std::move(argument));
        parts.emplace_back(", ");
    }
    parts.push_back(closure(std::move(body)));
    parts.emplace_back(")");
    return Doc::concat(std::move(parts));
}

Doc and_chain(std::vector<Doc> operands) {
    return chain(std::move(operands), " &&");
}

Doc or_chain(std::vector<Doc> operands) {
    if (operands.size() == 1) {
        return std::move(operands.front());
    }
    return Doc::concat({"(", chain(std::move(operands), " ||"), ")"});
}

Doc member_function(std::string_view name, Doc body) {
    return return_block(
        Doc::concat({"static bool ", std::string(name), "(", std::string(state_parameter), ")"}),
        std::move(body));
}

}  // namespace vorn_generator
