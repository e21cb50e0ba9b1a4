// Export macro of the VornUnitTesting library.
#pragma once

#if defined(_WIN32) || defined(__CYGWIN__)
#if defined(VORNUNITTESTING_BUILDING)
#define VORNUNITTESTING_API __declspec(dllexport)
#else
#define VORNUNITTESTING_API __declspec(dllimport)
#endif
#else
#define VORNUNITTESTING_API __attribute__((visibility("default")))
#endif
