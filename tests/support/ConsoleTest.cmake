# vorn_console_test: the one way the tests run vorn-console and compare what it writes with the
# expected texts (tests/console/RunConsole.cmake does the run and the comparison).
include_guard(GLOBAL)

# The JUnit reports are validated against junit.xsd with xmllint, from Debian's libxml2-utils.
find_program(VORN_XMLLINT NAMES xmllint DOC "Validates the console's JUnit reports")
if(NOT VORN_XMLLINT)
  message(WARNING "xmllint not found (Debian: libxml2-utils): the console's report tests fail")
endif()

# vorn_console_test(NAME [EXPECTED FILE] EXIT_CODE N [STDIN FILE] [STDERR_REGEX RE] [SERIAL]
#                   [STDERR_EXPECTED FILE] [SHELL SETUP] [READER COMMAND] [REPEAT TEXT COUNT]
#                   [EMPTY_FILE FILE] [JUNIT FILE] [JUNIT_EXPECTED FILE] [JUNIT_RELATIVE]
#                   [JUNIT_FROM_RUNNER]
#                   [OPTIONS OPTION...] [MODULES FILE|TARGET...] [ARGS ARGUMENT...])
# Adds the CTest test PREFIX.NAME, PREFIX being VORN_CONSOLE_TEST_PREFIX (console unless set).
# EXPECTED, STDERR_EXPECTED and JUNIT_EXPECTED name files in the folder's expected/ (EXPECTED may
# also be a full path), STDIN one in its input/; without EXPECTED the standard output is not
# compared. A module named by a target is its file. SHELL, READER, REPEAT and EMPTY_FILE are
# described in RunConsole.cmake. With JUNIT (a name in the build folder; NAME.xml when only
# JUNIT_EXPECTED is given) the test passes --junit FILE and checks the report (with JUNIT_RELATIVE
# it passes the name alone, relative to the folder the console starts in; with JUNIT_FROM_RUNNER
# too, it names it in XML_OUTPUT_FILE, as a test runner does, instead); without it, and
# where standard error is not compared whole and no shell sets the scene, PREFIX.NAME.with_reports
# runs the same once more with --junit and --slowest, which must change neither the standard
# output nor the status, and validates its report. PREFIX.NAME.jobs4 runs the same once more
# with --jobs 4, checked against the same expected files but STDERR_EXPECTED, unless SERIAL says that the cases
# depend on what other cases or earlier runs left in the process, which helpers do not share.
# With VORN_UPDATE_EXPECTED=1 in the environment of ctest, a test whose outputs differ from the
# expected files writes them there instead of failing (see tests/update-expected.cmake).
function(vorn_console_test name)
  cmake_parse_arguments(ARG "JUNIT_RELATIVE;JUNIT_FROM_RUNNER;SERIAL"
    "EXPECTED;EXIT_CODE;STDIN;STDERR_REGEX;STDERR_EXPECTED;SHELL;READER;EMPTY_FILE;JUNIT;JUNIT_EXPECTED"
    "MODULES;OPTIONS;ARGS;REPEAT" ${ARGN})
  set(prefix console)
  if(VORN_CONSOLE_TEST_PREFIX)
    set(prefix ${VORN_CONSOLE_TEST_PREFIX})
  endif()
  if(ARG_JUNIT_EXPECTED AND NOT ARG_JUNIT)
    set(ARG_JUNIT ${name}.xml)
  endif()
  set(modules)
  foreach(module IN LISTS ARG_MODULES)
    if(TARGET ${module})
      list(APPEND modules $<TARGET_FILE:${module}>)
    else()
      list(APPEND modules ${module})
    endif()
  endforeach()
  set(ARG_MODULES ${modules})
  if(ARG_JUNIT)
    set(report ${CMAKE_CURRENT_BINARY_DIR}/${ARG_JUNIT})
    set(options --junit ${report} ${ARG_OPTIONS})
    if(ARG_JUNIT_RELATIVE AND ARG_JUNIT_FROM_RUNNER)
      set(options ${ARG_OPTIONS})
      set(ARG_SHELL "export XML_OUTPUT_FILE=${ARG_JUNIT}")
    elseif(ARG_JUNIT_RELATIVE)
      # Named relative to the test's folder, in which the console starts.
      set(options --junit ${ARG_JUNIT} ${ARG_OPTIONS})
    endif()
    _vorn_console_add_test(${prefix}.${name} "${options}" "${report}" ON)
  else()
    _vorn_console_add_test(${prefix}.${name} "${ARG_OPTIONS}" "" OFF)
    if(NOT ARG_STDERR_EXPECTED AND NOT DEFINED ARG_SHELL AND NOT DEFINED ARG_READER)
      set(report ${CMAKE_CURRENT_BINARY_DIR}/${name}.with_reports.xml)
      set(options --junit ${report} --slowest 2 ${ARG_OPTIONS})
      _vorn_console_add_test(${prefix}.${name}.with_reports "${options}" "${report}" OFF)
    endif()
  endif()
  # PREFIX.NAME.jobs4: the same with --jobs 4, which must change neither the standard output, the
  # status nor the report's cases.
  if(ARG_SERIAL)
    return()
  endif()
  set(options --jobs 4 ${ARG_OPTIONS})
  # Standard error is not compared whole: the helpers and the test process write to it side by
  # side.
  set(ARG_STDERR_EXPECTED)
  set(report)
  if(ARG_JUNIT)
    set(report ${CMAKE_CURRENT_BINARY_DIR}/${name}.jobs4.xml)
    list(PREPEND options --junit ${report})
  endif()
  _vorn_console_add_test(${prefix}.${name}.jobs4 "${options}" "${report}" ON)
  # A test whose shell or reader sets the scene in the folder both start in must not run at the
  # same time as its variant, which sets the same scene there.
  if(DEFINED ARG_SHELL OR DEFINED ARG_READER OR ARG_JUNIT_RELATIVE)
    set_tests_properties(${prefix}.${name} ${prefix}.${name}.jobs4
      PROPERTIES RESOURCE_LOCK ${prefix}.${name})
  endif()
endfunction()

# The one test of vorn_console_test, with the caller's ARG_ variables.
function(_vorn_console_add_test test options report reportRequired)
  set(_VORN_CONSOLE_TESTS_DIR ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../console)
  list(JOIN ARG_MODULES "|" modules)
  list(JOIN ARG_ARGS "|" arguments)
  list(JOIN options "|" options)
  string(REPLACE ";" "|" emulator "${CMAKE_CROSSCOMPILING_EMULATOR}")
  set(definitions
    "-DCONSOLE=$<TARGET_FILE:vorn-console>"
    "-DEMULATOR=${emulator}"
    "-DOPTIONS=${options}"
    "-DMODULES=${modules}"
    "-DARGS=${arguments}"
    "-DEXIT_CODE=${ARG_EXIT_CODE}"
    "-DEMPTY_INPUT=${_VORN_CONSOLE_TESTS_DIR}/input/empty.txt")
  if(ARG_EXPECTED)
    cmake_path(ABSOLUTE_PATH ARG_EXPECTED BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/expected)
    list(APPEND definitions "-DEXPECTED=${ARG_EXPECTED}")
  endif()
  if(ARG_STDIN)
    list(APPEND definitions "-DSTDIN=${CMAKE_CURRENT_SOURCE_DIR}/input/${ARG_STDIN}")
  endif()
  if(DEFINED ARG_STDERR_REGEX)
    list(APPEND definitions "-DSTDERR_REGEX=${ARG_STDERR_REGEX}")
  endif()
  if(ARG_STDERR_EXPECTED)
    list(APPEND definitions
         "-DSTDERR_EXPECTED=${CMAKE_CURRENT_SOURCE_DIR}/expected/${ARG_STDERR_EXPECTED}")
  endif()
  foreach(option SHELL READER EMPTY_FILE)
    if(DEFINED ARG_${option})
      list(APPEND definitions "-D${option}=${ARG_${option}}")
    endif()
  endforeach()
  if(ARG_REPEAT)
    list(JOIN ARG_REPEAT "|" repeat)
    list(APPEND definitions "-DREPEAT=${repeat}")
  endif()
  if(report)
    list(APPEND definitions "-DJUNIT=${report}" "-DJUNIT_REQUIRED=${reportRequired}"
                            "-DXMLLINT=${VORN_XMLLINT}"
                            "-DSCHEMA=${_VORN_CONSOLE_TESTS_DIR}/junit.xsd")
    if(ARG_JUNIT_EXPECTED)
      list(APPEND definitions
           "-DJUNIT_EXPECTED=${CMAKE_CURRENT_SOURCE_DIR}/expected/${ARG_JUNIT_EXPECTED}")
    endif()
  endif()
  add_test(NAME ${test}
    COMMAND ${CMAKE_COMMAND} ${definitions} -P ${_VORN_CONSOLE_TESTS_DIR}/RunConsole.cmake)
endfunction()
