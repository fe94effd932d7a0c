# What `cmake --install` lays out: the library and the runtime it ships with in bin/, its import library in lib/, the
# public headers in include/ (at their paths below src/, which is where includes start), and a CMake package that
# gives q4util::q4util. Headers in internal/ and win32/ folders serve the library alone and stay behind.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(Q4UTIL_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/q4util)

install(TARGETS q4util EXPORT q4utilTargets
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${Q4UTIL_RUNTIME_FILES} DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY src/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
    FILES_MATCHING PATTERN "*.h"
    PATTERN internal EXCLUDE
    PATTERN win32 EXCLUDE)

install(EXPORT q4utilTargets NAMESPACE q4util:: DESTINATION ${Q4UTIL_PACKAGE_DIR})
configure_package_config_file(cmake/q4utilConfig.cmake.in ${PROJECT_BINARY_DIR}/q4utilConfig.cmake
    INSTALL_DESTINATION ${Q4UTIL_PACKAGE_DIR})
# The exports follow the version's first number: callers built against one major version link to any of its builds.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/q4utilConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/q4utilConfig.cmake ${PROJECT_BINARY_DIR}/q4utilConfigVersion.cmake
    DESTINATION ${Q4UTIL_PACKAGE_DIR})
