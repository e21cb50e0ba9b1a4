// Starting and stopping the framework inside a host.
#pragma once

#include "Vorn/Export.h"

namespace Vorn {
namespace UnitTesting {

// Adds the console commands "test.run" and "test.list" to the host's console.
VORNUNITTESTING_API void Initialize();

// Removes both commands from the console, then destroys the driver and the whole test tree.
// Call it before a test module or the library is unloaded. Throws std::logic_error, changing
// nothing, while a listing or run request is in progress (called from a test body, say).
VORNUNITTESTING_API void Terminate();

}  // namespace UnitTesting
}  // namespace Vorn
