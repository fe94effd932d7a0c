# The self-deleting module that the library carries as a resource: a 32-bit DLL, built with the i686 compiler, that
# runs in rundll32.exe without any runtime library; see src/environment/system/selfdeleting/SelfDeletingDll.c.

# q4util_build_self_deleting_module(<output>)
function(q4util_build_self_deleting_module output)
    find_program(Q4UTIL_I686_CC NAMES i686-w64-mingw32-gcc-win32 i686-w64-mingw32-gcc REQUIRED)
    set(folder ${PROJECT_SOURCE_DIR}/src/environment/system/selfdeleting)
    add_custom_command(OUTPUT ${output}
        COMMAND ${Q4UTIL_I686_CC} -Os -Wall -Wextra -Werror -ffreestanding -fno-builtin -fno-stack-protector
            -fno-tree-loop-distribute-patterns -fno-asynchronous-unwind-tables -shared -nostdlib -s
            -o ${output} ${folder}/SelfDeletingDll.c ${folder}/SelfDeletingDll.def -Wl,-e,_DllMain@12
            -lkernel32 -lshell32
        DEPENDS ${folder}/SelfDeletingDll.c ${folder}/SelfDeletingDll.def
        COMMENT "Building the 32-bit self-deleting module"
        VERBATIM)
endfunction()
