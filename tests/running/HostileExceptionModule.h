// A test module of its own whose exceptions fail when asked for their text.
#pragma once

#include <Vorn/Test.h>

#include "RunningHostileExceptionModuleExport.h"

namespace hostile_module {

// The exceptions of the module, each hostile in its own way.
enum class Hostile {
  kWhatThrows,           // a Vorn::Exception whose What() throws std::runtime_error("inner")
  kWhatThrowsInt,        // ... whose What() throws an int
  kWhatThrowsItself,     // ... whose What() throws another of its kind, without end
  kWhatNull,             // ... whose What() returns null
  kWhatInvalid,          // ... whose What() returns "caf\xc3(", not UTF-8
  kStandardWhatNull,     // a std::exception whose what() returns null
  kStandardWhatInvalid,  // ... whose what() returns "\xff", not UTF-8
};

// Throws the exception of that kind.
[[noreturn]] RUNNINGHOSTILEEXCEPTIONMODULE_EXPORT void Throw(Hostile hostile);

// Returns a new suite "Hostile" with one suite per kind (ThrowsRuntimeError, ThrowsInt,
// ThrowsItself, ReturnsNull, ReturnsInvalid, StandardReturnsNull, StandardReturnsInvalid), each
// holding the case Throws, which throws it, and then the case Later; the
// caller owns it.
RUNNINGHOSTILEEXCEPTIONMODULE_EXPORT Vorn::Test* MakeSuite();

}  // namespace hostile_module
