// Validation of memory ranges handed over by callers.
#pragma once

#include <cstdint>

#include "VornFoundation/Export.h"

namespace Vorn {

// Tells whether the range of size bytes at address may be used: false for a null address or a
// range that runs past the end of the address space, true for every live object. writable asks
// for write access as well; this layer cannot tell the two apart and answers the same.
VORNFOUNDATION_API bool IsValidAddressRange(const void* address, std::uint64_t size, bool writable);

}  // namespace Vorn
