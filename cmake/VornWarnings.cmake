# Warning flags for vorn's own targets only. Consumers of vorn::vorn never see
# these: link vorn_warnings PRIVATE.
add_library(vorn_warnings INTERFACE)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(vorn_warnings INTERFACE -Wall -Wextra -Wpedantic)
    if(VORN_WARNINGS_AS_ERRORS)
        target_compile_options(vorn_warnings INTERFACE -Werror)
    endif()
elseif(MSVC)
    target_compile_options(vorn_warnings INTERFACE /W4 /permissive-)
    if(VORN_WARNINGS_AS_ERRORS)
        target_compile_options(vorn_warnings INTERFACE /WX)
    endif()
endif()
