/*
 * Turns the tables a rule function needs into C++ definitions and hands back the name by which its
 * code refers to each. A request is first looked up by linear search among the tables of its own
 * kind; on a miss the name is numbered by how many that kind has so far, the definition is
 * appended to the shared list of locals, and the pair is remembered. The locals must be taken
 * after the last request, because the lookup lists keep their names when the definitions are moved
 * out.
 */
#include "generator/fast_forms.hpp"

#include "generator/cpp_forms.hpp"
#include "generator/literals.hpp"

namespace vorn_generator {

namespace {

bool same_member(const vorn::SetMember& a, const vorn::SetMember& b) {
    return a.kind == b.kind && a.text == b.text && a.first == b.first && a.last == b.last;
}

// Order counts: the same members listed in another order are a different list and get a table of
// their own.
bool same_members(const std::vector<vorn::SetMember>& a, const std::vector<vorn::SetMember>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!same_member(a[i], b[i])) {
            return false;
        }
    }
    return true;
}

// `::vorn::SetMember::literal('a')` and its kin.
std::string member_code(const vorn::SetMember& member) {
    switch (member.kind) {
        case vorn::SetMember::Kind::Literal:
            return "::vorn::SetMember::literal(" + char_literal(member.text) + ")";
        case vorn::SetMember::Kind::Insensitive:
            return "::vorn::SetMember::insensitive(" + char_literal(member.text) + ")";
        case vorn::SetMember::Kind::Range:
            break;
    }
    // Only a range gets here, the one kind written from its two bounds instead of its text.
    return "::vorn::SetMember::range(" + char32_literal_of(member.first) + ", " +
           char32_literal_of(member.last) + ")";
}

}  // namespace

std::string FastForms::next_symbols(const vorn_lower::SymbolSet& symbols) {
    for (const auto& [known, name] : symbol_sets_) {
        if (known == symbols) {
            return name;
        }
    }
    std::string name = "fails_" + std::to_string(symbol_sets_.size());
    std::string in;
    std::string out;
    // The end symbol is no byte, so the loop stops before it and it is handled by a suffix below.
    for (int byte = 0; byte < vorn_lower::end_symbol; ++byte) {
        (symbols.contains(byte) ? in : out) += static_cast<char>(byte);
    }
    const bool end = symbols.contains(vorn_lower::end_symbol);
    // `only` starts without the end symbol and `all_but` with it, so the suffix appears just where
    // the set differs. Every byte but `{`, without the end, gives `all_but("{").without_end()`; a
    // tie goes to `only`.
    std::string value =
        in.size() <= out.size()
            ? "::vorn::NextSymbols::only(" + string_literal(in) + ")" + (end ? ".with_end()" : "")
            : "::vorn::NextSymbols::all_but(" + string_literal(out) + ")" +
                  (end ? "" : ".without_end()");
    locals_.push_back(
        Doc::group(Doc::concat_of(Doc::text({"static constexpr ::vorn::NextSymbols ", name, " ="}),
                                  Doc::nest(Doc::concat_of(Doc::line(), Doc(value + ";"))))));
    symbol_sets_.emplace_back(symbols, name);
    return name;
}

std::string FastForms::strings(const std::vector<std::string>& strings, bool as_set) {
    // The same strings wanted once plain and once as a set are two entries, each with its own
    // array.
    for (const StringList& known : string_lists_) {
        if (known.strings == strings && known.as_set == as_set) {
            return known.name;
        }
    }
    // Both kinds share one count: a plain list and then a set give `strings_0`, then `strings_1`
    // with `literals_1`.
    const std::string number = std::to_string(string_lists_.size());
    const std::string array = "strings_" + number;
    std::vector<Doc> items;
    items.reserve(strings.size());
    for (const std::string& text : strings) {
        // With its length, so that NUL bytes count.
        items.emplace_back("::std::string_view(" + string_literal(text) + ", " +
                           std::to_string(text.size()) + ")");
    }
    locals_.push_back(
        Doc::concat_of(Doc::text({"static constexpr ::std::string_view ", array, "[] = "}),
                       braced_list(std::move(items)), Doc(";")));
    std::string name = array;
    if (as_set) {
        name = "literals_" + number;
        locals_.push_back(
            Doc::text({"static constexpr ::vorn::LiteralSet ", name, "{", array, "};"}));
    }
    string_lists_.push_back(StringList{strings, as_set, name});
    return name;
}

std::string FastForms::byte_set(const std::vector<vorn::SetMember>& members) {
    for (const auto& [known, name] : sets_) {
        if (same_members(known, members)) {
            return name;
        }
    }
    std::string name = "set_" + std::to_string(sets_.size());
    std::vector<Doc> items;
    items.reserve(members.size());
    for (const vorn::SetMember& member : members) {
        items.emplace_back(member_code(member));
    }
    // The array goes first, since the `ByteSet` after it is initialized from it by name.
    locals_.push_back(
        Doc::concat_of(Doc::text({"static constexpr ::vorn::SetMember ", name, "_members[] = "}),
                       braced_list(std::move(items)), Doc(";")));
    locals_.push_back(
        Doc::text({"static constexpr ::vorn::ByteSet ", name, "{", name, "_members};"}));
    sets_.emplace_back(members, name);
    return name;
}

}  // namespace vorn_generator
