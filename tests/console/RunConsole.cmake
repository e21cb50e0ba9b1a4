# Runs vorn-console once and compares its whole standard output and its exit status with the
# expected ones. Run with cmake -P and these definitions:
#   CONSOLE       the vorn-console program
#   EMULATOR      what runs a cross-compiled program, its words separated by "|"; may be empty
#   MODULES       the test modules, separated by "|", each passed as "--module FILE"
#   ARGS          the further arguments, separated by "|"
#   STDIN         a file to give on standard input; without it standard input is empty
#   EXPECTED      the file holding the expected standard output
#   EXIT_CODE     the expected exit status
#   STDERR_REGEX  optional: a regular expression the standard error must match
#   STDERR_EXPECTED  optional: the file holding the whole expected standard error
#   EMPTY_INPUT   the empty file used when STDIN is not given
# Tick counts vary from run to run and are masked before the comparison.
foreach(required CONSOLE EXPECTED EXIT_CODE EMPTY_INPUT)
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

execute_process(
  COMMAND ${command}
  INPUT_FILE "${STDIN}"
  OUTPUT_VARIABLE output
  ERROR_VARIABLE errors
  RESULT_VARIABLE status)

string(REGEX REPLACE "Elapsed Time: [0-9]+ clock ticks\\." "Elapsed Time: N clock ticks."
                     output "${output}")
file(READ "${EXPECTED}" expected)

set(failures)
if(NOT output STREQUAL expected)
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
if(DEFINED STDERR_EXPECTED)
  # Standard error is a text stream: Windows ends its lines with CR LF.
  string(REPLACE "\r\n" "\n" errors_lf "${errors}")
  file(READ "${STDERR_EXPECTED}" expected_errors)
  if(NOT errors_lf STREQUAL expected_errors)
    string(APPEND failures
           "standard error differs from ${STDERR_EXPECTED}\n"
           "--- expected ---\n${expected_errors}--- end ---\n")
  endif()
endif()
if(failures)
  list(JOIN command " " shown)
  # A plain message keeps the texts as they are; FATAL_ERROR would reflow them.
  message("${shown}\n${failures}--- standard error ---\n${errors}--- end ---")
  message(FATAL_ERROR "vorn-console did not give the expected output and status")
endif()
