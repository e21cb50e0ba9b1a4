// The operating system's own text for an error code, shared by the files that report one.
#pragma once

#include <string>

namespace vorn_console {
namespace platform {

// Returns the system's message for the error code (GetLastError on Windows, errno elsewhere),
// without a line end; "error N" when the system has no text for it.
std::string SystemErrorText(unsigned long code);

}  // namespace platform
}  // namespace vorn_console
