// The interface of a shared library that parses with a vorn parser linked into it.
#ifndef VORN_INSTALL_PLUGIN_HPP
#define VORN_INSTALL_PLUGIN_HPP

#include <string>
#include <string_view>

/// The pairs of a greeting in alternate form, or "error" for text that is not one.
std::string plugin_greeting_pairs(std::string_view text);

#endif
