// The one way into windows.h: its trimming defines are set here, once for every file that uses it.
#pragma once

#if !defined(_WIN32)
#error "WindowsProxy.h is for Windows builds only"
#endif

// Leaves out the rarely used parts (sockets, cryptography, shell APIs, ...) and the min and max
// macros that would break std::min, std::max and numeric_limits.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif

#include <windows.h>
