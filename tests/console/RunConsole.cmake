# Runs vorn-console once and compares its whole standard output and its exit status with the
# expected ones. Run with cmake -P and these definitions:
#   CONSOLE       the vorn-console program
#   EMULATOR      what runs a cross-compiled program, its words separated by "|"; may be empty
#   OPTIONS       options put first, separated by "|"; may be empty
#   MODULES       the test modules, separated by "|", each passed as "--module FILE"
#   ARGS          the further arguments, separated by "|"
#   STDIN         a file to give on standard input; without it standard input is empty
#   EXPECTED      the file holding the expected standard output; without it, the output of a test
#                 that writes bulk, it is not compared
#   EXIT_CODE     the expected exit status
#   STDERR_REGEX  optional: a regular expression the standard error must match
#   STDERR_EXPECTED  optional: the file holding the whole expected standard error
#   EMPTY_INPUT   the empty file used when STDIN is not given
# and, for the tests of faults around the console (these need a POSIX shell):
#   SHELL         shell commands run just before the console, in the shell that then becomes it,
#                 such as a memory limit or a redirection of standard output
#   READER        a shell command that reads the console's standard output through a pipe
#   REPEAT        TEXT|COUNT: the expected output has TEXT repeated COUNT times where it says
#                 [REPEAT]
#   EMPTY_FILE    a file that must be empty or absent after the run
#   JUNIT         optional: the JUnit report the options ask for; a stale report of an earlier run
#                 is put there before the run and, when the run leaves a report of its own,
#                 that one is validated with XMLLINT against SCHEMA
#   JUNIT_REQUIRED  optional: ON when the run must replace the stale report with its own
#   JUNIT_EXPECTED  optional: the file holding the expected report
# Tick counts vary from run to run and are masked before the comparison, and so are the times, the
# timestamps and the host name of a report.
# With VORN_UPDATE_EXPECTED=1 in the environment, an expected file that differs from what the run
# gave (masked as for the comparison) is written with it instead, and its path added to the file
# that VORN_UPDATE_LOG names; tests/UpdateExpected.cmake runs the tests so.
cmake_minimum_required(VERSION 3.25)
foreach(required CONSOLE EXIT_CODE EMPTY_INPUT)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "RunConsole.cmake needs -D${required}=...")
  endif()
endforeach()

set(command)
if(EMULATOR)
  string(REPLACE "|" ";" emulator "${EMULATOR}")
  list(APPEND command ${emulator})
endif()
list(APPEND command "${CONSOLE}")
if(OPTIONS)
  string(REPLACE "|" ";" options "${OPTIONS}")
  list(APPEND command ${options})
endif()
if(MODULES)
  string(REPLACE "|" ";" modules "${MODULES}")
  foreach(module IN LISTS modules)
    list(APPEND command --module "${module}")
  endforeach()
endif()
if(ARGS)
  string(REPLACE "|" ";" arguments "${ARGS}")
  list(APPEND command ${arguments})
endif()
if(NOT STDIN)
  set(STDIN "${EMPTY_INPUT}")
endif()
if(DEFINED SHELL)
  list(PREPEND command sh -c "${SHELL}\nexec \"$@\"" vorn-console)
endif()
set(reader)
if(DEFINED READER)
  set(reader COMMAND sh -c "${READER}")
endif()
if(DEFINED EMPTY_FILE)
  file(REMOVE "${EMPTY_FILE}")
endif()

# A report that an earlier run left, which a run that reports must replace, however it ends.
set(staleReport "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites name=\"stale\"/>\n")
if(JUNIT)
  file(WRITE "${JUNIT}" "${staleReport}")
endif()

execute_process(
  COMMAND ${command}
  ${reader}
  INPUT_FILE "${STDIN}"
  OUTPUT_VARIABLE output
  ERROR_VARIABLE errors
  RESULTS_VARIABLE statuses)
list(GET statuses 0 status)

string(REGEX REPLACE "Elapsed Time: [0-9]+ clock ticks\\." "Elapsed Time: N clock ticks."
                     output "${output}")
set(expected)
if(EXPECTED)
  file(READ "${EXPECTED}" expected)
endif()
if(DEFINED REPEAT)
  string(REPLACE "|" ";" repeat "${REPEAT}")
  list(GET repeat 0 repeatText)
  list(GET repeat 1 repeatCount)
  string(REPEAT "${repeatText}" ${repeatCount} repeated)
  string(REPLACE "[REPEAT]" "${repeated}" expected "${expected}")
endif()

# Sets var to text, or to its start and a note when it is too long to show whole.
function(shown_text var text)
  string(LENGTH "${text}" length)
  if(length GREATER 20000)
    string(SUBSTRING "${text}" 0 20000 text)
    string(APPEND text "\n[... ${length} bytes in all]\n")
  endif()
  set(${var} "${text}" PARENT_SCOPE)
endfunction()

# In update mode, writes text to the expected file and notes it; returns in updated whether it did.
set(update "$ENV{VORN_UPDATE_EXPECTED}")
function(update_expected file text updated)
  set(${updated} OFF PARENT_SCOPE)
  if(NOT update)
    return()
  endif()
  file(WRITE "${file}" "${text}")
  if(DEFINED ENV{VORN_UPDATE_LOG})
    file(APPEND "$ENV{VORN_UPDATE_LOG}" "${file}\n")
  endif()
  set(${updated} ON PARENT_SCOPE)
endfunction()

set(failures)
set(updated OFF)
if(EXPECTED AND NOT output STREQUAL expected AND NOT DEFINED REPEAT)
  update_expected("${EXPECTED}" "${output}" updated)
endif()
if(EXPECTED AND NOT output STREQUAL expected AND NOT updated)
  shown_text(expectedShown "${expected}")
  shown_text(outputShown "${output}")
  string(APPEND failures
         "standard output differs from ${EXPECTED}\n"
         "--- expected ---\n${expectedShown}--- end ---\n"
         "--- actual ---\n${outputShown}--- end ---\n")
endif()
if(NOT status STREQUAL EXIT_CODE)
  string(APPEND failures "exit status: expected ${EXIT_CODE}, got ${status}\n")
endif()
if(DEFINED STDERR_REGEX AND NOT errors MATCHES "${STDERR_REGEX}")
  string(APPEND failures "standard error does not match: ${STDERR_REGEX}\n")
endif()
if(DEFINED STDERR_EXPECTED)
  # Standard error is a text stream: Windows ends its lines with CR LF.
  string(REPLACE "\r\n" "\n" errors_lf "${errors}")
  file(READ "${STDERR_EXPECTED}" expected_errors)
  set(updated OFF)
  if(NOT errors_lf STREQUAL expected_errors)
    update_expected("${STDERR_EXPECTED}" "${errors_lf}" updated)
  endif()
  if(NOT errors_lf STREQUAL expected_errors AND NOT updated)
    string(APPEND failures
           "standard error differs from ${STDERR_EXPECTED}\n"
           "--- expected ---\n${expected_errors}--- end ---\n")
  endif()
endif()
if(DEFINED EMPTY_FILE AND EXISTS "${EMPTY_FILE}")
  file(SIZE "${EMPTY_FILE}" emptyFileSize)
  if(NOT emptyFileSize EQUAL 0)
    file(READ "${EMPTY_FILE}" emptyFileText)
    string(APPEND failures "${EMPTY_FILE} was written to:\n${emptyFileText}--- end ---\n")
  endif()
endif()
set(staleLeft OFF)
if(JUNIT AND EXISTS "${JUNIT}")
  file(READ "${JUNIT}" report)
  if(report STREQUAL staleReport)
    set(staleLeft ON)
    file(REMOVE "${JUNIT}")
  endif()
endif()
if(JUNIT AND EXISTS "${JUNIT}")
  if(NOT XMLLINT)
    string(APPEND failures "xmllint is missing (Debian's libxml2-utils): cannot validate ${JUNIT}\n")
  else()
    execute_process(
      COMMAND "${XMLLINT}" --noout --schema "${SCHEMA}" "${JUNIT}"
      OUTPUT_VARIABLE lint
      ERROR_VARIABLE lint
      RESULT_VARIABLE lintStatus)
    if(NOT lintStatus EQUAL 0)
      string(APPEND failures "the report ${JUNIT} is not valid:\n${lint}\n")
    endif()
  endif()
  if(JUNIT_EXPECTED)
    file(READ "${JUNIT}" report)
    string(REGEX REPLACE " time=\"[0-9]+\\.[0-9]+\"" " time=\"T\"" report "${report}")
    string(REGEX REPLACE " timestamp=\"[-0-9T:]+\"" " timestamp=\"D\"" report "${report}")
    string(REGEX REPLACE " hostname=\"[^\"]*\"" " hostname=\"H\"" report "${report}")
    string(REGEX REPLACE "Elapsed Time: [0-9]+ clock ticks\\." "Elapsed Time: N clock ticks."
                         report "${report}")
    file(READ "${JUNIT_EXPECTED}" expectedReport)
    set(updated OFF)
    if(NOT report STREQUAL expectedReport)
      update_expected("${JUNIT_EXPECTED}" "${report}" updated)
    endif()
    if(NOT report STREQUAL expectedReport AND NOT updated)
      string(APPEND failures
             "the report differs from ${JUNIT_EXPECTED}\n"
             "--- expected ---\n${expectedReport}--- end ---\n"
             "--- actual ---\n${report}--- end ---\n")
    endif()
  endif()
elseif(JUNIT_REQUIRED AND staleLeft)
  string(APPEND failures "the stale report was left in place at ${JUNIT}\n")
elseif(JUNIT_REQUIRED)
  string(APPEND failures "no report was written to ${JUNIT}\n")
endif()
if(failures)
  list(JOIN command " " shown)
  # A plain message keeps the texts as they are; FATAL_ERROR would reflow them.
  message("${shown}\n${failures}--- standard error ---\n${errors}--- end ---")
  message(FATAL_ERROR "vorn-console did not give the expected output and status")
endif()
