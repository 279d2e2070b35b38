#include "generator/view_model.hpp"

#include <algorithm>
#include <array>
#include <set>
#include <string_view>

#include "generator/identifiers.hpp"

namespace vorn_generator {

namespace {

using vorn_lower::Cardinality;
using vorn_lower::PairShape;
using vorn_lower::ShapeChild;

// Gives each accessor its name; see Note [view accessors].
void name_accessors(ViewType& type) {
    std::set<std::string> used;
    for (ViewAccessor& accessor : type.accessors) {
        const std::string base =
            cpp_identifier(accessor.tag.empty() ? accessor.rule : accessor.tag);
        auto free = [&](const std::string& name) {
            return used.count(name) == 0 && !reserved_view_member(name, type.name) &&
                   !needs_escape(name);
        };
        std::string name = base;
        if (!free(name) && base.back() != '_') {
            name = base + "_";
        }
        const std::string stem = base.back() == '_' ? base : base + "_";
        for (unsigned n = 2; !free(name); ++n) {
            name = stem + std::to_string(n);
        }
        used.insert(name);
        accessor.name = name;
    }
}

// The names a view type cannot have: `views` would hide the namespace the types are in, and
// the name of a member every view has would name the type's constructor inside it, hiding the
// member (`views::text` would have no `text()`).
bool reserved_type_name(const std::string& name) {
    return name == "views" || reserved_view_member(name, std::string());
}

// The view type's name for rule `rule`: its identifier, unless that is reserved; see Note
// [generated views].
std::string type_name(const std::string& rule, const vorn_lower::GrammarShape& shape) {
    std::string id = cpp_identifier(rule);
    if (!reserved_type_name(id)) {
        return id;
    }
    auto taken = [&shape](const std::string& candidate) {
        return reserved_type_name(candidate) || needs_escape(candidate) ||
               std::any_of(shape.rules.begin(), shape.rules.end(),
                           [&candidate](const PairShape& other) {
                               return cpp_identifier(other.rule) == candidate;
                           });
    };
    std::string name = id + "_";
    for (unsigned n = 2; taken(name); ++n) {
        name = id + "_" + std::to_string(n);
    }
    return name;
}

}  // namespace

bool reserved_view_member(const std::string& name, const std::string& type) {
    static constexpr std::array<std::string_view, 10> members = {
        "View", "as", "is", "line_col", "pair", "rule_type", "span", "text", "view_rule", "views",
    };
    return name == type || std::find(members.begin(), members.end(), name) != members.end();
}

std::vector<ViewType> view_types(const vorn_lower::GrammarShape& shape,
                                 const std::vector<std::string>& builtins) {
    std::vector<ViewType> types;
    types.reserve(shape.rules.size());
    for (const PairShape& rule : shape.rules) {
        ViewType type;
        type.rule = rule.rule;
        type.name = type_name(rule.rule, shape);
        type.alternatives = !rule.alternatives.empty();
        // The untagged entries first, then the tagged ones, each in the shape's order.
        for (const bool tagged : {false, true}) {
            for (const ShapeChild& child : rule.children) {
                if (child.tag.empty() == tagged) {
                    continue;
                }
                ViewAccessor accessor;
                accessor.rule = child.rule;
                accessor.cardinality = child.cardinality;
                accessor.tag = child.tag;
                accessor.skip = tagged ? child.index : 0;
                accessor.rest = !tagged || child.cardinality == Cardinality::many ||
                                child.cardinality == Cardinality::one_or_more;
                type.accessors.push_back(std::move(accessor));
            }
        }
        name_accessors(type);
        types.push_back(std::move(type));
    }
    // A built-in with a pair of its own (`EOI`) has no shape, but a view type without children.
    auto add_childless = [&types, &shape](const std::string& rule) {
        const bool typed = std::any_of(types.begin(), types.end(),
                                       [&rule](const ViewType& type) { return type.rule == rule; });
        if (!typed) {
            ViewType type;
            type.rule = rule;
            type.name = type_name(rule, shape);
            types.push_back(std::move(type));
        }
    };
    for (const std::string& builtin : builtins) {
        add_childless(builtin);
    }
    for (const PairShape& rule : shape.rules) {
        for (const ShapeChild& child : rule.children) {
            add_childless(child.rule);
        }
    }
    return types;
}

}  // namespace vorn_generator
