// Export macro of the tessil host library.
#pragma once

#if defined(_WIN32) || defined(__CYGWIN__)
#if defined(TESSIL_BUILDING)
#define TESSIL_API __declspec(dllexport)
#else
#define TESSIL_API __declspec(dllimport)
#endif
#else
#define TESSIL_API __attribute__((visibility("default")))
#endif
