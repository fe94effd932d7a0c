# The self-deleting module that the library carries as a resource. It runs in rundll32.exe without any runtime
# library; see src/environment/system/selfdeleting/SelfDeletingDll.c.

set(Q4UTIL_SELF_DELETING_SOURCE ${PROJECT_SOURCE_DIR}/src/environment/system/selfdeleting/SelfDeletingDll.c)
set(Q4UTIL_SELF_DELETING_COMPILE_OPTIONS
    -Os -Wall -Wextra -Werror -ffreestanding -fno-builtin -fno-stack-protector -fno-tree-loop-distribute-patterns
    -fno-asynchronous-unwind-tables)
set(Q4UTIL_SELF_DELETING_LIBRARIES -lkernel32 -lshell32)

# q4util_build_self_deleting_module(<output>): the shipped 32-bit build, made with the i686 compiler.
function(q4util_build_self_deleting_module output)
    find_program(Q4UTIL_I686_CC NAMES i686-w64-mingw32-gcc-win32 i686-w64-mingw32-gcc REQUIRED)
    set(definitions ${PROJECT_SOURCE_DIR}/src/environment/system/selfdeleting/SelfDeletingDll.def)
    add_custom_command(OUTPUT ${output}
        COMMAND ${Q4UTIL_I686_CC} ${Q4UTIL_SELF_DELETING_COMPILE_OPTIONS} -shared -nostdlib -s
            -o ${output} ${Q4UTIL_SELF_DELETING_SOURCE} ${definitions} -Wl,-e,_DllMain@12
            ${Q4UTIL_SELF_DELETING_LIBRARIES}
        DEPENDS ${Q4UTIL_SELF_DELETING_SOURCE} ${definitions}
        COMMENT "Building the 32-bit self-deleting module"
        VERBATIM)
endfunction()
