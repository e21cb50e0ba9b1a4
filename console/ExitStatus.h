// The exit statuses of vorn-console.
#pragma once

namespace vorn_console {

// The exit statuses of vorn-console, from best to worst.
enum ExitStatus : int {
  kExitOk = 0,
  kExitTestsFailed = 1,
  kExitError = 2,
};

}  // namespace vorn_console
