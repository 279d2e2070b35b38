/*
 * Parses a grammar, drops the result and returns the text unchanged; an exception from the parser
 * reaches the caller.
 */
#ifndef VORN_LSP_FORMAT_STUB_HPP
#define VORN_LSP_FORMAT_STUB_HPP
#include <string>
#include <string_view>
#include "meta/front_end.hpp"
namespace vorn_fmt {
inline std::string format_grammar(std::string_view text) {
    static_cast<void>(vorn_meta::parse_grammar(text));
    return std::string(text);
}
}  // namespace vorn_fmt
#endif
