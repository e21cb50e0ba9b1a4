# vorn_add_test_module and vorn_discover_tests: test modules, and one CTest test per test case.
# Part of the installed package; needs the targets Vorn::UnitTesting and Vorn::vorn-console.
include_guard(GLOBAL)

set(_VORN_DISCOVER_TESTS_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/VornDiscoverTests.cmake)

# vorn_add_test_module(NAME SOURCES source... [LINK_LIBRARIES library...])
# Adds the test module NAME: a MODULE library with the platform's usual file name (NAME.dll on
# Windows, libNAME.so elsewhere) built from the sources, linked to Vorn::UnitTesting and the
# LINK_LIBRARIES, compiled as C++17 with hidden symbols. vorn-console loads it with --module.
function(vorn_add_test_module name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "SOURCES;LINK_LIBRARIES")
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "vorn_add_test_module(${name}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT ARG_SOURCES)
    message(FATAL_ERROR "vorn_add_test_module(${name}) needs SOURCES")
  endif()
  add_library(${name} MODULE ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE Vorn::UnitTesting ${ARG_LINK_LIBRARIES})
  target_compile_features(${name} PRIVATE cxx_std_17)
  set_target_properties(${name} PROPERTIES
    CXX_EXTENSIONS OFF
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  if(WIN32)
    # Windows names a DLL without the "lib" that MinGW puts in front.
    set_target_properties(${name} PROPERTIES PREFIX "")
  endif()
endfunction()

# vorn_discover_tests(NAME [PATH prefix] [TEST_PREFIX prefix] [LABELS label...]
#                     [EXTRA_ARGS argument...] [DISCOVERY_MODE POST_BUILD|PRE_TEST]
#                     [DISCOVERY_TIMEOUT seconds])
# Adds one CTest test for every test case that vorn-console lists in the test module NAME under
# PATH (all of them without PATH), as its --list-cases writes them. A test is named TEST_PREFIX
# and the case's name as "test.list" shows it (a control character, such as a line break, written
# as \xHH), runs that case alone by its exact qualified name (--run-case) in Vorn::vorn-console,
# and is labelled with the case's top-level suite and the LABELS. EXTRA_ARGS are further
# vorn-console options, for the listing and for every run. Cases that share a qualified name share
# one test; two cases whose test names would be the same are refused with a message naming both.
# The module is listed after each build of it (POST_BUILD, the default) or when ctest starts and
# the module is newer than the last listing (PRE_TEST). A listing that fails, or that finds no
# case, fails the build or the ctest run with what vorn-console said. DISCOVERY_TIMEOUT (default
# 60) bounds the listing. A cross-compiled module is listed and run with the module's
# CROSSCOMPILING_EMULATOR, or the project's.
function(vorn_discover_tests name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG ""
    "PATH;TEST_PREFIX;DISCOVERY_MODE;DISCOVERY_TIMEOUT" "LABELS;EXTRA_ARGS")
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "vorn_discover_tests(${name}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT TARGET ${name})
    message(FATAL_ERROR "vorn_discover_tests(${name}): there is no target ${name}")
  endif()
  if(NOT TARGET Vorn::vorn-console)
    message(FATAL_ERROR "vorn_discover_tests(${name}): there is no target Vorn::vorn-console; "
                        "the package was installed without the console")
  endif()
  if(NOT ARG_DISCOVERY_MODE)
    set(ARG_DISCOVERY_MODE POST_BUILD)
  endif()
  if(NOT ARG_DISCOVERY_MODE MATCHES "^(POST_BUILD|PRE_TEST)$")
    message(FATAL_ERROR "vorn_discover_tests(${name}): DISCOVERY_MODE is POST_BUILD or PRE_TEST, "
                        "not ${ARG_DISCOVERY_MODE}")
  endif()
  if(NOT ARG_DISCOVERY_TIMEOUT)
    set(ARG_DISCOVERY_TIMEOUT 60)
  endif()
  get_property(emulator TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR)
  if(NOT emulator AND CMAKE_CROSSCOMPILING)
    set(emulator ${CMAKE_CROSSCOMPILING_EMULATOR})
  endif()

  # A console built in the same project is built before the module is listed.
  get_target_property(console Vorn::vorn-console ALIASED_TARGET)
  if(console)
    add_dependencies(${name} ${console})
  endif()

  # Each call for the target gets its own files.
  get_property(count TARGET ${name} PROPERTY VORN_DISCOVER_TESTS_COUNT)
  if(NOT count)
    set(count 0)
  endif()
  math(EXPR count "${count} + 1")
  set_property(TARGET ${name} PROPERTY VORN_DISCOVER_TESTS_COUNT ${count})
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${name}[${count}]")
  set(include_file "${base}_include.cmake")

  # What the script is told, each in a variable of its own; lists stay lists.
  set(told_TARGET "${name}")
  set(told_CONSOLE "$<TARGET_FILE:Vorn::vorn-console>")
  set(told_MODULE "$<TARGET_FILE:${name}>")
  set(told_EMULATOR "${emulator}")
  set(told_SELECTION_PATH "${ARG_PATH}")
  set(told_TEST_PREFIX "${ARG_TEST_PREFIX}")
  set(told_LABELS "${ARG_LABELS}")
  set(told_EXTRA_ARGS "${ARG_EXTRA_ARGS}")
  set(told_WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
  set(told_TIMEOUT "${ARG_DISCOVERY_TIMEOUT}")
  set(told TARGET CONSOLE MODULE EMULATOR SELECTION_PATH TEST_PREFIX LABELS EXTRA_ARGS
           WORKING_DIRECTORY TIMEOUT)

  if(ARG_DISCOVERY_MODE STREQUAL "POST_BUILD")
    set(tests_file "${base}_tests.cmake")
    set(definitions -D "CTEST_FILE=${tests_file}")
    foreach(variable IN LISTS told)
      # A list goes through the command line with its separators escaped.
      string(REPLACE ";" "\\;" value "${told_${variable}}")
      list(APPEND definitions -D "${variable}=${value}")
    endforeach()
    add_custom_command(TARGET ${name} POST_BUILD
      BYPRODUCTS "${tests_file}"
      COMMAND "${CMAKE_COMMAND}" ${definitions} -P "${_VORN_DISCOVER_TESTS_SCRIPT}"
      COMMENT "Listing the test cases of ${name}"
      VERBATIM)
    file(WRITE "${include_file}"
      "if(EXISTS [==[${tests_file}]==])\n"
      "  include([==[${tests_file}]==])\n"
      "else()\n"
      "  add_test([==[${name}_NOT_BUILT]==] [==[${name}_NOT_BUILT]==])\n"
      "endif()\n")
  else()
    get_property(multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
    if(multi_config)
      set(tests_file "${base}_tests-$<CONFIG>.cmake")
    else()
      set(tests_file "${base}_tests.cmake")
    endif()
    set(content "set(CTEST_FILE [==[${tests_file}]==])\n")
    foreach(variable IN LISTS told)
      string(APPEND content "set(${variable} [==[${told_${variable}}]==])\n")
    endforeach()
    string(APPEND content
      "if(NOT EXISTS \"\${MODULE}\")\n"
      "  add_test([==[${name}_NOT_BUILT]==] [==[${name}_NOT_BUILT]==])\n"
      "  return()\n"
      "endif()\n"
      "if(NOT EXISTS \"\${CTEST_FILE}\" OR\n"
      "   NOT \"\${CTEST_FILE}\" IS_NEWER_THAN \"\${MODULE}\" OR\n"
      "   NOT \"\${CTEST_FILE}\" IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\")\n"
      "  include([==[${_VORN_DISCOVER_TESTS_SCRIPT}]==])\n"
      "endif()\n"
      "include(\"\${CTEST_FILE}\")\n")
    if(multi_config)
      foreach(config IN LISTS CMAKE_CONFIGURATION_TYPES)
        file(GENERATE OUTPUT "${base}_include-${config}.cmake" CONTENT "${content}"
             CONDITION $<CONFIG:${config}>)
      endforeach()
      file(WRITE "${include_file}"
           "include([==[${base}_include-]==]\${CTEST_CONFIGURATION_TYPE}.cmake)\n")
    else()
      file(GENERATE OUTPUT "${base}_include-generated.cmake" CONTENT "${content}")
      file(WRITE "${include_file}" "include([==[${base}_include-generated.cmake]==])\n")
    endif()
  endif()

  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
