# The report named through a symbolic link: the link's target is written, and the link stays a
# link. Run with cmake -P and CONSOLE, MODULE (the supervision test module) and WORK (a scratch
# folder).
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(WRITE "${WORK}/target.xml" "stale\n")
file(CREATE_LINK target.xml "${WORK}/link.xml" SYMBOLIC)
execute_process(
  COMMAND "${CONSOLE}" --junit link.xml --module "${MODULE}" "test.run Hang.Before"
  WORKING_DIRECTORY "${WORK}"
  OUTPUT_QUIET
  RESULT_VARIABLE status)
set(failures)
if(NOT status EQUAL 0)
  string(APPEND failures "the run ended with ${status}\n")
endif()
if(NOT IS_SYMLINK "${WORK}/link.xml")
  string(APPEND failures "the link was replaced\n")
endif()
file(READ "${WORK}/target.xml" report)
if(NOT report MATCHES "<testcase name=\"Before\" classname=\"root.Hang\"")
  string(APPEND failures "the target does not hold the report:\n${report}\n")
endif()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
