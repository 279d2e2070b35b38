// The typed views of the generated header: see Note [generated views].

#include "generator/view_code.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "generator/comment_text.hpp"
#include "generator/identifiers.hpp"
#include "generator/view_model.hpp"

namespace vorn_generator {

namespace {

using vorn_lower::Cardinality;

// The view type of the children of `rule`.
std::string kind_of(const ViewAccessor& accessor, const std::vector<ViewType>& types) {
    // A linear search by rule. It must use the type's own name rather than derive one from the
    // rule, since the two can differ: for a rule `text` the type is `text_`, so the result is
    // `views::text_`.
    for (const ViewType& type : types) {
        if (type.rule == accessor.rule) {
            return "views::" + type.name;
        }
    }
    return std::string();  // every child of a shape has a view type
}

// Used for both the declaration in the struct and the definition below it, so the two signatures
// stay the same. The container chosen here must also fit the runtime function that `body_of` picks
// for the same cardinality.
std::string return_type(const ViewAccessor& accessor, const std::string& kind) {
    switch (accessor.cardinality) {
        case Cardinality::one:
            return kind;
        case Cardinality::optional:
            return "::std::optional<" + kind + ">";
        case Cardinality::many:
        case Cardinality::one_or_more:
            return "::vorn::ViewRange<" + kind + ">";
    }
    // Reached only by a value outside the enumerators. Leaving out a `default` lets the compiler
    // point at this switch when an enumerator is added.
    return kind;
}

// The single statement of an accessor's body. With cardinality `many`, skip 2 and kind
// `views::item` it gives `return ::vorn::children<views::item>(*this, 2);`.
std::string body_of(const ViewAccessor& accessor, const std::string& kind) {
    std::string function;
    switch (accessor.cardinality) {
        case Cardinality::one:
            function = "one_child";
            break;
        case Cardinality::optional:
            function = "optional_child";
            break;
        case Cardinality::many:
        case Cardinality::one_or_more:
            function = "children";
            break;
    }
    std::string call = "return ::vorn::" + function + "<" + kind + ">(*this";
    // Accessors named after a rule have a skip of 0, as does a tag with no child of its rule
    // before it; their call takes the view alone.
    call += accessor.skip == 0 ? "" : ", " + std::to_string(accessor.skip);
    return call + ");";
}

const char* cardinality_words(Cardinality cardinality) {
    switch (cardinality) {
        case Cardinality::one:
            return "exactly one";
        case Cardinality::optional:
            return "zero or one";
        case Cardinality::many:
            return "zero or more";
        case Cardinality::one_or_more:
            return "one or more";
    }
    return "";
}

// The accessor's doc line: which children, how many, where a tag puts them.
std::string accessor_doc(const ViewAccessor& accessor) {
    const std::string rule = "`" + comment_text(accessor.rule) + "`";
    std::string doc = "/// ";
    if (accessor.tag.empty()) {
        doc += "The " + rule + " children";
    } else {
        doc += "The " + rule + " children tagged `#" + comment_text(accessor.tag) + "`";
        // Only a tagged accessor can skip children, so the untagged branch has no such words. For
        // `#v` on an optional `a` with skip 1 the line reads "The `a` children tagged `#v`, after
        // 1 other `a`: zero or one."
        if (accessor.skip != 0) {
            doc += ", after " + std::to_string(accessor.skip) + " other " + rule;
        }
    }
    return doc + ": " + cardinality_words(accessor.cardinality) + ".";
}

// Writes the struct with its accessors declared but not defined: the child views they return may
// still be incomplete here, which a declaration allows and a body would not.
void generate_view_type(CodeWriter& out, const ViewType& type, const std::vector<ViewType>& types) {
    out.line("/// The view of a pair of `" + comment_text(type.rule) + "`" +
             (type.alternatives ? ", whose alternatives hold different children." : "."));
    out.line("struct " + type.name + " : ::vorn::View<Rule> {");
    out.indent();
    out.line("/// The rule of the pairs this type views.");
    // The enumerator comes from the rule, not from `type.name`: a type renamed to `text_` still
    // stands for `Rule::text`.
    out.line("static constexpr Rule view_rule = Rule::" + cpp_identifier(type.rule) + ";");
    // Inherits the base's constructors, which `visit_view` relies on when it builds
    // `views::name(pair)`.
    out.line("using ::vorn::View<Rule>::View;");
    for (const ViewAccessor& accessor : type.accessors) {
        out.blank_line();
        out.line(accessor_doc(accessor));
        out.line("[[nodiscard]] " + return_type(accessor, kind_of(accessor, types)) + " " +
                 accessor.name + "() const;");
    }
    out.dedent();
    out.line("};");
}

// The definitions land outside `namespace views`, hence the qualified names, and are `inline`
// because a header may be included in several translation units.
void generate_accessor_definitions(CodeWriter& out, const ViewType& type,
                                   const std::vector<ViewType>& types) {
    for (const ViewAccessor& accessor : type.accessors) {
        const std::string kind = kind_of(accessor, types);
        out.blank_line();
        out.line("inline " + return_type(accessor, kind) + " views::" + type.name +
                 "::" + accessor.name + "() const {");
        out.indent();
        out.line(body_of(accessor, kind));
        out.dedent();
        out.line("}");
    }
}

// The names of `names` that are built-ins with pairs of their own.
std::vector<std::string> pair_builtins(const std::vector<std::string>& names) {
    // Other built-in names are dropped here, so they get a view type only if some rule's shape
    // lists them as a child.
    std::vector<std::string> builtins;
    for (const std::string& name : names) {
        if (name == "EOI") {
            builtins.push_back(name);
        }
    }
    return builtins;
}

void generate_visit(CodeWriter& out, const std::vector<ViewType>& types,
                    const std::vector<std::string>& names) {
    out.line(
        "/// Calls `f` with the view of `pair`, whatever its rule, and returns what `f` returns:");
    out.line("/// `f` takes every view type (a generic lambda, or overloads with a template).");
    out.line("template <class F>");
    // `decltype(auto)` keeps a reference that `f` returns, but needs one return type from all the
    // cases, so `f` must return the same type for every view.
    out.line("decltype(auto) visit_view(const ::vorn::iterators::Pair<Rule>& pair, F&& f) {");
    out.indent();
    out.line("switch (pair.as_rule()) {");
    // Names without a view type are held back so that their labels can be stacked at the end over
    // one shared `break`.
    std::vector<std::string> without;
    for (const std::string& name : names) {
        const auto type = std::find_if(types.begin(), types.end(),
                                       [&name](const ViewType& each) { return each.rule == name; });
        if (type == types.end()) {
            without.push_back(name);
            continue;
        }
        out.line("case Rule::" + cpp_identifier(name) + ":");
        out.indent();
        // Forwarding `f` in every case is fine, as a call runs only one of them.
        out.line("return ::std::forward<F>(f)(views::" + type->name + "(pair));");
        out.dedent();
    }
    for (const std::string& name : without) {
        out.line("case Rule::" + cpp_identifier(name) + ":");
    }
    // Without any such label, the `break` would be dead code behind the last case's `return`.
    if (!without.empty()) {
        out.indent();
        out.line("break;  // no pairs of their own");
        out.dedent();
    }
    out.line("}");
    // With no types, no case mentions `f`; the cast keeps the generated header free of an unused
    // parameter warning.
    if (types.empty()) {
        out.line("static_cast<void>(f);  // no rule makes pairs");
    }
    // Reached through the shared `break`, or by a value that matches no label.
    out.line("::vorn::detail::throw_unreachable();");
    out.dedent();
    out.line("}");
}

}  // namespace

void generate_views(CodeWriter& out, const vorn_lower::GrammarShape& shape,
                    const std::vector<std::string>& names) {
    // Every step below works from this one list, so the type names agree across declarations,
    // specializations, accessor bodies and the switch.
    const std::vector<ViewType> types = view_types(shape, pair_builtins(names));
    out.line(
        "/// The typed views of the pairs: one type per rule that makes pairs, with an accessor");
    out.line("/// per child rule and per tag.");
    out.line("namespace views {");
    if (!types.empty()) {
        out.blank_line();
        // All the types are declared before any is defined, because an accessor may return a type
        // that comes later or one that refers back to its own.
        for (const ViewType& type : types) {
            out.line("struct " + type.name + ";");
        }
        for (const ViewType& type : types) {
            out.blank_line();
            generate_view_type(out, type, types);
        }
        out.blank_line();
    }
    out.line("}  // namespace views");
    out.blank_line();
    out.line("/// The view type of each rule that makes pairs: `view_of<Rule::r>::type`.");
    out.line("template <Rule rule>");
    // The primary template stays undefined, so naming the view type of a rule without pairs fails
    // to compile.
    out.line("struct view_of;");
    for (const ViewType& type : types) {
        out.line("template <>");
        out.line("struct view_of<Rule::" + cpp_identifier(type.rule) + "> {");
        out.indent();
        out.line("using type = views::" + type.name + ";");
        out.dedent();
        out.line("};");
    }
    for (const ViewType& type : types) {
        generate_accessor_definitions(out, type, types);
    }
    out.blank_line();
    generate_visit(out, types, names);
}

void generate_view_entry(CodeWriter& out) {
    // `typename` is required because the type depends on the template parameter `rule`.
    const std::string result =
        "::vorn::Result<typename view_of<rule>::type, ::vorn::error::Error<Rule>>";
    out.blank_line();
    out.line(
        "/// Parses `input` from `rule`, a rule that makes pairs, to the view of its pair: what");
    out.line("/// `parse(rule, input)` gives, typed. The input must outlive the view.");
    out.line("template <Rule rule>");
    out.line("static " + result + " parse_view(::std::string_view input) {");
    out.indent();
    out.line("return ::vorn::view_result<typename view_of<rule>::type>(parse(rule, input));");
    out.dedent();
    out.line("}");
    out.line("/// Not from a temporary string: it would die while the view points into it.");
    // An rvalue string binds to this overload exactly, while the other needs a conversion, so the
    // deleted one is chosen. Named strings cannot bind to `&&` and literals cannot give
    // `Allocator`, so both still reach the `string_view` overload. The `const` catches const
    // rvalues too.
    out.line("template <Rule rule, class Allocator>");
    out.line("static " + result +
             " parse_view(const ::std::basic_string<char, ::std::char_traits<char>, "
             "Allocator>&& input) = delete;");
}

}  // namespace vorn_generator
