# Runs the package consumer and compares its whole output with the expected text.
# Run with -DPROGRAM=<consumer> -DEXPECTED=<file with the expected output>, and -DEMULATOR=<what
# runs a cross-compiled program, its words separated by "|"> where one is needed.
set(command)
if(EMULATOR)
  string(REPLACE "|" ";" command "${EMULATOR}")
endif()
execute_process(
  COMMAND ${command} ${PROGRAM}
  OUTPUT_VARIABLE output
  ERROR_VARIABLE errors
  RESULT_VARIABLE result)
file(READ ${EXPECTED} expected)
# VORN_UPDATE_EXPECTED=1: the expected text becomes what the consumer wrote (tests/UpdateExpected.cmake).
if(result EQUAL 0 AND NOT output STREQUAL expected AND "$ENV{VORN_UPDATE_EXPECTED}")
  file(WRITE ${EXPECTED} "${output}")
  if(DEFINED ENV{VORN_UPDATE_LOG})
    file(APPEND "$ENV{VORN_UPDATE_LOG}" "${EXPECTED}\n")
  endif()
  set(expected "${output}")
endif()
if(NOT result EQUAL 0 OR NOT output STREQUAL expected)
  message(FATAL_ERROR
    "The consumer ended with ${result}.\n"
    "Its output:\n${output}\n"
    "Expected:\n${expected}\n"
    "Its errors:\n${errors}")
endif()
