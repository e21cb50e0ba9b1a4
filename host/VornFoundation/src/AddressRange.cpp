// Address-range validation.
#include <cstdint>
#include <limits>

#include "VornFoundation/AddressRange.h"

namespace Vorn {

bool IsValidAddressRange(const void* address, std::uint64_t size, bool /*writable*/) {
  if (address == nullptr) return false;
  const auto start = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(address));
  const std::uint64_t limit = std::numeric_limits<std::uintptr_t>::max();
  // The last byte of the range must still be an address: start + size - 1 <= limit.
  return size == 0 || size - 1 <= limit - start;
}

}  // namespace Vorn
