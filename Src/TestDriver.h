// What the driver offers inside the library beyond its public interface.
#pragma once

#include <cstdint>

namespace Vorn {

// Returns the serial number of the driver built last (1 for the first); 0 before any.
std::uint64_t CurrentDriverSerial();

}  // namespace Vorn
