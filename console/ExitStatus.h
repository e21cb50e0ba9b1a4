// The exit statuses of vorn-console.
#pragma once

namespace vorn_console {

// The exit statuses of vorn-console.
enum ExitStatus : int {
  kExitOk = 0,
  kExitTestsFailed = 1,
  kExitError = 2,
  kExitNoTestMatched = 3,
};

// Returns the status that wins of the two: an error, then a failed test, then a run line that
// matched no test, then success.
ExitStatus WorseStatus(ExitStatus a, ExitStatus b);

}  // namespace vorn_console
