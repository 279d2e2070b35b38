#ifndef VORN_REPORT_PAIR_OUTPUT_HPP
#define VORN_REPORT_PAIR_OUTPUT_HPP

#include <cstddef>
#include <iosfwd>

#include "vm/interpreter.hpp"

namespace vorn_report {

/// How `vorn parse` prints the pairs of a successful parse.
enum class PairFormat : unsigned char {
    Tree,       ///< one line a pair, indented by depth (see Note [tree form])
    Json,       ///< one JSON array (see Note [JSON form])
    Alternate,  ///< the runtime's alternate text form, `Pairs::to_alternate_string()`
    None,       ///< nothing: only the exit status and the error tell the outcome
};

// Note [tree form]
// One line a pair, in document order, indented two spaces a level (levels count from 1, for
// the top-level pairs) up to level `tree_indent_levels`: the rule's name, a space and the
// pair's span as START-END, both `line:column`. Lines and columns count from 1, columns
// in characters, and only a line feed ends a line (as `vorn::Position::line_col` counts). A
// pair without children adds a space and its matched text, quoted (Note [quoted text]) and cut
// to its first 60 characters with `...` after the quote when it is longer:
//
//     object 1:1-3:2
//       member 2:3-2:17
//         string 2:3-2:9
//           contents 2:4-2:8 "name"
//
// A pair deeper than `tree_indent_levels` is indented as the level after it, and its line starts
// with its level in brackets, so that the output stays linear in the number of pairs however
// deep they nest:
//
//     <128 spaces>[65] a 1:65-1:337
//     <128 spaces>[66] a 1:66-1:336

// Note [JSON form]
// One line holding a JSON array of the top-level pairs, written without any space, and a line
// feed. Each pair is an object with its members in this order: "rule" (the name), "start" and
// "end" (objects with "offset", in bytes, and "line" and "column", counted as in the tree
// form), for a pair without children "text" (the whole matched text), and "children" (an
// array of the same objects):
//
//     [{"rule":"a","start":{"offset":0,"line":1,"column":1},"end":{...},"children":[...]}]
//
// Strings are escaped in the JSON style of Note [quoted text]: `"`, `\`, `\n`, `\r`, `\t`, `\b`,
// `\f`, every other control character (C1 too) as `\u00XX`; everything else is written as the
// UTF-8 it is.

// Note [walking the queue]
// Every form is written in one pass over the parse's token queue, with no recursion, since an
// input may nest its pairs a million deep: a `Start` token opens a pair (its `End` is at the
// index it holds), an `End` closes one. A pair's line needs its end's line and column before
// its children are written, so a first pass finds the place of every token. Offsets never
// decrease along the queue, so that pass moves one cursor forward through the input, counting
// lines and characters as it goes: it reads each byte of the input once, where finding each
// place from its line's start would be quadratic on a long line.

/// Writes `pairs` to `out` in `format`. `pairs` must be the top-level pairs of a whole parse,
/// none consumed. Throws `std::logic_error` when they are not.
///
/// Complexity: linear in the input and the queue.
void write_pairs(const vorn_vm::Pairs& pairs, PairFormat format, std::ostream& out);

/// How many characters of a leaf's text the tree form shows.
inline constexpr std::size_t tree_text_limit = 60;

/// How many levels of pairs the tree form indents (see Note [tree form]).
inline constexpr std::size_t tree_indent_levels = 64;

}  // namespace vorn_report

#endif
