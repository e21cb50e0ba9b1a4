// The library's constants. They live in one file so that they are built in this order at load
// and destroyed in the reverse order at unload.
#include "Constants.h"

namespace Vorn {
namespace Constants {

using tessil::utility::AsciiToUTF16;

const UTF16String kListCommandName = AsciiToUTF16("test.list");
const UTF16String kListCommandUsage = AsciiToUTF16(
    "test.list <test path> - lists all registered tests starting at the specified path.");
const UTF16String kRunCommandName = AsciiToUTF16("test.run");
const UTF16String kRunCommandUsage =
    AsciiToUTF16("test.run <test path> - runs the test and all sub tests at the specified path.");
const CriticalSection kDriverLock;
const UTF16String kPathSeparator = AsciiToUTF16(".");

}  // namespace Constants
}  // namespace Vorn
