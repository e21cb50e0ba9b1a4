// Running a function in a child process of its own and telling how the child ended.
#pragma once

#include <string>

#include "tessil/Export.h"

namespace tessil {
namespace system {

// How a child of RunInChild ended.
struct ChildEnd {
  bool ran = false;  // false where the system cannot run a child this way, or fork failed
  bool signaled = false;
  int code = 0;        // the exit status, or the number of the signal that ended the child
  std::string errors;  // what the child wrote to standard error
};

// Runs function(argument) in a forked child whose standard error is kept, the fatal signals
// handled as the system does by default; the child exits with status 0 when function returns
// or throws. Waits for the child and tells how it ended. Not on Windows, where ran is false.
TESSIL_API ChildEnd RunInChild(void (*function)(void* argument), void* argument);

// Returns the name of a signal, such as "SIGSEGV", or "signal N".
TESSIL_API std::string SignalName(int signal);

}  // namespace system
}  // namespace tessil
