set(Q4UTIL_TEST_TIMEOUT 300)

# Tests that change what all programs of the Wine prefix share, such as the clipboard or the default printer, say so
# in their name and run while no other does. A child with another locale is one: Wine writes it to the registry.
set(Q4UTIL_SERIAL_TESTS *Alone*:*Locale*)

# The shared low-integrity key and folders are the prefix's too, and every clean-up of them deletes what is not its
# own. A test that uses them, or runs a clean-up, works on an IsolatedRegistry and an IsolatedCommonData of its own (a
# TestPrinter brings the registry). One that must use the real ones says RealLowArea in its name, and those take
# turns with each other.
set(Q4UTIL_REAL_LOW_AREA_TESTS *RealLowArea*)

# Builds the .cpp files of the current folder into <folder>_tests.exe. Each test runs in a process of its own, under
# the folder's name as its label.
function(q4util_add_component_tests)
    cmake_path(GET CMAKE_CURRENT_SOURCE_DIR FILENAME component)
    file(GLOB sources CONFIGURE_DEPENDS *.cpp *.rc)
    add_executable(${component}_tests ${sources})
    target_link_libraries(${component}_tests PRIVATE q4util_test_main)
    add_dependencies(${component}_tests fixtures)
    set(discovery DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT ${Q4UTIL_TEST_TIMEOUT} NO_PRETTY_VALUES
        PROPERTIES LABELS ${component} TIMEOUT ${Q4UTIL_TEST_TIMEOUT})
    gtest_discover_tests(${component}_tests TEST_FILTER -${Q4UTIL_SERIAL_TESTS}:${Q4UTIL_REAL_LOW_AREA_TESTS}
        ${discovery})
    gtest_discover_tests(${component}_tests TEST_FILTER ${Q4UTIL_SERIAL_TESTS} ${discovery} RUN_SERIAL TRUE)
    gtest_discover_tests(${component}_tests TEST_FILTER ${Q4UTIL_REAL_LOW_AREA_TESTS}-${Q4UTIL_SERIAL_TESTS}
        ${discovery} RESOURCE_LOCK q4util_real_low_area)
endfunction()

# q4util_add_script_test(<name> <script>)
# A test in which an outside tool must read what the library wrote. The Python script is given the test program of
# the current folder, whose child routines it runs through tests/support/rig.py.
function(q4util_add_script_test name script)
    cmake_path(GET CMAKE_CURRENT_SOURCE_DIR FILENAME component)
    add_test(NAME ${name}
        COMMAND ${Python3_EXECUTABLE} -B ${CMAKE_CURRENT_SOURCE_DIR}/${script} $<TARGET_FILE:${component}_tests>)
    set_tests_properties(${name} PROPERTIES
        LABELS ${component} TIMEOUT ${Q4UTIL_TEST_TIMEOUT} ENVIRONMENT PYTHONPATH=${PROJECT_SOURCE_DIR}/tests/support)
endfunction()

# q4util_add_fixture(<target> FILE <path> SOURCES <file>... [RESOURCES_ONLY])
# A DLL or program, by the extension of <path>, that tests find with FixturePath(<path>).
function(q4util_add_fixture target)
    cmake_parse_arguments(PARSE_ARGV 1 arg RESOURCES_ONLY FILE SOURCES)
    cmake_path(GET arg_FILE PARENT_PATH folder)
    cmake_path(GET arg_FILE STEM LAST_ONLY stem)
    cmake_path(GET arg_FILE EXTENSION LAST_ONLY extension)

    if(extension STREQUAL ".exe")
        add_executable(${target} ${arg_SOURCES})
    else()
        add_library(${target} MODULE ${arg_SOURCES})
    endif()
    set(output ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/fixtures/${folder})
    set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME ${stem} SUFFIX ${extension}
        RUNTIME_OUTPUT_DIRECTORY ${output} LIBRARY_OUTPUT_DIRECTORY ${output})

    if(arg_RESOURCES_ONLY)
        set_target_properties(${target} PROPERTIES LINKER_LANGUAGE C)
        target_link_options(${target} PRIVATE -nostdlib -Wl,-e,0)
    else()
        target_link_libraries(${target} PRIVATE q4util_settings)
    endif()
    add_dependencies(fixtures ${target})
endfunction()
