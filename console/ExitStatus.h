// The exit statuses of vorn-console.
#pragma once

namespace vorn_console {

// The exit statuses of vorn-console.
enum ExitStatus : int {
  kExitOk = 0,
  kExitTestsFailed = 1,
  kExitError = 2,
  kExitNoTestMatched = 3,
  // Supervised: the test process ended before its session did.
  kExitWorkerEnded = 4,
  // A case ran past its timeout, or the session past its deadline.
  kExitTimeout = 5,
};

// Returns the status that wins of the two: an error, then a failed test, then a run line that
// matched no test, then success.
ExitStatus WorseStatus(ExitStatus a, ExitStatus b);

}  // namespace vorn_console
