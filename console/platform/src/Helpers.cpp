// Forked helper processes and their pipes.
#include "ConsolePlatform/Helpers.h"

#include <cerrno>
#include <cstring>
#include <thread>

#include "ConsolePlatform/Supervision.h"
#include "SystemError.h"

#if defined(_WIN32)
#include <HostPlatform/WindowsProxy.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace vorn_console {
namespace platform {

#if defined(_WIN32)

bool CanForkHelpers() { return false; }

std::size_t AvailableProcessors() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) != 0 && process != 0) {
    std::size_t count = 0;
    for (; process != 0; process &= process - 1) ++count;
    return count;
  }
  const unsigned hardware = std::thread::hardware_concurrency();
  return hardware != 0 ? hardware : 1;
}

HelperProcess::~HelperProcess() = default;

bool HelperProcess::Open(std::string& error) {
  error = "helper processes are not available on this system";
  return false;
}

HelperProcess::Role HelperProcess::Fork(const std::vector<HelperProcess*>&, bool,
                                        std::string& error) {
  error = "helper processes are not available on this system";
  return Role::kFailed;
}

void HelperProcess::CloseHelperEnds() {}

void HelperProcess::Kill() {}

void HelperProcess::Stop() {}

long ProcessNumber() { return static_cast<long>(GetCurrentProcessId()); }

long ReadSome(int, void*, std::size_t) { return -1; }

bool WaitReadable(const std::vector<int>&, int, std::vector<bool>&) { return false; }

#else

bool CanForkHelpers() { return true; }

std::size_t AvailableProcessors() {
#if defined(__linux__)
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return static_cast<std::size_t>(count);
  }
#endif
  const unsigned hardware = std::thread::hardware_concurrency();
  return hardware != 0 ? hardware : 1;
}

namespace {

void CloseQuietly(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

}  // namespace

HelperProcess::~HelperProcess() { Stop(); }

bool HelperProcess::Open(std::string& error) {
  int down[2];
  int up[2];
  if (pipe2(down, O_CLOEXEC) != 0) {
    error = "cannot make a pipe: " + SystemErrorText(static_cast<unsigned long>(errno));
    return false;
  }
  if (pipe2(up, O_CLOEXEC) != 0) {
    error = "cannot make a pipe: " + SystemErrorText(static_cast<unsigned long>(errno));
    close(down[0]);
    close(down[1]);
    return false;
  }
  in_ = up[0];
  out_ = down[1];
  helperIn_ = down[0];
  helperOut_ = up[1];
  return true;
}

HelperProcess::Role HelperProcess::Fork(const std::vector<HelperProcess*>& everyone,
                                        bool keepOthers, std::string& error) {
  const pid_t pid = fork();
  if (pid < 0) {
    error = "cannot start a helper process: " + SystemErrorText(static_cast<unsigned long>(errno));
    return Role::kFailed;
  }
  if (pid == 0) {
    for (HelperProcess* other : everyone) {
      if (other == this) continue;
      CloseQuietly(other->in_);
      CloseQuietly(other->out_);
      if (!keepOthers) {
        CloseQuietly(other->helperIn_);
        CloseQuietly(other->helperOut_);
      }
      other->pid_ = -1;
    }
    CloseQuietly(in_);
    CloseQuietly(out_);
    in_ = helperIn_;
    out_ = helperOut_;
    helperIn_ = helperOut_ = -1;
    pid_ = -1;
    for (int crash : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) signal(crash, SIG_DFL);
    EndWithParent();
    return Role::kHelper;
  }
  pid_ = pid;
  CloseHelperEnds();
  return Role::kParent;
}

void HelperProcess::CloseHelperEnds() {
  CloseQuietly(helperIn_);
  CloseQuietly(helperOut_);
}

void HelperProcess::Kill() {
  if (pid_ > 0) kill(pid_, SIGKILL);
}

void HelperProcess::Stop() {
  CloseQuietly(out_);
  CloseQuietly(in_);
  CloseHelperEnds();
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
}

long ProcessNumber() { return static_cast<long>(getpid()); }

long ReadSome(int fd, void* data, std::size_t size) {
  while (true) {
    const ssize_t got = read(fd, data, size);
    if (got >= 0) return static_cast<long>(got);
    if (errno != EINTR) return -1;
  }
}

bool WaitReadable(const std::vector<int>& fds, int timeoutMs, std::vector<bool>& ready) {
  std::vector<pollfd> polled(fds.size());
  for (std::size_t i = 0; i < fds.size(); ++i) polled[i] = pollfd{fds[i], POLLIN, 0};
  ready.assign(fds.size(), false);
  int count = 0;
  do {
    count = poll(polled.data(), polled.size(), timeoutMs);
  } while (count < 0 && errno == EINTR);
  if (count <= 0) return false;
  for (std::size_t i = 0; i < fds.size(); ++i) ready[i] = polled[i].revents != 0;
  return true;
}

#endif

}  // namespace platform
}  // namespace vorn_console
