// Starting and stopping the framework inside a host.
#pragma once

#include "Vorn/Export.h"

namespace Vorn {
namespace UnitTesting {

// Adds the console commands "test.run" and "test.list" to the host's console.
VORNUNITTESTING_API void Initialize();

// Removes both commands from the console, then destroys the driver and the whole test tree.
// Call it before the library is unloaded.
VORNUNITTESTING_API void Terminate();

}  // namespace UnitTesting
}  // namespace Vorn
