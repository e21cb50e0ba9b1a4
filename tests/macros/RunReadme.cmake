# Follows the README's first-module walkthrough: writes its MyTests.cpp and CMakeLists.txt into an
# empty folder, runs its commands there against the installed framework, and compares the console's
# output with the README's. Run with cmake -P and these definitions:
#   README         the README.md
#   WORK           an empty folder to work in (it is emptied first)
#   PREFIX         where the framework is installed; stands for "$HOME/vorn"
#   CONFIGURE_ARGS further arguments of the configure command, separated by "|" (the compiler and
#                  flags of this build, so that the module runs under the same sanitizers)
# Tick counts and the folder's own path are masked before the comparison.
foreach(required README WORK PREFIX)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "RunReadme.cmake needs -D${required}=...")
  endif()
endforeach()

file(READ "${README}" readme)

# Returns in out the fenced block that follows the marker "<!-- walkthrough: NAME -->".
function(walkthrough_block name out)
  string(FIND "${readme}" "<!-- walkthrough: ${name} -->" at)
  if(at LESS 0)
    message(FATAL_ERROR "the README has no walkthrough block ${name}")
  endif()
  string(SUBSTRING "${readme}" ${at} -1 rest)
  string(FIND "${rest}" "\n" line_end)
  math(EXPR fence_line "${line_end} + 1")
  string(SUBSTRING "${rest}" ${fence_line} -1 rest)
  string(FIND "${rest}" "\n" line_end)
  math(EXPR body "${line_end} + 1")
  string(SUBSTRING "${rest}" ${body} -1 rest)
  string(FIND "${rest}" "```\n" end)
  string(SUBSTRING "${rest}" 0 ${end} block)
  set(${out} "${block}" PARENT_SCOPE)
endfunction()

walkthrough_block("MyTests.cpp" source)
walkthrough_block("CMakeLists.txt" project)
walkthrough_block("commands" commands)
walkthrough_block("output" expected)

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(WRITE "${WORK}/MyTests.cpp" "${source}")
file(WRITE "${WORK}/CMakeLists.txt" "${project}")

string(REPLACE "|" ";" configure_args "${CONFIGURE_ARGS}")
string(REPLACE "$HOME/vorn" "${PREFIX}" commands "${commands}")
string(REPLACE "\n" ";" commands "${commands}")
set(output "")
foreach(line IN LISTS commands)
  separate_arguments(command UNIX_COMMAND "${line}")
  list(GET command 0 program)
  if(program STREQUAL "cmake")
    list(REMOVE_AT command 0)
    list(PREPEND command "${CMAKE_COMMAND}")
    if(line MATCHES "^cmake -S")
      list(APPEND command ${configure_args})
    endif()
  endif()
  execute_process(
    COMMAND ${command}
    WORKING_DIRECTORY "${WORK}"
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors
    RESULT_VARIABLE status)
  if(NOT program STREQUAL "cmake")
    break()
  endif()
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the walkthrough's command failed (${status}): ${line}\n${output}${errors}")
  endif()
endforeach()

string(REGEX REPLACE "Elapsed Time: [0-9]+ clock ticks\\." "Elapsed Time: N clock ticks."
                     output "${output}")
string(REGEX REPLACE "Elapsed Time: [0-9]+ clock ticks\\." "Elapsed Time: N clock ticks."
                     expected "${expected}")
string(REPLACE "${WORK}/" "/home/me/my-tests/" output "${output}")
if(NOT output STREQUAL expected OR NOT status EQUAL 1)
  message("--- expected (status 1) ---\n${expected}--- end ---\n"
          "--- actual (status ${status}) ---\n${output}--- end ---\n"
          "--- standard error ---\n${errors}--- end ---")
  message(FATAL_ERROR "the README's walkthrough did not give the output the README shows")
endif()
