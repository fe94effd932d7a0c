set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)

find_program(CCACHE ccache)
if(CCACHE)
    set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE})
endif()

if(Q4UTIL_CHECKED)
    add_compile_definitions(_GLIBCXX_ASSERTIONS)
endif()

# What all of the project's own code is compiled with.
add_library(q4util_settings INTERFACE)
file(RELATIVE_PATH source_from_build ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR})
target_compile_options(q4util_settings INTERFACE
    $<$<COMPILE_LANGUAGE:CXX>:
        -Wall -Wextra -Wshadow=local -Werror -Wno-missing-field-initializers
        # A CVString passed through "..." would print garbage.
        -Werror=conditionally-supported
        # Exceptions name their source file relative to the project, however the compiler was given it.
        -fmacro-prefix-map=${PROJECT_SOURCE_DIR}/= -fmacro-prefix-map=${source_from_build}=>)
target_compile_definitions(q4util_settings INTERFACE
    UNICODE _UNICODE WIN32_LEAN_AND_MEAN STRSAFE_NO_DEPRECATE _WIN32_WINNT=0x0A00)
