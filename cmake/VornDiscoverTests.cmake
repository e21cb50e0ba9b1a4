# Lists the test cases of a test module with vorn-console and writes CTEST_FILE, which adds one
# CTest test per case. Run by vorn_discover_tests (VornTestModules.cmake): with cmake -P after a
# build, or included by ctest. Told, in variables of these names:
#   TARGET             the module's target, for the messages
#   CONSOLE, MODULE    the vorn-console program and the test module
#   EMULATOR           what runs them when they were cross-compiled; may be empty
#   SELECTION_PATH     the path whose cases are listed; empty for all
#   TEST_PREFIX        put in front of every test's name
#   LABELS             the labels of every test, besides the case's top-level suite
#   EXTRA_ARGS         further vorn-console options, for the listing and every run
#   WORKING_DIRECTORY  where the listing and the tests run
#   TIMEOUT            the seconds the listing may take
#   CTEST_FILE         the file to write
# The same rules whether run by cmake -P or included by ctest, and whatever the includer's.
cmake_policy(PUSH)
cmake_policy(VERSION 3.25)

foreach(required TARGET CONSOLE MODULE CTEST_FILE TIMEOUT)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "VornDiscoverTests.cmake needs ${required}")
  endif()
endforeach()

# Writes argument as one bracket argument that holds it unchanged, whatever it holds.
function(_vorn_bracket argument out)
  set(equals "=")
  while(argument MATCHES "\\]${equals}\\]")
    string(APPEND equals "=")
  endwhile()
  set(${out} "[${equals}[${argument}]${equals}]" PARENT_SCOPE)
endfunction()

# Sets out to the words of the list, each one bracket argument, separated by spaces.
function(_vorn_bracket_all out)
  set(words "")
  foreach(argument IN LISTS ARGN)
    _vorn_bracket("${argument}" word)
    string(APPEND words " ${word}")
  endforeach()
  set(${out} "${words}" PARENT_SCOPE)
endfunction()

# Writes the character of the code in the variable named by name as \xHH.
function(_vorn_escape_control code name)
  string(ASCII ${code} character)
  math(EXPR hex "${code}" OUTPUT_FORMAT HEXADECIMAL)
  string(SUBSTRING "${hex}" 2 -1 digits)
  string(TOUPPER "${digits}" digits)
  if(code LESS 16)
    set(digits "0${digits}")
  endif()
  string(REPLACE "${character}" "\\x${digits}" escaped "${${name}}")
  set(${name} "${escaped}" PARENT_SCOPE)
endfunction()

# The work, in a function of its own: included by ctest, it leaves no variable behind.
function(_vorn_discover_tests)
  set(path_argument "")
  if(NOT SELECTION_PATH STREQUAL "")
    set(path_argument -- "${SELECTION_PATH}")
  endif()
  set(command ${EMULATOR} ${CONSOLE} --module ${MODULE} ${EXTRA_ARGS} --list-cases ${path_argument})
  execute_process(
    COMMAND ${command}
    WORKING_DIRECTORY "${WORKING_DIRECTORY}"
    TIMEOUT ${TIMEOUT}
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors
    RESULT_VARIABLE status)
  list(JOIN command " " shown)
  if(errors)
    set(said "vorn-console said:\n${errors}")
  else()
    set(said "vorn-console said nothing on standard error.")
  endif()
  if(NOT status STREQUAL "0")
    message(FATAL_ERROR
      "vorn_discover_tests(${TARGET}): listing the test cases failed (${status}).\n"
      "Command: ${shown}\n${said}")
  endif()

  # The console's listing for machines: a JSON object per case and line, in which ";", "[" and "]"
  # are escaped, so that the text splits into a list of cases; every name reads back as it is.
  string(REPLACE "\r\n" "\n" output "${output}")
  string(REPLACE "\n" ";" cases "${output}")
  list(REMOVE_ITEM cases "")
  list(LENGTH cases count)
  if(count EQUAL 0)
    message(FATAL_ERROR
      "vorn_discover_tests(${TARGET}): vorn-console lists no test case under '${SELECTION_PATH}'.\n"
      "Command: ${shown}\n${said}")
  endif()

  _vorn_bracket_all(runner ${EMULATOR} ${CONSOLE} --module ${MODULE} ${EXTRA_ARGS})
  # A character class of the control characters, which a line reader cannot take in a name.
  string(ASCII 1 first_control)
  string(ASCII 31 last_control)
  string(ASCII 127 delete)
  set(controls "[${first_control}-${last_control}${delete}]")
  _vorn_bracket("${WORKING_DIRECTORY}" directory)
  # The file is written a piece at a time (one text of every test would be copied as it grows),
  # beside its place, and put there whole at the end: a listing refused half way leaves none.
  set(part "${CTEST_FILE}.part")
  file(WRITE "${part}" "")
  set(script "")
  set(pending 0)
  foreach(case IN LISTS cases)
    string(JSON name ERROR_VARIABLE json_error GET "${case}" name)
    if(json_error)
      message(FATAL_ERROR
        "vorn_discover_tests(${TARGET}): vorn-console's listing is not what --list-cases writes "
        "(${json_error}):\n${case}\nCommand: ${shown}\n${said}")
    endif()
    string(JSON display GET "${case}" display)
    string(JSON suite GET "${case}" top)
    # Cases that share a qualified name share one test, which runs them all.
    string(SHA1 key "${name}")
    if(DEFINED seen_${key})
      continue()
    endif()
    set(seen_${key} TRUE)
    # A test's name stays on one line: a control character in it is written as \xHH.
    set(test_name "${TEST_PREFIX}${display}")
    if(test_name MATCHES "${controls}")
      foreach(code RANGE 1 31)
        _vorn_escape_control(${code} test_name)
      endforeach()
      _vorn_escape_control(127 test_name)
    endif()
    string(SHA1 test_key "${test_name}")
    if(DEFINED test_${test_key})
      message(FATAL_ERROR
        "vorn_discover_tests(${TARGET}): the test cases '${test_${test_key}}' and '${name}' would "
        "both be the CTest test '${test_name}'; rename one of them.")
    endif()
    set(test_${test_key} "${name}")
    set(labels "${LABELS}")
    if(NOT suite STREQUAL "")
      list(PREPEND labels "${suite}")
    endif()
    _vorn_bracket("${test_name}" test)
    _vorn_bracket("${name}" qualified)
    _vorn_bracket("${labels}" label_list)
    string(APPEND script
      "add_test(${test}${runner} --run-case ${qualified})\n"
      "set_tests_properties(${test} PROPERTIES\n"
      "  LABELS ${label_list} WORKING_DIRECTORY ${directory})\n")
    math(EXPR pending "${pending} + 1")
    if(pending EQUAL 500)
      file(APPEND "${part}" "${script}")
      set(script "")
      set(pending 0)
    endif()
  endforeach()
  file(APPEND "${part}" "${script}")
  file(RENAME "${part}" "${CTEST_FILE}")
endfunction()

_vorn_discover_tests()

cmake_policy(POP)
