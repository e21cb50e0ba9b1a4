// Ctrl-C caught rather than ending the program, and reads of the terminal that it cuts short.
#pragma once

#include <cstddef>

namespace vorn_console {
namespace platform {

// While an object lives, Ctrl-C (SIGINT; the console's Ctrl-C and Ctrl-Break events on Windows)
// no longer ends the program: it is noted, makes a blocking read of the terminal return early, and
// wakes the waits of FileWatcher and ChildProcess. The previous handling comes back when the object
// is destroyed. At most one lives at a time. Made to let a second Ctrl-C through, it catches the
// first one only: the next one gets the system's default handling, which ends the program, so
// that a person can still stop what does not stop by itself.
class InterruptCatcher {
 public:
  explicit InterruptCatcher(bool secondPassesThrough = false);
  InterruptCatcher(const InterruptCatcher&) = delete;
  InterruptCatcher& operator=(const InterruptCatcher&) = delete;
  ~InterruptCatcher();

  // Tells whether Ctrl-C came since the catcher was made or last cleared.
  bool Interrupted() const;

  // Forgets a Ctrl-C that came.
  void Clear();

  // Waits until Ctrl-C comes or timeoutMs milliseconds pass; returns Interrupted().
  bool Wait(int timeoutMs);
};

// Reads up to size bytes from the file descriptor once some are there, unless a living
// InterruptCatcher catches Ctrl-C first, also one that came before the call. Returns the number
// of bytes read, 0 at the end of input, -1 on an error or an interrupt (errno is then EINTR).
long ReadInterruptibly(int fd, char* data, std::size_t size);

// What the library's own waits (FileWatcher, ChildProcess) need of the living InterruptCatcher.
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

}  // namespace platform
}  // namespace vorn_console
