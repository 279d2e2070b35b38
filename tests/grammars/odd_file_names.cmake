# Generates a parser from three one-rule grammar files (rules `first`, `second`, `third`) whose
# names hold a line feed, a carriage return and a trailing backslash, names that the first
# comment line of the generated header and source shows. Names like these cannot pass through a
# build file, so this script writes the grammars under them and runs the vorn command itself.
#
#   cmake -DVORN=vorn -DOUT_DIR=dir -P odd_file_names.cmake
#
# Writes OUT_DIR/OddNames.hpp and OUT_DIR/OddNames.cpp.

set(grammar_dir "${OUT_DIR}/grammars")
file(REMOVE_RECURSE "${grammar_dir}")
file(MAKE_DIRECTORY "${grammar_dir}")
set(args generate --name OddNames --namespace gen::odd_names --manifest-dir "${grammar_dir}"
    --header "${OUT_DIR}/OddNames.hpp" --source "${OUT_DIR}/OddNames.cpp")

# The name with the trailing backslash comes last: in a list, a backslash before the next
# separator would escape it.
function(add_grammar rule name)
    file(WRITE "${grammar_dir}/${name}" "${rule} = { \"${rule}\" }\n")
    set(args ${args} --grammar "${name}" PARENT_SCOPE)
endfunction()
string(ASCII 10 line_feed)
string(ASCII 13 carriage_return)
add_grammar(first "line${line_feed}#error line feed")
add_grammar(second "return${carriage_return}#error carriage return")
add_grammar(third [[backslash\]])

execute_process(COMMAND "${VORN}" ${args} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "vorn generate failed: ${status}")
endif()
