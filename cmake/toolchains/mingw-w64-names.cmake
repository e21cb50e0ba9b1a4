# File names of a MinGW-w64 build as Windows names them: tessil.dll, not libtessil.dll.
set(CMAKE_SHARED_LIBRARY_PREFIX "")
set(CMAKE_SHARED_MODULE_PREFIX "")
