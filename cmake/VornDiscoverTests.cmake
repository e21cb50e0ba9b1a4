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

# The work, in a function of its own: included by ctest, it leaves no variable behind.
function(_vorn_discover_tests)
  set(listing_line "test.list ${SELECTION_PATH}")
  set(command ${EMULATOR} ${CONSOLE} --module ${MODULE} ${EXTRA_ARGS} ${listing_line})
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

  # The names are the lines between the listing's rule and the empty line after them. A name may
  # hold anything, so before the output is cut into a list the characters that lists treat
  # specially stand in for as placeholders that the output does not hold.
  set(taken "")
  foreach(special backslash open close semicolon)
    set(placeholder_${special} "VORN_${special}")
    while(output MATCHES "${placeholder_${special}}" OR taken MATCHES "${placeholder_${special}}")
      string(APPEND placeholder_${special} "_")
    endwhile()
    string(APPEND taken " ${placeholder_${special}}")
  endforeach()
  string(REPLACE "\\" "${placeholder_backslash}" output "${output}")
  string(REPLACE "[" "${placeholder_open}" output "${output}")
  string(REPLACE "]" "${placeholder_close}" output "${output}")
  string(REPLACE ";" "${placeholder_semicolon}" output "${output}")
  string(REPLACE "\r\n" "\n" output "${output}")
  string(REPLACE "\n" ";" lines "${output}")

  set(names)
  set(state banner)
  foreach(line IN LISTS lines)
    if(state STREQUAL "banner")
      if(line MATCHES "^Installed tests")
        set(state rule)
      endif()
    elseif(state STREQUAL "rule")
      set(state names)
    elseif(line STREQUAL "")
      break()
    else()
      list(APPEND names "${line}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES names)
  list(LENGTH names count)
  if(count EQUAL 0)
    message(FATAL_ERROR
      "vorn_discover_tests(${TARGET}): vorn-console lists no test case under '${SELECTION_PATH}'.\n"
      "Command: ${shown}\n${said}")
  endif()

  _vorn_bracket_all(runner ${EMULATOR} ${CONSOLE} --module ${MODULE} --exact ${EXTRA_ARGS})
  _vorn_bracket("${WORKING_DIRECTORY}" directory)
  set(script "")
  foreach(name IN LISTS names)
    string(REPLACE "${placeholder_backslash}" "\\" name "${name}")
    string(REPLACE "${placeholder_open}" "[" name "${name}")
    string(REPLACE "${placeholder_close}" "]" name "${name}")
    string(REPLACE "${placeholder_semicolon}" ";" name "${name}")
    # The top-level suite is the name up to its first dot; a case at the root has none.
    set(labels "${LABELS}")
    string(FIND "${name}" "." dot)
    if(dot GREATER 0)
      string(SUBSTRING "${name}" 0 ${dot} suite)
      list(PREPEND labels "${suite}")
    endif()
    # "root." in front keeps a top-level name that begins with "root" from being taken as a path
    # from the root.
    _vorn_bracket("${TEST_PREFIX}${name}" test)
    _vorn_bracket("test.run root.${name}" line)
    _vorn_bracket("${labels}" label_list)
    string(APPEND script
      "add_test(${test}${runner} ${line})\n"
      "set_tests_properties(${test} PROPERTIES\n"
      "  LABELS ${label_list} WORKING_DIRECTORY ${directory})\n")
  endforeach()
  file(WRITE "${CTEST_FILE}" "${script}")
endfunction()

_vorn_discover_tests()

cmake_policy(POP)
