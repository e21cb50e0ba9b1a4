// Report files and the facts a report names: writing a whole file at once, the machine's name.
#pragma once

#include <string>

#include "tessil/Export.h"

namespace tessil {
namespace system {

// Writes data as the whole content of the file at the UTF-8 path: first into a temporary file
// beside it, then renamed over it, so that a reader sees the old file or the new one, never a part.
// On failure returns false, removes the temporary and sets error to the system's message.
TESSIL_API bool WriteFileAtomically(const std::string& path, const std::string& data,
                                    std::string& error);

// Returns the name of this machine as UTF-8, or "localhost" when the system gives none.
TESSIL_API std::string HostName();

}  // namespace system
}  // namespace tessil
