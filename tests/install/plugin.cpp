/*
 * Runs the `greeting` rule over the text, reducing any parse error to one word.
 */
#include "plugin.hpp"

#include "Greeting.hpp"

std::string plugin_greeting_pairs(std::string_view text) {
    const auto result = plugin::Greeting::parse(plugin::Rule::greeting, text);
    return result ? result->to_alternate_string() : "error";
}
