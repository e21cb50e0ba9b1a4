# The Debian packages a configuration needs, from cmake/debian-packages.txt.
#
# vorn_ensure_system_packages(GROUP...)
#   On a host with dpkg, finds the packages of the groups that are not installed. As root (and
#   unless VORN_INSTALL_MISSING_PACKAGES is OFF), installs them with apt-get, non-interactively.
#   Otherwise a missing package stops the configure step with the one apt-get line that installs
#   all of them (to be run as root); without an optional one the build goes on, and the part that
#   does without it says so.
#   Elsewhere (no dpkg) it does nothing: the checks of each part name what they do not find.
include_guard(GLOBAL)

option(VORN_INSTALL_MISSING_PACKAGES
       "When configuring as root on Debian, install the missing system packages with apt-get" ON)

set(VORN_PACKAGE_LIST ${CMAKE_CURRENT_LIST_DIR}/debian-packages.txt)

# Sets OUT_REQUIRED and OUT_OPTIONAL to the packages of the list that belong to the groups.
function(vorn_listed_packages out_required out_optional)
  file(STRINGS ${VORN_PACKAGE_LIST} lines REGEX "^[a-z0-9]")
  set(required)
  set(optional)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "[ \t]+" ";" fields "${line}")
    list(POP_FRONT fields package)
    set(wanted OFF)
    foreach(group IN LISTS ARGN)
      if(group IN_LIST fields)
        set(wanted ON)
      endif()
    endforeach()
    if(NOT wanted)
      continue()
    elseif("optional" IN_LIST fields)
      list(APPEND optional ${package})
    else()
      list(APPEND required ${package})
    endif()
  endforeach()
  set(${out_required} ${required} PARENT_SCOPE)
  set(${out_optional} ${optional} PARENT_SCOPE)
endfunction()

# Sets OUT to those of the packages that dpkg does not have installed.
function(vorn_missing_packages out)
  set(missing)
  if(ARGN)
    execute_process(COMMAND ${VORN_DPKG_QUERY} -W "-f=\${Package} \${Status}\n" ${ARGN}
                    OUTPUT_VARIABLE status ERROR_QUIET)
    foreach(package IN LISTS ARGN)
      string(REPLACE "+" "\\+" pattern "${package}")
      if(NOT status MATCHES "(^|\n)${pattern}(:[a-z0-9]+)? install ok installed")
        list(APPEND missing ${package})
      endif()
    endforeach()
  endif()
  set(${out} ${missing} PARENT_SCOPE)
endfunction()

function(vorn_ensure_system_packages)
  find_program(VORN_DPKG_QUERY dpkg-query)
  find_program(VORN_APT_GET apt-get)
  mark_as_advanced(VORN_DPKG_QUERY VORN_APT_GET)
  if(NOT VORN_DPKG_QUERY OR NOT VORN_APT_GET)
    return()
  endif()
  vorn_listed_packages(required optional ${ARGN})
  vorn_missing_packages(missing ${required} ${optional})
  if(NOT missing)
    return()
  endif()
  list(JOIN missing " " names)

  execute_process(COMMAND id -u OUTPUT_VARIABLE user OUTPUT_STRIP_TRAILING_WHITESPACE
                  ERROR_QUIET)
  if(VORN_INSTALL_MISSING_PACKAGES AND user STREQUAL "0")
    message(STATUS "Installing the missing Debian packages: ${names}")
    execute_process(COMMAND ${CMAKE_COMMAND} -E env DEBIAN_FRONTEND=noninteractive
                            ${VORN_APT_GET} update -qq
                    INPUT_FILE /dev/null RESULT_VARIABLE updated)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env DEBIAN_FRONTEND=noninteractive
                            ${VORN_APT_GET} install -y -qq --no-install-recommends ${missing}
                    INPUT_FILE /dev/null RESULT_VARIABLE installed)
    vorn_missing_packages(missing ${required} ${optional})
    if(NOT missing)
      return()
    endif()
    list(JOIN missing " " names)
  endif()

  set(fix "apt-get install ${names}")
  foreach(package IN LISTS missing)
    if(package IN_LIST required)
      message(FATAL_ERROR "Debian packages this build needs are missing; install them (as root) "
                          "with\n  ${fix}\n")
    endif()
  endforeach()
endfunction()
