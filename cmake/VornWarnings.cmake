# Compiler warnings, applied per target: STRICT for the libraries, the plain set for tests and tools.
# VORN_WARNINGS_AS_ERRORS makes them errors, through CMake's own COMPILE_WARNING_AS_ERROR (which
# "cmake --compile-no-warning-as-error" overrides for one build).
function(vorn_set_warnings target)
  cmake_parse_arguments(ARG "STRICT" "" "" ${ARGN})
  if(MSVC)
    set(flags /W4 /permissive-)
  else()
    set(flags -Wall -Wextra -Wpedantic)
    if(ARG_STRICT)
      list(APPEND flags -Wshadow -Wconversion -Wsign-conversion -Wnon-virtual-dtor -Wold-style-cast
                        -Woverloaded-virtual)
    endif()
  endif()
  target_compile_options(${target} PRIVATE ${flags})
  set_target_properties(${target} PROPERTIES COMPILE_WARNING_AS_ERROR ${VORN_WARNINGS_AS_ERRORS})
endfunction()
