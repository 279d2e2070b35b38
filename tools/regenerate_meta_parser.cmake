# Regenerates the meta parser (src/meta/parser/grammar.hpp and grammar.cpp) from
# src/meta/parser/vorn.vorn with a built vorn, and checks or updates the committed files.
#
#   cmake -DVORN=build/default/src/cli/vorn -DSOURCE_DIR=. -DOUT_DIR=/tmp/x -P tools/regenerate_meta_parser.cmake
#       fails if the committed files differ from what vorn generates;
#   add -DUPDATE=ON to overwrite the committed files instead.
#
# The meta parser is vorn's own output for the grammar of grammars: vorn parses grammars with
# the parser it generates for that grammar, and this check keeps the two in step.

foreach(required VORN SOURCE_DIR OUT_DIR)
    if(NOT DEFINED ${required})
        message(FATAL_ERROR "${required} is required")
    endif()
endforeach()

file(MAKE_DIRECTORY "${OUT_DIR}")
execute_process(
    COMMAND "${VORN}" generate --name VornParser --namespace vorn_meta::parser::grammar
        --grammar src/meta/parser/vorn.vorn --manifest-dir .
        --header "${OUT_DIR}/grammar.hpp" --source "${OUT_DIR}/grammar.cpp" --no-include-grammar
        --no-views
    WORKING_DIRECTORY "${SOURCE_DIR}"
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "vorn generate failed")
endif()

foreach(file grammar.hpp grammar.cpp)
    set(committed "${SOURCE_DIR}/src/meta/parser/${file}")
    if(UPDATE)
        configure_file("${OUT_DIR}/${file}" "${committed}" COPYONLY)
    else()
        execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${OUT_DIR}/${file}" "${committed}"
            RESULT_VARIABLE different)
        if(different)
            message(FATAL_ERROR "src/meta/parser/${file} is not what vorn generates from "
                "src/meta/parser/vorn.vorn; regenerate it with -DUPDATE=ON")
        endif()
    endif()
endforeach()
