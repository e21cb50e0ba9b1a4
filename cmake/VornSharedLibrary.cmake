# vorn_add_shared_library: the one way the project's shared libraries are made.
include_guard(GLOBAL)

# vorn_add_shared_library(NAME
#                         EXPORT_MACRO_DEFINE DEFINITION
#                         INCLUDE_DIR DIR
#                         SOURCES SOURCE...
#                         [EXPORT_NAME NAME]
#                         [OBJECT_LIBRARY TARGET]
#                         [PUBLIC_LIBS LIB...] [PRIVATE_LIBS LIB...])
# Adds the shared library NAME and its alias Vorn::EXPORT_NAME (EXPORT_NAME defaults to NAME),
# versioned from the project's version, with hidden symbols: what the library exports, it marks
# with its export macro, which exports when DEFINITION is defined and imports otherwise. DIR holds
# the public headers. Targets linking the library get DIR, C++17 and the PUBLIC_LIBS; the
# PRIVATE_LIBS stay inside it.
# With OBJECT_LIBRARY the sources are compiled once into that object library and the shared
# library is linked from its objects, so that the framework's own tests can link the objects and
# reach what the library does not export. The object library carries DEFINITION publicly: code
# linked with its objects is part of the same image and must not import them (on Windows a
# dllimport reference cannot bind to an object linked in).
function(vorn_add_shared_library name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG ""
    "EXPORT_NAME;EXPORT_MACRO_DEFINE;INCLUDE_DIR;OBJECT_LIBRARY"
    "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS")
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "vorn_add_shared_library(${name}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  foreach(required EXPORT_MACRO_DEFINE INCLUDE_DIR SOURCES)
    if(NOT ARG_${required})
      message(FATAL_ERROR "vorn_add_shared_library(${name}) needs ${required}")
    endif()
  endforeach()
  if(NOT ARG_EXPORT_NAME)
    set(ARG_EXPORT_NAME ${name})
  endif()

  if(ARG_OBJECT_LIBRARY)
    add_library(${ARG_OBJECT_LIBRARY} OBJECT ${ARG_SOURCES})
    add_library(${name} SHARED $<TARGET_OBJECTS:${ARG_OBJECT_LIBRARY}>)
    set(compiled ${ARG_OBJECT_LIBRARY})
    target_compile_definitions(${compiled} PUBLIC ${ARG_EXPORT_MACRO_DEFINE})
    set(targets ${name} ${compiled})
  else()
    add_library(${name} SHARED ${ARG_SOURCES})
    set(compiled ${name})
    target_compile_definitions(${compiled} PRIVATE ${ARG_EXPORT_MACRO_DEFINE})
    set(targets ${name})
  endif()
  add_library(Vorn::${ARG_EXPORT_NAME} ALIAS ${name})

  foreach(target IN LISTS targets)
    target_include_directories(${target} PUBLIC
      $<BUILD_INTERFACE:${ARG_INCLUDE_DIR}>
      $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
    # The public headers need C++17: a target linking the library gets it whatever its own
    # standard.
    target_compile_features(${target} PUBLIC cxx_std_17)
    target_link_libraries(${target} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
    set_target_properties(${target} PROPERTIES
      CXX_VISIBILITY_PRESET hidden
      VISIBILITY_INLINES_HIDDEN ON
      POSITION_INDEPENDENT_CODE ON)
  endforeach()
  # An ELF library binds its calls of its own exported functions to themselves at link time: no
  # symbol lookup for them when a program starts or first calls one. Data (vtables, type
  # information, statics) is still bound by the loader, so that every image shares one of each.
  if(NOT WIN32 AND NOT APPLE)
    target_link_options(${name} PRIVATE "LINKER:-Bsymbolic-functions")
  endif()
  set_target_properties(${name} PROPERTIES
    EXPORT_NAME ${ARG_EXPORT_NAME}
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR})
  vorn_set_warnings(${compiled} STRICT)
endfunction()
