#ifndef VORN_META_SOURCE_NAMES_HPP
#define VORN_META_SOURCE_NAMES_HPP

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "meta/parser/grammar.hpp"
#include "vorn/error.hpp"

namespace vorn_meta {

/// One source of a grammar whose sources were joined into one text before parsing.
struct SourceName {
    std::string name;    ///< what errors in it show as their path
    std::size_t offset;  ///< where its text starts in the joined text
};

/// Every source of a joined grammar text, in text order: the first at offset 0, each offset at
/// or after the one before. Source `i` is the text from its offset to the next source's (the
/// last runs to the end). Empty for a grammar that is not described as sources.
using SourceNames = std::vector<SourceName>;

/// `error`, an error over the joined grammar `text`, as an error over the text of the source it
/// starts in: its path is that source's name, its lines and columns count in that source, and a
/// stretch running on into later sources ends at the end of the source it starts in. `error`
/// itself when `sources` is empty or its start is not in `text`.
vorn::error::Error<parser::grammar::Rule> in_source(
    const vorn::error::Error<parser::grammar::Rule>& error, std::string_view text,
    const SourceNames& sources);

}  // namespace vorn_meta

#endif
