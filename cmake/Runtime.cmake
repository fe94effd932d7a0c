# The compiler's runtime ships beside the library, whose manifest names these same files as its own.
set(Q4UTIL_RUNTIME_FILES)
file(MAKE_DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
foreach(name libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${name}
        OUTPUT_VARIABLE original OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    set(shipped ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${name})
    add_custom_command(OUTPUT ${shipped}
        COMMAND ${CMAKE_STRIP} -o ${shipped} ${original}
        DEPENDS ${original} VERBATIM)
    list(APPEND Q4UTIL_RUNTIME_FILES ${shipped})
endforeach()
add_custom_target(q4util_runtime DEPENDS ${Q4UTIL_RUNTIME_FILES})
