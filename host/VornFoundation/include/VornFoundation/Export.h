// Export macro of the VornFoundation host library.
#pragma once

#if defined(_WIN32) || defined(__CYGWIN__)
#if defined(VORNFOUNDATION_BUILDING)
#define VORNFOUNDATION_API __declspec(dllexport)
#else
#define VORNFOUNDATION_API __declspec(dllimport)
#endif
#else
#define VORNFOUNDATION_API __attribute__((visibility("default")))
#endif
