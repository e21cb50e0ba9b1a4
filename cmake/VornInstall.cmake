# Install rules: headers, libraries, the console and a CMake package "VornUnitTesting".
include(CMakePackageConfigHelpers)

install(TARGETS tessil VornFoundation VornUnitTesting
  EXPORT VornUnitTestingTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
# The console beside the libraries' DLLs, which it and the modules it loads find there; exported
# as Vorn::vorn-console for vorn_discover_tests.
if(VORN_BUILD_CONSOLE)
  install(TARGETS vorn-console
    EXPORT VornUnitTestingTargets
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/Vorn DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/host/tessil/include/tessil
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/host/VornFoundation/include/VornFoundation
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

set(VORN_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/VornUnitTesting)
install(EXPORT VornUnitTestingTargets
  NAMESPACE Vorn::
  DESTINATION ${VORN_CMAKE_DIR})

configure_package_config_file(
  ${PROJECT_SOURCE_DIR}/cmake/VornUnitTestingConfig.cmake.in
  ${PROJECT_BINARY_DIR}/VornUnitTestingConfig.cmake
  INSTALL_DESTINATION ${VORN_CMAKE_DIR})
write_basic_package_version_file(
  ${PROJECT_BINARY_DIR}/VornUnitTestingConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES
  ${PROJECT_BINARY_DIR}/VornUnitTestingConfig.cmake
  ${PROJECT_BINARY_DIR}/VornUnitTestingConfigVersion.cmake
  ${PROJECT_SOURCE_DIR}/cmake/VornTestModules.cmake
  ${PROJECT_SOURCE_DIR}/cmake/VornDiscoverTests.cmake
  DESTINATION ${VORN_CMAKE_DIR})
