// A test module of its own whose cases fail in each way the runner tells apart.
#pragma once

#include <Vorn/Test.h>

#include "RunningFailureModuleExport.h"

namespace failure_module {

// Returns a new suite "Module" with the suites "Checks" (Pass, Check, Guarded, Talks) and
// "Errors" (TestError, Foundation, Derived, Standard, Integer); the caller owns it.
RUNNINGFAILUREMODULE_EXPORT Vorn::Test* MakeSuite();

// Returns the file name the module's failing check reports.
RUNNINGFAILUREMODULE_EXPORT const char* SourceFile();

// Returns the line the failing check of Module.Checks.Check reports, once that case has run.
RUNNINGFAILUREMODULE_EXPORT int CheckLine();

}  // namespace failure_module
