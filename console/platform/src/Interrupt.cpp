// Catching Ctrl-C: a SIGINT handler with a wake-up pipe, or a console control handler with an
// event.
#include "ConsolePlatform/Interrupt.h"

#if defined(_WIN32)
#include <HostPlatform/WindowsProxy.h>

#include <io.h>

#include <atomic>
#include <cerrno>
#else
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#endif

namespace vorn_console {
namespace platform {

#if defined(_WIN32)

namespace {

std::atomic<bool> caught{false};
std::atomic<bool> passSecond{false};
HANDLE wakeEvent = nullptr;

BOOL WINAPI OnControl(DWORD type) {
  if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT) return FALSE;
  // FALSE hands the event on to the next handler, in the end the default one.
  if (passSecond && caught) return FALSE;
  caught = true;
  if (wakeEvent != nullptr) SetEvent(wakeEvent);
  return TRUE;
}

}  // namespace

InterruptCatcher::InterruptCatcher(bool secondPassesThrough) {
  caught = false;
  passSecond = secondPassesThrough;
  wakeEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(&OnControl, TRUE);
}

InterruptCatcher::~InterruptCatcher() {
  SetConsoleCtrlHandler(&OnControl, FALSE);
  if (wakeEvent != nullptr) CloseHandle(wakeEvent);
  wakeEvent = nullptr;
}

bool InterruptCatcher::Interrupted() const { return caught; }

void InterruptCatcher::Clear() {
  caught = false;
  if (wakeEvent != nullptr) ResetEvent(wakeEvent);
}

bool InterruptCatcher::Wait(int timeoutMs) {
  detail::WaitForInterrupt(timeoutMs);
  return caught;
}

long ReadInterruptibly(int fd, char* data, std::size_t size) {
  if (caught) {
    errno = EINTR;
    return -1;
  }
  const unsigned chunk = size > 0x40000000u ? 0x40000000u : static_cast<unsigned>(size);
  return _read(fd, data, chunk);
}

namespace detail {

bool InterruptCaught() { return caught; }

void* InterruptEvent() { return wakeEvent; }

void WaitForInterrupt(int timeoutMs) {
  const DWORD limit = timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs);
  if (wakeEvent != nullptr) {
    WaitForSingleObject(wakeEvent, limit);
  } else {
    Sleep(limit);
  }
}

}  // namespace detail

#else

namespace {

volatile std::sig_atomic_t caught = 0;
// The handler writes a byte to wakePipe[1]; waits poll wakePipe[0]. Both -1 without a catcher.
int wakePipe[2] = {-1, -1};
struct sigaction previousAction;

void OnInterrupt(int) {
  const int saved = errno;
  caught = 1;
  if (wakePipe[1] >= 0) {
    const char byte = 1;
    const ssize_t ignored = write(wakePipe[1], &byte, 1);
    (void)ignored;
  }
  errno = saved;
}

void Drain() {
  char buffer[64];
  while (wakePipe[0] >= 0 && read(wakePipe[0], buffer, sizeof buffer) > 0) {
  }
}

}  // namespace

InterruptCatcher::InterruptCatcher(bool secondPassesThrough) {
  caught = 0;
  int ends[2];
  if (pipe(ends) == 0) {
    for (int fd : ends) {
      fcntl(fd, F_SETFD, FD_CLOEXEC);
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    wakePipe[0] = ends[0];
    wakePipe[1] = ends[1];
  }
  struct sigaction action {};
  action.sa_handler = &OnInterrupt;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a blocking read of the terminal returns with EINTR. With SA_RESETHAND the
  // handler is the default one again once it has run.
  action.sa_flags = secondPassesThrough ? static_cast<int>(SA_RESETHAND) : 0;
  sigaction(SIGINT, &action, &previousAction);
}

InterruptCatcher::~InterruptCatcher() {
  sigaction(SIGINT, &previousAction, nullptr);
  for (int& fd : wakePipe) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

bool InterruptCatcher::Interrupted() const { return caught != 0; }

long ReadInterruptibly(int fd, char* data, std::size_t size) {
  while (true) {
    if (caught != 0) {
      errno = EINTR;
      return -1;
    }
    struct pollfd fds[2] = {};
    fds[0].fd = fd;
    fds[0].events = POLLIN;
    fds[1].fd = wakePipe[0];
    fds[1].events = POLLIN;
    if (poll(fds, 2, -1) < 0 && errno != EINTR) return -1;
    if (caught != 0) continue;
    if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) == 0) continue;
    // Ctrl-C between poll and read empties a terminal's input and is handled before the read
    // begins, which would then wait for the next key: the read must not wait.
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0 && (flags & O_NONBLOCK) == 0) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    const ssize_t got = read(fd, data, size);
    const int readError = errno;
    if (flags >= 0 && (flags & O_NONBLOCK) == 0) fcntl(fd, F_SETFL, flags);
    if (got < 0 && (readError == EINTR || readError == EAGAIN || readError == EWOULDBLOCK)) {
      continue;
    }
    errno = readError;
    return static_cast<long>(got);
  }
}

void InterruptCatcher::Clear() {
  caught = 0;
  Drain();
}

bool InterruptCatcher::Wait(int timeoutMs) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (caught == 0) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (timeoutMs >= 0 && left <= 0) break;
    detail::WaitForInterrupt(timeoutMs < 0 ? -1 : static_cast<int>(left));
  }
  return caught != 0;
}

namespace detail {

bool InterruptCaught() { return caught != 0; }

int InterruptDescriptor() { return wakePipe[0]; }

void WaitForInterrupt(int timeoutMs) {
  if (caught != 0) return;
  struct pollfd wake {};
  wake.fd = wakePipe[0];
  wake.events = POLLIN;
  poll(&wake, wakePipe[0] >= 0 ? 1 : 0, timeoutMs);
}

}  // namespace detail

#endif

}  // namespace platform
}  // namespace vorn_console
