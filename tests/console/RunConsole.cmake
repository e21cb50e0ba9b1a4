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
#   EMPTY_INPUT   the empty file used when STDIN is not given
#   JUNIT         optional: the JUnit report the options ask for; it is removed before the run and,
#                 when the run leaves one, validated with XMLLINT against SCHEMA
#   JUNIT_REQUIRED  optional: ON when the run must leave the report
#   JUNIT_EXPECTED  optional: the file holding the expected report
# Tick counts vary from run to run and are masked before the comparison, and so are the times, the
# timestamps and the host name of a report.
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

if(JUNIT)
  file(REMOVE "${JUNIT}")
endif()

execute_process(
  COMMAND ${command}
  INPUT_FILE "${STDIN}"
  OUTPUT_VARIABLE output
  ERROR_VARIABLE errors
  RESULT_VARIABLE status)

string(REGEX REPLACE "Elapsed Time: [0-9]+ clock ticks\\." "Elapsed Time: N clock ticks."
                     output "${output}")
set(failures)
if(EXPECTED)
  file(READ "${EXPECTED}" expected)
endif()
if(EXPECTED AND NOT output STREQUAL expected)
  string(APPEND failures
         "standard output differs from ${EXPECTED}\n"
         "--- expected ---\n${expected}--- end ---\n"
         "--- actual ---\n${output}--- end ---\n")
endif()
if(NOT status STREQUAL EXIT_CODE)
  string(APPEND failures "exit status: expected ${EXIT_CODE}, got ${status}\n")
endif()
if(DEFINED STDERR_REGEX AND NOT errors MATCHES "${STDERR_REGEX}")
  string(APPEND failures "standard error does not match: ${STDERR_REGEX}\n")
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
    if(NOT report STREQUAL expectedReport)
      string(APPEND failures
             "the report differs from ${JUNIT_EXPECTED}\n"
             "--- expected ---\n${expectedReport}--- end ---\n"
             "--- actual ---\n${report}--- end ---\n")
    endif()
  endif()
elseif(JUNIT_REQUIRED)
  string(APPEND failures "no report was written to ${JUNIT}\n")
endif()
if(failures)
  list(JOIN command " " shown)
  # A plain message keeps the texts as they are; FATAL_ERROR would reflow them.
  message("${shown}\n${failures}--- standard error ---\n${errors}--- end ---")
  message(FATAL_ERROR "vorn-console did not give the expected output and status")
endif()
