// The library's entry routine on Windows.
#include <HostPlatform/WindowsProxy.h>

// The C runtime's own entry routine has built the library's constants before it calls this one
// and destroys them after the last call, so load and unload need nothing more here.
extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID /*reserved*/) {
  if (reason == DLL_PROCESS_ATTACH) {
    // Nothing in the library keeps per-thread state: spare every thread's start and exit a call.
    DisableThreadLibraryCalls(module);
  }
  return TRUE;
}
