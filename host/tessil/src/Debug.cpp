// The contract dialog of a console host and debugger detection.
#include "tessil/Debug.h"

#include <atomic>
#include <cstdio>

#if defined(_WIN32)
#include <HostPlatform/WindowsProxy.h>
#elif defined(__linux__)
#include <cstdlib>
#include <cstring>
#endif

namespace tessil {
namespace debug {
namespace {
std::atomic<ContractDialogHook> contractDialogHook{nullptr};
}  // namespace

bool BreakAfterContractDialog(const char* condition, const char* file, long line) {
  if (ContractDialogHook hook = contractDialogHook.load(std::memory_order_acquire)) {
    return hook(condition, file, line);
  }
  // A console host has no one to ask: report, and break only where a debugger can catch it.
  std::fprintf(stderr, "Contract violation: %s (%s, line %ld)\n",
               condition != nullptr ? condition : "", file != nullptr ? file : "", line);
  std::fflush(stderr);
  return IsDebuggerAttached();
}

ContractDialogHook SetContractDialogHook(ContractDialogHook hook) {
  return contractDialogHook.exchange(hook, std::memory_order_acq_rel);
}

bool IsDebuggerAttached() {
#if defined(_WIN32)
  return IsDebuggerPresent() != FALSE;
#elif defined(__linux__)
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return false;
  char line[256];
  long tracer = 0;
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::strncmp(line, "TracerPid:", 10) == 0) {
      tracer = std::strtol(line + 10, nullptr, 10);
      break;
    }
  }
  std::fclose(status);
  return tracer != 0;
#else
  return false;
#endif
}

}  // namespace debug
}  // namespace tessil
