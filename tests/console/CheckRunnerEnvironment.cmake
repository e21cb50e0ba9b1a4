# Starts vorn-console as Bazel starts a test, with the protocol's variables in the environment, and
# checks what it leaves: a shard run as --shard runs it, the shard status file, the JUnit report
# at XML_OUTPUT_FILE, and the premature-exit file there during the run and gone after a normal
# end, but left by a crash. Run with cmake -P and:
#   CONSOLE         the vorn-console program
#   EMULATOR        what runs a cross-compiled program, its words separated by "|"; may be empty
#   SHARD_MODULE    a module with the suite S of five cases
#   RUNNER_MODULE   the module with Runner.MarkerIsThere and Runner.Aborts
#   WORK            a folder for the files
#   XMLLINT, SCHEMA the validator and the report's schema
cmake_minimum_required(VERSION 3.25)

foreach(required CONSOLE SHARD_MODULE RUNNER_MODULE WORK XMLLINT SCHEMA)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "CheckRunnerEnvironment.cmake needs -D${required}=...")
  endif()
endforeach()
string(REPLACE "|" ";" emulator "${EMULATOR}")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(status_file "${WORK}/shard-status")
set(report "${WORK}/test.xml")
set(marker "${WORK}/premature-exit")
set(failures "")

# Runs the console with the variables given before "--" and the arguments after it; sets
# out_<name>, errors_<name> and status_<name>.
function(run name)
  set(variables)
  set(arguments ${ARGN})
  list(FIND arguments "--" end)
  list(SUBLIST arguments 0 ${end} variables)
  math(EXPR first "${end} + 1")
  list(SUBLIST arguments ${first} -1 arguments)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env ${variables} ${emulator} ${CONSOLE} ${arguments}
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors
    RESULT_VARIABLE status)
  string(REGEX REPLACE "Elapsed Time: [0-9]+ clock ticks\\." "Elapsed Time: N clock ticks."
                       output "${output}")
  set(out_${name} "${output}" PARENT_SCOPE)
  set(errors_${name} "${errors}" PARENT_SCOPE)
  set(status_${name} "${status}" PARENT_SCOPE)
endfunction()

# Shard 1 of 2, as Bazel's runner starts it.
run(bazel
  TEST_TOTAL_SHARDS=2 TEST_SHARD_INDEX=1 TEST_SHARD_STATUS_FILE=${status_file}
  XML_OUTPUT_FILE=${report} TEST_PREMATURE_EXIT_FILE=${marker}
  -- --module ${SHARD_MODULE} "test.run S")
run(option -- --module ${SHARD_MODULE} --shard 1/2 "test.run S")
if(NOT "${status_bazel}" STREQUAL "0")
  string(APPEND failures "the sharded run ended with ${status_bazel}: ${errors_bazel}\n")
endif()
if(NOT "${out_bazel}" STREQUAL "${out_option}")
  string(APPEND failures
         "the shard differs from --shard 1/2:\n${out_bazel}--- with --shard ---\n${out_option}\n")
endif()
if(NOT EXISTS "${status_file}")
  string(APPEND failures "the shard status file was not touched\n")
endif()
if(EXISTS "${marker}")
  string(APPEND failures "the premature-exit file is left after a normal end\n")
endif()
if(EXISTS "${report}")
  execute_process(COMMAND ${XMLLINT} --noout --schema ${SCHEMA} ${report}
                  ERROR_VARIABLE lint RESULT_VARIABLE valid)
  if(NOT "${valid}" STREQUAL "0")
    string(APPEND failures "the report is not valid: ${lint}\n")
  endif()
  file(READ "${report}" xml)
  string(REGEX MATCHALL "<testcase name=\"[^\"]*\"" cases "${xml}")
  list(JOIN cases " " cases)
  if(NOT cases STREQUAL "<testcase name=\"t2\" <testcase name=\"t11\" <testcase name=\"t1\"")
    string(APPEND failures "the report holds ${cases}\n")
  endif()
else()
  string(APPEND failures "no report at XML_OUTPUT_FILE\n")
endif()

# The file is there while the tests run, and a crash leaves it behind.
run(during TEST_PREMATURE_EXIT_FILE=${marker}
    -- --module ${RUNNER_MODULE} "test.run Runner.MarkerIsThere")
if(NOT "${status_during}" STREQUAL "0")
  string(APPEND failures "the premature-exit file was missing during the run:\n${out_during}\n")
endif()
if(EXISTS "${marker}")
  string(APPEND failures "the premature-exit file is left after a normal end\n")
endif()
run(crash TEST_PREMATURE_EXIT_FILE=${marker} -- --module ${RUNNER_MODULE} "test.run Runner.Aborts")
# An exit in the middle of the session is the supervisor's error 4, whatever status it gave.
if(NOT "${status_crash}" STREQUAL "4")
  string(APPEND failures "the crashing run ended with ${status_crash}\n")
endif()
if(NOT EXISTS "${marker}")
  string(APPEND failures "a crash did not leave the premature-exit file\n")
endif()

# Shard variables that name no shard are an error before anything runs.
file(REMOVE "${marker}")
run(bad TEST_TOTAL_SHARDS=2 TEST_SHARD_INDEX=2 TEST_PREMATURE_EXIT_FILE=${marker}
    -- --module ${SHARD_MODULE} "test.run S")
if(NOT "${status_bad}" STREQUAL "2")
  string(APPEND failures "bad shard variables ended with ${status_bad}\n")
endif()
if(NOT "${errors_bad}" MATCHES "TEST_SHARD_INDEX='2' and TEST_TOTAL_SHARDS='2' name no shard")
  string(APPEND failures "bad shard variables said: ${errors_bad}\n")
endif()
if(NOT "${out_bad}" STREQUAL "")
  string(APPEND failures "bad shard variables still ran: ${out_bad}\n")
endif()
if(EXISTS "${marker}")
  string(APPEND failures "bad shard variables left the premature-exit file\n")
endif()

# Bazel's --test_filter arrives as TESTBRIDGE_TEST_ONLY, in GoogleTest's form; it filters as the
# same patterns given to --filter do, and --filter wins over it.
set(expected_filtered "Installed tests:\n----------------\nS.t1\nS.t11\nSX.t1\n\n")
run(bridge TESTBRIDGE_TEST_ONLY=S.t1*:SX.*:Deep-*.t10 -- --module ${SHARD_MODULE} "test.list")
run(bridge_option -- --module ${SHARD_MODULE} --filter S.t1* --filter SX.* --filter Deep
    --filter=-*.t10 "test.list")
run(bridge_overridden TESTBRIDGE_TEST_ONLY=Nothing.*
    -- --module ${SHARD_MODULE} --filter S.t1* --filter SX.* --filter=-*.t10 "test.list")
foreach(name bridge bridge_option bridge_overridden)
  if(NOT "${status_${name}}" STREQUAL "0" OR NOT "${errors_${name}}" STREQUAL "")
    string(APPEND failures "the ${name} listing ended with ${status_${name}}: ${errors_${name}}\n")
  endif()
endforeach()
if(NOT "${out_bridge}" STREQUAL "${out_bridge_option}")
  string(APPEND failures "TESTBRIDGE_TEST_ONLY differs from --filter:\n${out_bridge}--- with "
                         "--filter ---\n${out_bridge_option}\n")
endif()
if(NOT "${out_bridge_overridden}" STREQUAL "${expected_filtered}")
  string(APPEND failures "--filter did not win over TESTBRIDGE_TEST_ONLY:\n${out_bridge_overridden}\n")
endif()
run(bridge_run TESTBRIDGE_TEST_ONLY=S.t1 -- --module ${SHARD_MODULE} "test.run")
if(NOT "${status_bridge_run}" STREQUAL "0" OR NOT "${out_bridge_run}" MATCHES
   "^Running tests:\n-+\nRunning: S.t1\n[^\n]*\n[^\n]*\n\n\nTest Summary:\n    1 test")
  string(APPEND failures "TESTBRIDGE_TEST_ONLY=S.t1 ran:\n${out_bridge_run}\n")
endif()
run(bridge_nothing TESTBRIDGE_TEST_ONLY=Nope -- --module ${SHARD_MODULE} "test.run")
if(NOT "${status_bridge_nothing}" STREQUAL "3")
  string(APPEND failures "a TESTBRIDGE_TEST_ONLY that matches nothing ended with "
                         "${status_bridge_nothing}\n")
endif()

if(failures)
  message(FATAL_ERROR "vorn-console does not follow the test runner's protocol:\n${failures}")
endif()
