# vorn_add_grammar_tests(NAME [GRAMMAR file.vorn ...] CORPUS path ...)
#
# Registers the CTest test NAME, which runs `vorn test` over the CORPUS paths (corpus files,
# or directories walked for *.vorntest files) and passes when every case does. One test for
# the whole call: a corpus file added under a directory is run without configuring again,
# and `ctest --output-on-failure` shows each failed case with its diff. GRAMMAR files are the
# grammar of the corpus files that name none in a `grammar:` line, joined in the order given;
# a file naming its own runs on that. Relative paths are relative to the current source
# directory (a GRAMMAR file, as in vorn_add_parser, also to its src/ subdirectory), where the
# test runs. The test runs the grammar interpreter of the vorn command, so a change to a
# corpus or a grammar needs no build before `ctest`.

function(vorn_add_grammar_tests name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "GRAMMAR;CORPUS")
    if(arg_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR
            "vorn_add_grammar_tests(${name}): unexpected arguments '${arg_UNPARSED_ARGUMENTS}'")
    endif()
    if(NOT arg_CORPUS)
        message(FATAL_ERROR "vorn_add_grammar_tests(${name}): CORPUS needs at least one path")
    endif()
    if(TARGET vorn_cli)
        set(command $<TARGET_FILE:vorn_cli>)
    else()
        set(command $<TARGET_FILE:vorn::vorn-generate>)
    endif()
    set(args test --manifest-dir "${CMAKE_CURRENT_SOURCE_DIR}")
    foreach(grammar IN LISTS arg_GRAMMAR)
        list(APPEND args --grammar "${grammar}")
    endforeach()
    # After `--` every argument is a path, even one that starts with a dash.
    list(APPEND args -- ${arg_CORPUS})
    add_test(NAME ${name} COMMAND ${command} ${args}
        WORKING_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}")
endfunction()
