# Checks that the shards of every count split a line's cases as the line without shards has them:
# shard INDEX of COUNT holds the cases at INDEX, INDEX + COUNT, ... of the unsharded line, so the
# shards of one count are disjoint and together hold each case once. A listing's cases are those
# of the console's listing for machines; a run's are the test cases of its JUnit report. A shard left without a case is no error.
# Run with cmake -P and:
#   CONSOLE   the vorn-console program
#   EMULATOR  what runs a cross-compiled program, its words separated by "|"; may be empty
#   MODULE    the test module
#   OPTIONS   further options of every run, separated by "|"
#   LINE      the console line, "test.list PATH" or "test.run PATH"
#   COUNTS    the shard counts to check, separated by "|"
#   REPORT    a file for the JUnit reports of the runs
cmake_minimum_required(VERSION 3.25)

foreach(required CONSOLE MODULE LINE COUNTS)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "CheckShards.cmake needs -D${required}=...")
  endif()
endforeach()
string(REPLACE "|" ";" emulator "${EMULATOR}")
string(REPLACE "|" ";" options "${OPTIONS}")
string(REPLACE "|" ";" counts "${COUNTS}")

# Sets out to the qualified names of the cases that one run of the console names, in the order it
# names them: the cases of its listing for machines (--list-cases) for a "test.list" line, or the
# test cases of a run's JUnit report.
function(cases_of out)
  if(LINE MATCHES "^test.list ?(.*)$")
    set(path "${CMAKE_MATCH_1}")
    set(arguments --list-cases)
    if(NOT path STREQUAL "")
      list(APPEND arguments -- "${path}")
    endif()
  else()
    file(REMOVE "${REPORT}")
    set(arguments --junit "${REPORT}" "${LINE}")
  endif()
  execute_process(
    COMMAND ${emulator} ${CONSOLE} --module ${MODULE} ${options} ${ARGN} ${arguments}
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors
    RESULT_VARIABLE status)
  if(NOT status MATCHES "^[01]$")
    message(FATAL_ERROR "vorn-console ${ARGN} ${LINE} ended with ${status}:\n${errors}")
  endif()
  set(names)
  if(LINE MATCHES "^test.list")
    # A JSON object per line, in which ";", "[" and "]" are escaped.
    string(REPLACE "\r\n" "\n" output "${output}")
    string(REPLACE "\n" ";" lines "${output}")
    foreach(line IN LISTS lines)
      if(NOT line STREQUAL "")
        string(JSON name GET "${line}" name)
        list(APPEND names "${name}")
      endif()
    endforeach()
  else()
    file(READ "${REPORT}" xml)
    string(REGEX MATCHALL "<testcase name=\"[^\"]*\" classname=\"[^\"]*\"" cases "${xml}")
    foreach(case IN LISTS cases)
      # The qualified name: the suite path the classname holds, a dot, and the case's name.
      string(REGEX REPLACE "^<testcase name=\"([^\"]*)\" classname=\"([^\"]*)\"$" "\\2.\\1"
                           name "${case}")
      list(APPEND names "${name}")
    endforeach()
  endif()
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

cases_of(all)
list(LENGTH all total)
if(total LESS 2)
  message(FATAL_ERROR "'${LINE}' names ${total} case(s): too few to deal out")
endif()
set(failures)
foreach(count IN LISTS counts)
  math(EXPR last "${count} - 1")
  foreach(index RANGE ${last})
    cases_of(shard --shard ${index}/${count})
    set(expected)
    set(position ${index})
    while(position LESS total)
      list(GET all ${position} name)
      list(APPEND expected "${name}")
      math(EXPR position "${position} + ${count}")
    endwhile()
    if(NOT "${shard}" STREQUAL "${expected}")
      string(APPEND failures "shard ${index}/${count}: [${shard}], expected [${expected}]\n")
    endif()
  endforeach()
endforeach()
if(failures)
  message(FATAL_ERROR "The shards of '${LINE}' (all: [${all}]) are wrong:\n${failures}")
endif()
