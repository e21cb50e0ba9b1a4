# Checks that the shards of every count split a line's cases as the line without shards has them:
# shard INDEX of COUNT holds the cases at INDEX, INDEX + COUNT, ... of the unsharded line, so the
# shards of one count are disjoint and together hold each case once. A listing's cases are those
# of the console's listing for machines; a run's are the test cases of its JUnit report, each
# named as that listing names the case of its classname and name. A shard left without a case is
# no error.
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

string(ASCII 31 separator)

# Runs the console's listing for machines with the arguments given (--list-cases among them); sets
# out_names to the qualified names it gives, in order, and out_keys to each one's suite and case
# name (as a JUnit report's classname and name give them), joined by the separator.
function(listing out_names out_keys)
  execute_process(
    COMMAND ${emulator} ${CONSOLE} --module ${MODULE} ${ARGN}
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors
    RESULT_VARIABLE status)
  if(NOT status MATCHES "^[01]$")
    message(FATAL_ERROR "vorn-console ${ARGN} ended with ${status}:\n${errors}")
  endif()
  # A JSON object per line, in which ";", "[" and "]" are escaped.
  string(REPLACE "\r\n" "\n" output "${output}")
  string(REPLACE "\n" ";" lines "${output}")
  set(names)
  set(keys)
  foreach(line IN LISTS lines)
    if(NOT line STREQUAL "")
      string(JSON name GET "${line}" name)
      string(JSON suite GET "${line}" suite)
      string(JSON case GET "${line}" case)
      list(APPEND names "${name}")
      list(APPEND keys "${suite}${separator}${case}")
    endif()
  endforeach()
  set(${out_names} "${names}" PARENT_SCOPE)
  set(${out_keys} "${keys}" PARENT_SCOPE)
endfunction()

# The text of an attribute value of the console's reports.
function(unescape out text)
  foreach(entity "&lt;|<" "&gt;|>" "&quot;|\"" "&#10;|\n" "&#9;|\t" "&#13;|\r" "&amp;|&")
    string(REPLACE "|" ";" pair "${entity}")
    list(GET pair 0 from)
    list(GET pair 1 to)
    string(REPLACE "${from}" "${to}" text "${text}")
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Every case of the module, as the listing names it: a report's cases take their qualified names
# from here, never formed from the report's classname and name.
listing(every_name every_key ${options} --list-cases)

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
    listing(names keys ${options} ${ARGN} ${arguments})
  else()
    file(REMOVE "${REPORT}")
    execute_process(
      COMMAND ${emulator} ${CONSOLE} --module ${MODULE} ${options} ${ARGN} --junit "${REPORT}"
              "${LINE}"
      OUTPUT_VARIABLE output
      ERROR_VARIABLE errors
      RESULT_VARIABLE status)
    if(NOT status MATCHES "^[01]$")
      message(FATAL_ERROR "vorn-console ${ARGN} ${LINE} ended with ${status}:\n${errors}")
    endif()
    set(names)
    file(READ "${REPORT}" xml)
    string(REGEX MATCHALL "<testcase name=\"[^\"]*\" classname=\"[^\"]*\"" cases "${xml}")
    foreach(case IN LISTS cases)
      string(REGEX REPLACE "^<testcase name=\"([^\"]*)\" classname=\"([^\"]*)\"$" "\\2"
                           suite "${case}")
      string(REGEX REPLACE "^<testcase name=\"([^\"]*)\" classname=\"([^\"]*)\"$" "\\1"
                           own "${case}")
      unescape(suite "${suite}")
      unescape(own "${own}")
      list(FIND every_key "${suite}${separator}${own}" at)
      if(at EQUAL -1)
        message(FATAL_ERROR "the report of '${LINE}' names a case the listing does not: "
                            "classname \"${suite}\", name \"${own}\"")
      endif()
      list(GET every_name ${at} name)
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
