# Cross-building for 64-bit Windows with MinGW-w64 (posix threads); the programs run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VORN_MINGW_TRIPLET x86_64-w64-mingw32)

# The cross compiler and Wine, from the project's package list (once, not in each try_compile).
if(NOT CMAKE_IN_TRY_COMPILE)
  include(${CMAKE_CURRENT_LIST_DIR}/../VornSystemPackages.cmake)
  vorn_ensure_system_packages(windows)
endif()
set(CMAKE_C_COMPILER ${VORN_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VORN_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${VORN_MINGW_TRIPLET}-windres)

# Libraries, headers and packages come from the target's tree only; programs from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${VORN_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The compiler's runtime (libgcc, libstdc++, winpthread) is linked into every program and DLL, so
# that they import only system DLLs and each other.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
# A module that exports nothing gets no export table of everything it holds, as the linker would
# otherwise make; what it marks dllexport itself is still exported.
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -Wl,--exclude-all-symbols")

# DLLs are named as on Windows, without the "lib" that MinGW puts in front.
set(CMAKE_USER_MAKE_RULES_OVERRIDE ${CMAKE_CURRENT_LIST_DIR}/mingw-w64-names.cmake)

# Programs built here run under Wine, in a prefix of their own inside the build tree (or the one
# VORN_WINE_PREFIX names, as a project built inside the tests shares its builder's); without mono
# and gecko, which a fresh prefix would otherwise offer to install.
find_program(VORN_WINE_LOADER NAMES wine64 wine HINTS /usr/lib/wine /usr/lib64/wine
             DOC "The Wine loader that runs the cross-built programs")
find_program(VORN_WINE_SERVER NAMES wineserver64 wineserver HINTS /usr/lib/wine /usr/lib64/wine
             DOC "The Wine server, which keeps a prefix's state while its programs run")
find_program(VORN_ENV_PROGRAM NAMES env DOC "Runs a program in a changed environment")
if(VORN_WINE_LOADER AND VORN_ENV_PROGRAM)
  if(NOT VORN_WINE_PREFIX)
    set(VORN_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine)
  endif()
  set(CMAKE_CROSSCOMPILING_EMULATOR
      ${VORN_ENV_PROGRAM}
      WINEPREFIX=${VORN_WINE_PREFIX}
      WINEDEBUG=-all
      WINEDLLOVERRIDES=mscoree,mshtml=
      ${VORN_WINE_LOADER})
else()
  message(STATUS "Wine not found: the cross-built programs and tests cannot run on this machine")
endif()
