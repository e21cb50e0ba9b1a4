# Checks the CTest tests that vorn_discover_tests made in the outside project tests/package/
# discovery. Run with cmake -P and:
#   MODE         names: the tests ctest knows, their labels and their consoles' arguments;
#                run: what "ctest -j4 --output-junit" reports of each test, and the whole output
#                of the failing one;
#                broken: a project whose listing fails, which must fail the build (POST_BUILD) or
#                the ctest run (PRE_TEST) with the console's message
#   CTEST        the ctest program
#   BUILD_DIR    the outside project's build folder
#   CTEST_ARGS   further ctest arguments, separated by "|" (a configuration)
#   EXPECTED     names and run: the file holding the expected text
#   MESSAGE      broken: a regular expression the build's or ctest's output must match
#   CONFIGURE    broken: the configure command, separated by "|"
#   BUILD        broken: the build command, separated by "|"
#   DISCOVERY_MODE  broken: POST_BUILD or PRE_TEST
cmake_minimum_required(VERSION 3.25)

foreach(required MODE CTEST BUILD_DIR)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "CheckDiscovery.cmake needs -D${required}=...")
  endif()
endforeach()
string(REPLACE "|" ";" ctest_args "${CTEST_ARGS}")

function(compare actual)
  file(READ "${EXPECTED}" expected)
  # VORN_UPDATE_EXPECTED=1: the expected text becomes the actual one (tests/UpdateExpected.cmake).
  if(NOT actual STREQUAL expected AND "$ENV{VORN_UPDATE_EXPECTED}")
    file(WRITE "${EXPECTED}" "${actual}")
    if(DEFINED ENV{VORN_UPDATE_LOG})
      file(APPEND "$ENV{VORN_UPDATE_LOG}" "${EXPECTED}\n")
    endif()
    set(expected "${actual}")
  endif()
  if(NOT actual STREQUAL expected)
    # A plain message keeps the texts as they are; FATAL_ERROR would reflow them.
    message("--- expected (${EXPECTED}) ---\n${expected}--- actual ---\n${actual}--- end ---")
    message(FATAL_ERROR "The discovered tests are not the expected ones")
  endif()
endfunction()

if(MODE STREQUAL "names")
  execute_process(
    COMMAND ${CTEST} --show-only=json-v1 ${ctest_args}
    WORKING_DIRECTORY "${BUILD_DIR}"
    OUTPUT_VARIABLE json
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "ctest --show-only failed (${status})")
  endif()
  # One line per test: its name, its labels and the console's arguments after the module's path.
  set(text "")
  string(JSON count LENGTH "${json}" tests)
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    string(JSON name GET "${json}" tests ${i} name)
    set(labels "")
    string(JSON properties ERROR_VARIABLE none GET "${json}" tests ${i} properties)
    string(JSON property_count ERROR_VARIABLE none LENGTH "${json}" tests ${i} properties)
    if(property_count)
      math(EXPR last_property "${property_count} - 1")
      foreach(p RANGE ${last_property})
        string(JSON property GET "${json}" tests ${i} properties ${p} name)
        if(property STREQUAL "LABELS")
          string(JSON label_count LENGTH "${json}" tests ${i} properties ${p} value)
          math(EXPR last_label "${label_count} - 1")
          foreach(l RANGE ${last_label})
            string(JSON label GET "${json}" tests ${i} properties ${p} value ${l})
            string(APPEND labels " ${label}")
          endforeach()
        endif()
      endforeach()
    endif()
    string(JSON argument_count LENGTH "${json}" tests ${i} command)
    math(EXPR last_argument "${argument_count} - 1")
    set(arguments "")
    set(after_module FALSE)
    set(previous "")
    foreach(a RANGE ${last_argument})
      string(JSON argument GET "${json}" tests ${i} command ${a})
      if(after_module)
        string(APPEND arguments " '${argument}'")
      elseif(previous STREQUAL "--module")
        set(after_module TRUE)
      endif()
      set(previous "${argument}")
    endforeach()
    string(APPEND text "${name} |${labels} |${arguments}\n")
  endforeach()
  compare("${text}")

elseif(MODE STREQUAL "run")
  set(report "${BUILD_DIR}/ctest-junit.xml")
  file(REMOVE "${report}")
  execute_process(
    COMMAND ${CTEST} -j4 --output-junit "${report}" ${ctest_args}
    WORKING_DIRECTORY "${BUILD_DIR}"
    OUTPUT_VARIABLE output
    RESULT_VARIABLE status)
  if(status EQUAL 0)
    message(FATAL_ERROR "ctest passed, though a test case fails:\n${output}")
  endif()
  file(READ "${report}" xml)
  # Each test's name and status, in name order, then the whole output of each failed one.
  # A name may hold a semicolon, which would cut a list: it stands in for as a placeholder.
  string(REPLACE ";" "@SEMICOLON@" names_xml "${xml}")
  string(REGEX MATCHALL "<testcase name=\"[^\"]*\"[^>]* status=\"[^\"]*\"" cases "${names_xml}")
  set(lines "")
  foreach(case IN LISTS cases)
    string(REGEX REPLACE "^<testcase name=\"([^\"]*)\".* status=\"([^\"]*)\"$" "\\1 \\2" line
                         "${case}")
    string(REPLACE "&quot@SEMICOLON@" "\"" line "${line}")
    list(APPEND lines "${line}")
  endforeach()
  list(SORT lines)
  list(JOIN lines "\n" text)
  string(REPLACE "@SEMICOLON@" ";" text "${text}\n")
  # The one failed test's output: its <system-out>, the first after its status.
  string(FIND "${xml}" "status=\"fail\"" at)
  string(SUBSTRING "${xml}" ${at} -1 failed)
  string(FIND "${failed}" "<system-out>" begin)
  string(FIND "${failed}" "</system-out>" end)
  math(EXPR begin "${begin} + 12")
  math(EXPR length "${end} - ${begin}")
  string(SUBSTRING "${failed}" ${begin} ${length} failed)
  string(REGEX REPLACE "Elapsed Time: [0-9]+ clock ticks\\." "Elapsed Time: N clock ticks."
                       failed "${failed}")
  string(APPEND text "--- output of the failed test ---\n${failed}")
  compare("${text}")

elseif(MODE STREQUAL "broken")
  string(REPLACE "|" ";" configure "${CONFIGURE}")
  string(REPLACE "|" ";" build "${BUILD}")
  file(REMOVE_RECURSE "${BUILD_DIR}")
  execute_process(COMMAND ${configure} OUTPUT_VARIABLE output ERROR_VARIABLE errors
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "Configuring failed:\n${output}${errors}")
  endif()
  execute_process(COMMAND ${build} OUTPUT_VARIABLE output ERROR_VARIABLE errors
                  RESULT_VARIABLE status)
  if(DISCOVERY_MODE STREQUAL "POST_BUILD")
    if(status EQUAL 0)
      message(FATAL_ERROR "The build passed, though listing the module fails:\n${output}")
    endif()
  else()
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "The build failed, though the module is listed by ctest only:\n"
                          "${output}${errors}")
    endif()
    foreach(arguments "-N" "")
      execute_process(COMMAND ${CTEST} ${arguments} ${ctest_args}
                      WORKING_DIRECTORY "${BUILD_DIR}"
                      OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
      if(status EQUAL 0)
        message(FATAL_ERROR "ctest ${arguments} passed, though listing the module fails:\n"
                            "${output}${errors}")
      endif()
    endforeach()
  endif()
  # What was said may be reflowed over several lines.
  string(REGEX REPLACE "[ \n]+" " " said "${output}${errors}")
  if(NOT said MATCHES "${MESSAGE}")
    message(FATAL_ERROR "The failure does not say '${MESSAGE}':\n${output}${errors}")
  endif()

else()
  message(FATAL_ERROR "CheckDiscovery.cmake: unknown MODE ${MODE}")
endif()
