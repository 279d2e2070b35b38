#ifndef VORN_WRITE_TEXT_HPP
#define VORN_WRITE_TEXT_HPP

#include <iosfwd>
#include <string_view>

namespace vorn {

/// Writes `text` to `out` and returns `out`.
///
/// The runtime's stream output (`operator<<` of errors, pairs, modes, and of every generated
/// rule type) goes through this one compiled function, so that the runtime headers and the
/// generated parsers need only `<iosfwd>`: `<ostream>` is among the costliest standard headers
/// to compile, and a program that writes to a stream includes it anyway.
std::ostream& write_text(std::ostream& out, std::string_view text);

}  // namespace vorn

#endif
