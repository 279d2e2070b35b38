# Installs the subproject consumer built in BINARY_DIR into PREFIX and fails unless the prefix
# then holds the consumer's program alone: nothing of vorn is installed with it.
execute_process(COMMAND ${CMAKE_COMMAND} -E rm -rf ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BINARY_DIR} --prefix ${PREFIX}
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${status}")
endif()
file(GLOB_RECURSE installed RELATIVE ${PREFIX} LIST_DIRECTORIES false ${PREFIX}/*)
if(NOT installed STREQUAL "bin/consumer")
    message(FATAL_ERROR "installed: ${installed}; expected bin/consumer alone")
endif()
