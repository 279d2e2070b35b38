#ifndef VORN_FMT_FORMAT_HPP
#define VORN_FMT_FORMAT_HPP

#include <cstddef>
#include <string>
#include <string_view>

/// The grammar formatter: the canonical layout of grammar text (`vorn fmt`).
namespace vorn_fmt {

/// The column limit of the canonical layout: a rule longer than this is broken over lines.
inline constexpr std::size_t line_width = 100;

/// The canonical layout of the grammar `text` (see docs/cli.md, "vorn fmt"): the same rules,
/// doc comments and comments, in the same order, spaced and broken over lines one way. Strings,
/// characters, numbers and doc comments keep their text exactly; line breaks are `\n`; the
/// result ends with one line break unless it is empty. Formatting the result again gives it
/// back. Throws `vorn_base::Failure` with the front end's message (as `vorn check` prints it)
/// for a grammar that does not parse; a grammar that parses but fails the later checks (an
/// undefined rule, left recursion) is formatted all the same.
[[nodiscard]] std::string format_grammar(std::string_view text);

/// `format_grammar(text)` for the text of the file `name`: an error shows its position in that
/// file, as `vorn check` shows it.
[[nodiscard]] std::string format_grammar(std::string_view text, std::string_view name);

}  // namespace vorn_fmt

#endif
