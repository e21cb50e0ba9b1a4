// Report files and the facts a report names: writing a whole file at once, marker files, the
// machine's name and the environment.
#pragma once

#include <string>

namespace vorn_console {
namespace platform {

// Writes data as the whole content of the file at the UTF-8 path: first into a temporary file
// beside it, then renamed over it, so that a reader sees the old file or the new one, never a part.
// On failure returns false, removes the temporary and sets error to the system's message.
bool WriteFileAtomically(const std::string& path, const std::string& data, std::string& error);

// Creates the file at the UTF-8 path, empty, unless it exists; an existing file keeps its content.
// On failure returns false and sets error to the path and the system's message.
bool TouchFile(const std::string& path, std::string& error);

// Removes the file at the UTF-8 path; one that is not there is no failure. On failure returns
// false and sets error to the path and the system's message.
bool RemoveFile(const std::string& path, std::string& error);

// Sets value to the environment variable name as UTF-8 and returns true, or returns false when
// the variable is not set.
bool EnvironmentVariable(const std::string& name, std::string& value);

// Returns the name of this machine as UTF-8, or "localhost" when the system gives none.
std::string HostName();

}  // namespace platform
}  // namespace vorn_console
