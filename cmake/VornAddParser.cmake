# vorn_add_parser(TARGET NAME name [NAMESPACE ns]
#                 GRAMMAR file.vorn | INLINE "grammar text" ...
#                 [HEADER_ONLY] [NO_INCLUDE_GRAMMAR] [NO_VIEWS] [FORMS fast|plain])
#
# Generates a parser at build time with `vorn generate` and makes TARGET a library holding it
# that links vorn::vorn and exposes the generated header as <name>.hpp: an ordinary library,
# static or shared as BUILD_SHARED_LIBS says and position-independent either way, so that it
# can go into a shared library (an interface library with HEADER_ONLY). GRAMMAR and INLINE
# sources may be mixed; they are passed on in the order written. Grammar paths are relative to
# the current source directory (or its src/ subdirectory). Editing a grammar file regenerates
# exactly what depends on it. FORMS plain generates the rule functions one call per grammar
# expression, for stepping through in a debugger; the default, fast, gives the same results
# faster.
#
# Inline grammar text is passed on exactly as written, semicolons and brackets included (see
# Note [inline grammar text]).

# Note [inline grammar text]
# CMake splits a list on its semicolons, except those after a backslash or inside square
# brackets, and the arguments of a command call, the COMMAND of add_custom_command included,
# are expanded as lists. Inline text such as `a = { ";" }` or `b = { "[" }` would come apart
# or swallow the arguments after it on the way to `vorn generate`. So the arguments are read
# one at a time through ARGV<n>, which holds each as the caller wrote it, each inline text is
# kept in a target property of its own, and the command line names it with
# $<TARGET_PROPERTY:...>: a generator expression's value is one argument, never split again,
# and the value of a property that is not a usage requirement is not evaluated again either,
# so `$<` in the text stays as it is.

function(vorn_add_parser target)
    set(name "")
    set(namespace "")
    set(header_only OFF)
    set(include_grammar ON)
    set(views ON)
    set(forms "")
    set(source_args "")
    set(grammar_files "")
    set(pending "")
    set(inline_count 0)
    set(index 1)
    while(index LESS ARGC)
        set(arg "${ARGV${index}}")
        math(EXPR index "${index} + 1")
        if(pending STREQUAL "NAME")
            set(name "${arg}")
            set(pending "")
        elseif(pending STREQUAL "NAMESPACE")
            set(namespace "${arg}")
            set(pending "")
        elseif(pending STREQUAL "FORMS")
            if(NOT arg STREQUAL "fast" AND NOT arg STREQUAL "plain")
                message(FATAL_ERROR "vorn_add_parser(${target}): FORMS is fast or plain, not '${arg}'")
            endif()
            set(forms "${arg}")
            set(pending "")
        elseif(pending STREQUAL "GRAMMAR")
            list(APPEND source_args --grammar "${arg}")
            if(IS_ABSOLUTE "${arg}")
                list(APPEND grammar_files "${arg}")
            elseif(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${arg}")
                list(APPEND grammar_files "${CMAKE_CURRENT_SOURCE_DIR}/${arg}")
            else()
                list(APPEND grammar_files "${CMAKE_CURRENT_SOURCE_DIR}/src/${arg}")
            endif()
            set(pending "")
        elseif(pending STREQUAL "INLINE")
            math(EXPR inline_count "${inline_count} + 1")
            set(inline_text_${inline_count} "${arg}")
            list(APPEND source_args --grammar-inline
                 "$<TARGET_PROPERTY:${target},VORN_INLINE_GRAMMAR_${inline_count}>")
            set(pending "")
        elseif(arg STREQUAL "NAME" OR arg STREQUAL "NAMESPACE" OR arg STREQUAL "GRAMMAR"
               OR arg STREQUAL "INLINE" OR arg STREQUAL "FORMS")
            set(pending "${arg}")
        elseif(arg STREQUAL "HEADER_ONLY")
            set(header_only ON)
        elseif(arg STREQUAL "NO_INCLUDE_GRAMMAR")
            set(include_grammar OFF)
        elseif(arg STREQUAL "NO_VIEWS")
            set(views OFF)
        else()
            message(FATAL_ERROR "vorn_add_parser(${target}): unexpected argument '${arg}'")
        endif()
    endwhile()
    if(NOT pending STREQUAL "")
        message(FATAL_ERROR "vorn_add_parser(${target}): ${pending} needs a value")
    endif()
    if(name STREQUAL "")
        message(FATAL_ERROR "vorn_add_parser(${target}): NAME is required")
    endif()
    if(source_args STREQUAL "")
        message(FATAL_ERROR "vorn_add_parser(${target}): at least one GRAMMAR or INLINE is required")
    endif()

    if(TARGET vorn_cli)
        set(command $<TARGET_FILE:vorn_cli>)
        set(command_target vorn_cli)
    else()
        set(command $<TARGET_FILE:vorn::vorn-generate>)
        set(command_target vorn::vorn-generate)
    endif()

    set(out_dir "${CMAKE_CURRENT_BINARY_DIR}/vorn/${target}")
    set(header "${out_dir}/${name}.hpp")
    set(source "${out_dir}/${name}.cpp")
    set(args generate --name "${name}" ${source_args}
             --manifest-dir "${CMAKE_CURRENT_SOURCE_DIR}"
             --depfile "${out_dir}/${name}.d")
    if(NOT namespace STREQUAL "")
        list(APPEND args --namespace "${namespace}")
    endif()
    if(NOT forms STREQUAL "")
        list(APPEND args --forms ${forms})
    endif()
    if(NOT include_grammar)
        list(APPEND args --no-include-grammar)
    endif()
    if(NOT views)
        list(APPEND args --no-views)
    endif()
    if(header_only)
        list(APPEND args --header "${header}" --header-only)
        set(outputs "${header}")
    else()
        list(APPEND args --header "${header}" --source "${source}")
        set(outputs "${header}" "${source}")
    endif()

    add_custom_command(
        OUTPUT ${outputs}
        COMMAND ${CMAKE_COMMAND} -E make_directory "${out_dir}"
        COMMAND ${command} ${args}
        DEPENDS ${command_target} ${grammar_files}
        DEPFILE "${out_dir}/${name}.d"
        COMMENT "Generating the vorn parser ${name}"
        VERBATIM)

    if(header_only)
        add_library(${target} INTERFACE)
        target_sources(${target} INTERFACE "${header}")
        target_include_directories(${target} INTERFACE "${out_dir}")
        target_link_libraries(${target} INTERFACE vorn::vorn)
        add_custom_target(${target}_generate DEPENDS "${header}")
        add_dependencies(${target} ${target}_generate)
    else()
        # Static or shared as BUILD_SHARED_LIBS says, except on Windows, where nothing in the
        # generated code is marked for export from a DLL; position-independent, so that a
        # static parser can be linked into a shared library (a plugin).
        if(WIN32)
            add_library(${target} STATIC "${source}" "${header}")
        else()
            add_library(${target} "${source}" "${header}")
        endif()
        set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
        target_include_directories(${target} PUBLIC "${out_dir}")
        target_link_libraries(${target} PUBLIC vorn::vorn)
    endif()
    set(index 1)
    while(NOT index GREATER inline_count)
        set_property(TARGET ${target}
            PROPERTY VORN_INLINE_GRAMMAR_${index} "${inline_text_${index}}")
        math(EXPR index "${index} + 1")
    endwhile()
endfunction()
