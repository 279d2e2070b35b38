# Writes a grammar with one rule for each name of the generator's macro table that ends in an
# even (PARITY 0) or odd (PARITY 1) number of underscores, in table order:
#
#   cmake -DTABLE=src/generator/macro_names.hpp -DPARITY=0 -DOUTPUT=even.vorn
#         -P macro_names_grammar.cmake
#
# Names that are macros with and without a trailing `_` (`_SIZE_T` and `_SIZE_T_`) have the same
# C++ identifier, which one grammar cannot hold; their underscores differ by one, so the two
# grammars split them.

file(STRINGS "${TABLE}" entries REGEX "^    \"[A-Za-z0-9_]+\",$")
set(grammar "// Generated from ${TABLE} by macro_names_grammar.cmake.\n")
foreach(entry IN LISTS entries)
    string(REGEX REPLACE "^    \"([A-Za-z0-9_]+)\",$" "\\1" name "${entry}")
    string(REGEX REPLACE "_+$" "" stem "${name}")
    string(LENGTH "${name}" length)
    string(LENGTH "${stem}" stem_length)
    math(EXPR count "${length} - ${stem_length}")
    math(EXPR parity "${count} % 2")
    if(parity EQUAL PARITY)
        string(APPEND grammar "${name} = _{ \"x\" }\n")
    endif()
endforeach()
file(WRITE "${OUTPUT}.tmp" "${grammar}")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
