// What the waits of the host library need of the living InterruptCatcher.
#pragma once

namespace tessil {
namespace system {
namespace detail {

// Tells whether the living catcher caught Ctrl-C; false without one.
bool InterruptCaught();

#if defined(_WIN32)
// The event the Ctrl-C handler sets, or null without a catcher.
void* InterruptEvent();
#else
// The reading end of the pipe the SIGINT handler writes to, or -1 without a catcher.
int InterruptDescriptor();
#endif

// Waits until the catcher catches Ctrl-C or timeoutMs milliseconds pass (negative: no limit);
// with no catcher, just sleeps. Also returns early, spuriously, when a signal arrives.
void WaitForInterrupt(int timeoutMs);

}  // namespace detail
}  // namespace system
}  // namespace tessil
