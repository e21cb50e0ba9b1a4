# Regenerates the expected texts of the tests that compare what the console, the macros and the
# installed package's consumers write (tests/console/expected, tests/macros/expected,
# tests/package/*/expected-*) after an intended change, and says which files changed:
#   cmake -P tests/UpdateExpected.cmake [-DBUILD=build/dev]
# Builds the tree in BUILD (build/dev by default, configured already), runs the tests that compare
# output with those files with VORN_UPDATE_EXPECTED=1, so that each writes
# what it got where it differs, and lists the files written. A test that fails for another reason
# (its exit status, a pattern of standard error, a report that is not valid) still fails, and the
# command with it. Review the changes with git diff before committing them.
cmake_minimum_required(VERSION 3.25)
get_filename_component(root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
if(NOT BUILD)
  set(BUILD "${root}/build/dev")
endif()
get_filename_component(BUILD "${BUILD}" ABSOLUTE BASE_DIR "${root}")
if(NOT EXISTS "${BUILD}/CMakeCache.txt")
  message(FATAL_ERROR "${BUILD} is not a configured build folder: configure it first "
                      "(cmake --preset dev)")
endif()

execute_process(COMMAND "${CMAKE_COMMAND}" --build "${BUILD}" -j 8 RESULT_VARIABLE built)
if(NOT built EQUAL 0)
  message(FATAL_ERROR "the build failed")
endif()

set(log "${BUILD}/updated-expected.txt")
file(REMOVE "${log}")
# A test and its .with_reports twin compare with the same files: only the first writes them.
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env VORN_UPDATE_EXPECTED=1 "VORN_UPDATE_LOG=${log}"
          "${CMAKE_CTEST_COMMAND}" --test-dir "${BUILD}" -j 8 --output-on-failure
          -R "^(console|macros|package_[a-z]+)\\." -E "\\.with_reports$"
  RESULT_VARIABLE tested)

set(changed)
if(EXISTS "${log}")
  file(STRINGS "${log}" changed)
  list(REMOVE_DUPLICATES changed)
  list(SORT changed)
endif()
if(changed)
  message("expected files written:")
  foreach(file IN LISTS changed)
    file(RELATIVE_PATH shown "${root}" "${file}")
    message("  ${shown}")
  endforeach()
else()
  message("no expected file changed")
endif()
if(NOT tested EQUAL 0)
  message(FATAL_ERROR "some tests failed for other reasons than their expected texts")
endif()
