# Runs vorn-console with standard error on a terminal and standard output in a file, through
# script(1), and checks the progress line: drawn for the first case and erased at the end, or not
# drawn at all with --no-progress; the output file holds exactly the run's text. Run with cmake -P
# and these definitions:
#   SCRIPT    the script program;  CONSOLE  the vorn-console program;  MODULE  the test module
#   WORK      a folder for the files;  EXPECTED  the file holding the expected standard output
cmake_minimum_required(VERSION 3.25)
set(failures)
foreach(option "" "--no-progress")
  set(output "${WORK}/progress${option}.out")
  set(typescript "${WORK}/progress${option}.typescript")
  execute_process(
    COMMAND "${SCRIPT}" -qec
            "'${CONSOLE}' ${option} --module '${MODULE}' 'test.run Mixed' > '${output}'"
            "${typescript}"
    OUTPUT_QUIET ERROR_QUIET
    RESULT_VARIABLE status)
  file(READ "${typescript}" terminal)
  file(READ "${output}" written)
  file(READ "${EXPECTED}" expected)
  string(REGEX REPLACE "Elapsed Time: [0-9]+ clock ticks\\." "Elapsed Time: N clock ticks."
                       written "${written}")
  if(NOT status EQUAL 1)
    string(APPEND failures "${option}: exit status ${status}, not 1\n")
  endif()
  if(NOT written STREQUAL expected)
    string(APPEND failures "${option}: standard output differs from ${EXPECTED}:\n${written}\n")
  endif()
  # The first case is drawn at once, then the line is blanked to its width (the carriage return
  # after the blanks does not survive the reading of the typescript, where a newline follows).
  set(drawn "\r[0/2] root.Mixed.Passes\r                       ")
  string(FIND "${terminal}" "[0/2]" at)
  if(option STREQUAL "")
    string(FIND "${terminal}" "${drawn}" at)
    if(at EQUAL -1)
      string(APPEND failures "no progress line drawn and erased on the terminal:\n${terminal}\n")
    endif()
  elseif(NOT at EQUAL -1)
    string(APPEND failures "--no-progress: a progress line was drawn:\n${terminal}\n")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
