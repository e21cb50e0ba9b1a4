# Runs vorn-console over a module twice, serially and with --jobs, and compares the whole standard
# outputs (tick counts masked), the exit statuses and the JUnit reports' cases. Run with cmake -P
# and -DCONSOLE=<vorn-console> -DMODULE=<module> -DJOBS=<count> -DREPORT=<report path prefix>
# -DLINE=<console line>, -DOPTIONS=<options of both runs, separated by "|"> and
# -DEMULATOR=<what runs a cross-compiled program, its words separated by "|"; may be empty>.
# With -DWORK=<folder> both runs start in that folder, made anew for each, and with
# -DPROCESSES=<glob> the cases leave a file per process they ran in: the serial run must leave
# one, the run with --jobs more than one (some of its cases ran in helpers), or, with
# -DHELPED=OFF, one too (its helpers ended before they ran a case). -DARMED=<name> leaves an
# empty file of that name in the folder before each run.
string(REPLACE "|" ";" common "${OPTIONS}")
string(REPLACE "|" ";" emulator "${EMULATOR}")
foreach(run serial jobs)
  set(options ${common})
  if(run STREQUAL "jobs")
    list(APPEND options --jobs ${JOBS})
  endif()
  file(REMOVE "${REPORT}.${run}.xml")
  set(folder)
  if(WORK)
    file(REMOVE_RECURSE "${WORK}")
    file(MAKE_DIRECTORY "${WORK}")
    if(ARMED)
      file(TOUCH "${WORK}/${ARMED}")
    endif()
    set(folder WORKING_DIRECTORY "${WORK}")
  endif()
  execute_process(
    COMMAND ${emulator} "${CONSOLE}" ${options} --junit "${REPORT}.${run}.xml" --module "${MODULE}" "${LINE}"
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors
    RESULT_VARIABLE status_${run}
    ${folder})
  if(PROCESSES)
    file(GLOB marks "${WORK}/${PROCESSES}")
    list(LENGTH marks processes_${run})
  endif()
  string(REGEX REPLACE "Elapsed Time: [0-9]+ clock ticks" "Elapsed Time: N clock ticks"
         output_${run} "${output}")
  file(READ "${REPORT}.${run}.xml" report)
  # The cases as the report gives them, their times left out.
  string(REGEX MATCHALL "<testcase [^>]*>" cases "${report}")
  string(REGEX REPLACE " time=\"[^\"]*\"" "" cases_${run} "${cases}")
endforeach()
if(NOT output_serial STREQUAL output_jobs)
  file(WRITE "${REPORT}.serial.txt" "${output_serial}")
  file(WRITE "${REPORT}.jobs.txt" "${output_jobs}")
  message(FATAL_ERROR "--jobs ${JOBS} wrote another output: see ${REPORT}.serial.txt and ${REPORT}.jobs.txt")
endif()
if(NOT status_serial STREQUAL status_jobs)
  message(FATAL_ERROR "--jobs ${JOBS} ended with ${status_jobs}, the serial run with ${status_serial}")
endif()
if(NOT cases_serial STREQUAL cases_jobs)
  message(FATAL_ERROR "--jobs ${JOBS} reported other cases than the serial run")
endif()
if(PROCESSES)
  if(NOT DEFINED HELPED OR HELPED)
    set(helped processes_jobs GREATER 1)
    set(wanted "more than one")
  else()
    set(helped processes_jobs EQUAL 1)
    set(wanted "one")
  endif()
  if(NOT (processes_serial EQUAL 1 AND ${helped}))
    message(FATAL_ERROR "the cases ran in ${processes_serial} process(es) serially and in "
                        "${processes_jobs} with --jobs ${JOBS}, which must be ${wanted}")
  endif()
endif()
