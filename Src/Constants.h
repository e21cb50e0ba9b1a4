// The library's constants, built at load in the order declared here and destroyed at unload.
#pragma once

#include <VornFoundation/CriticalSection.h>
#include <tessil/UTF16String.h>

namespace Vorn {
namespace Constants {

extern const UTF16String kListCommandName;
extern const UTF16String kListCommandUsage;
extern const UTF16String kRunCommandName;
extern const UTF16String kRunCommandUsage;
// Guards the creation and destruction of the driver.
extern const CriticalSection kDriverLock;
// The one separator of qualified test paths.
extern const UTF16String kPathSeparator;

}  // namespace Constants
}  // namespace Vorn
