// Shared memory, the worker process, stop signals and report paths for a supervising console.
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <tessil/UTF16String.h>
#include "CommandLine.h"
#include "ConsolePlatform/ChildProcess.h"
#include "ConsolePlatform/Interrupt.h"
#include "ConsolePlatform/Supervision.h"
#include "SystemError.h"

#if defined(_WIN32)
#include <HostPlatform/WindowsProxy.h>
#else
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <csignal>
#if defined(__linux__)
#include <sys/prctl.h>
#endif
#endif

namespace vorn_console {
namespace platform {

#if defined(_WIN32)

namespace {

// Gives an empty string for invalid UTF-8 as well as for empty text; AbsolutePath relies on this
// to fall back to the path as given.
std::wstring Wide(const std::string& text) {
  UTF16String units;
  if (!tessil::utility::UTF8ToUTF16(text, units)) return std::wstring();
  return std::wstring(units.begin(), units.end());
}

std::string Narrow(const std::wstring& text) {
  const std::u16string units(text.begin(), text.end());
  std::string narrow;
  tessil::utility::AppendUTF16AsUTF8(units.data(), units.size(), narrow);
  return narrow;
}

}  // namespace

SharedMemory::~SharedMemory() {
  if (data_ != nullptr) UnmapViewOfFile(data_);
  if (handle_ != nullptr) CloseHandle(handle_);
}

// The handle is made inheritable so that a child process can use it under the same number, which
// WorkerProcess::Start passes on as text.
bool SharedMemory::Create(std::size_t size, std::string& error) {
  SECURITY_ATTRIBUTES inherit{};
  inherit.nLength = sizeof inherit;
  inherit.bInheritHandle = TRUE;
  // Widened first, because shifting a 32-bit size_t by 32 bits would be undefined.
  const auto wide = static_cast<unsigned long long>(size);
  HANDLE mapping =
      CreateFileMappingW(INVALID_HANDLE_VALUE, &inherit, PAGE_READWRITE,
                         static_cast<DWORD>(wide >> 32), static_cast<DWORD>(wide), nullptr);
  if (mapping == nullptr) {
    error = "cannot make shared memory: " + SystemErrorText(GetLastError());
    return false;
  }
  void* data = MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, size);
  if (data == nullptr) {
    error = "cannot map shared memory: " + SystemErrorText(GetLastError());
    // handle_ is not set yet, so the destructor would not close this one.
    CloseHandle(mapping);
    return false;
  }
  handle_ = mapping;
  data_ = data;
  size_ = size;
  return true;
}

// The worker's side of Start: the value is the decimal handle and size, so "264:4096" maps 4096
// bytes of handle 264. A missing colon, trailing text or a zero size returns false and leaves the
// members unset.
bool SharedMemory::Adopt(const std::string& variable) {
  std::wstring value;
  if (!TakeVariable(variable, value)) return false;
  wchar_t* end = nullptr;
  const unsigned long long handle = std::wcstoull(value.c_str(), &end, 10);
  if (end == value.c_str() || *end != L':') return false;
  const unsigned long long size = std::wcstoull(end + 1, &end, 10);
  if (*end != L'\0' || size == 0) return false;
  HANDLE mapping = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(handle));
  // The handle arrived by inheritance; clearing the flag keeps it from passing on to processes the
  // worker starts itself.
  SetHandleInformation(mapping, HANDLE_FLAG_INHERIT, 0);
  void* data = MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, static_cast<SIZE_T>(size));
  if (data == nullptr) return false;
  handle_ = mapping;
  data_ = data;
  size_ = static_cast<std::size_t>(size);
  return true;
}

// The catcher lives as long as the WorkerProcess, so Ctrl-C is caught from construction on, even
// before Start. running is true from a successful Start until Wait has seen the child end.
struct WorkerProcess::State {
  ChildProcess child;
  InterruptCatcher catcher;
  bool running = false;
};

WorkerProcess::WorkerProcess() : state_(new State) {}

WorkerProcess::~WorkerProcess() {
  if (state_->running) state_->child.Interrupt();
  delete state_;
}

// Here the worker is a new process, so this returns kSupervisor or kFailed, never kWorker. The
// mapping is described in an environment variable of this process, which must be set before the
// child is created and is removed again whether or not the start succeeded.
WorkerProcess::Role WorkerProcess::Start(const std::string& program,
                                         const std::vector<std::string>& arguments,
                                         const std::string& variable, const SharedMemory& shared,
                                         std::string& error) {
  const std::wstring name = Wide(variable);
  const std::wstring value = std::to_wstring(reinterpret_cast<std::uintptr_t>(shared.handle_)) +
                             L":" + std::to_wstring(static_cast<unsigned long long>(shared.size_));
  SetEnvironmentVariableW(name.c_str(), value.c_str());
  const bool started = state_->child.Start(program, arguments, variable + "_UNUSED", error);
  SetEnvironmentVariableW(name.c_str(), nullptr);
  if (!started) return Role::kFailed;
  state_->running = true;
  return Role::kSupervisor;
}

// Polls in slices of at most 20 ms, since the child's end and the Ctrl-C flag are looked at in
// turn. With timeoutMs 50 the slices are 20, 20 and 10, then 40 + 10 reaches the limit and
// kTimeout is returned. A negative timeout keeps to 20 ms slices without a limit.
WorkerProcess::Wake WorkerProcess::Wait(int timeoutMs, ProcessEnd& end, int& stopSignal) {
  constexpr int kStepMs = 20;
  for (int waited = 0;; waited += kStepMs) {
    if (!state_->running) return Wake::kTimeout;
    const int step = timeoutMs < 0 || timeoutMs - waited > kStepMs ? kStepMs : timeoutMs - waited;
    int status = 0;
    // Asked before the interrupt flag: when the child has ended and Ctrl-C came too, kEnded is
    // reported.
    if (state_->child.WaitFor(step < 0 ? 0 : step, status)) {
      state_->running = false;
      end.signalled = false;
      end.code = status;
      return Wake::kEnded;
    }
    if (state_->catcher.Interrupted()) {
      // Without clearing, the next Wait would report the same Ctrl-C again.
      state_->catcher.Clear();
      stopSignal = 2;
      return Wake::kStop;
    }
    if (timeoutMs >= 0 && waited + step >= timeoutMs) return Wake::kTimeout;
  }
}

// running stays true, so a later Wait can still collect the child's end.
void WorkerProcess::Kill() {
  if (state_->running) state_->child.Interrupt();
}

void EndAs(const ProcessEnd& end) { ExitProcess(static_cast<UINT>(end.code)); }

// Only looks at the variable. Two 64-bit numbers and a colon take at most 41 characters, so what
// Start writes fits; for a longer value the call returns the size it needs, which is 64 or more,
// and the answer is false.
bool IsStartedWorker(const std::string& variable) {
  const std::wstring name = Wide(variable);
  wchar_t value[64];
  const DWORD length = GetEnvironmentVariableW(name.c_str(), value, 64);
  return length != 0 && length < 64;
}

void IgnoreBrokenPipe() {}

void OnForkedChild(void (*)()) {}

void EndWithParent() {}

std::string SignalName(int signal) {
  if (signal == 2) return "SIGINT";
  return "signal " + std::to_string(signal);
}

std::string AbsolutePath(const std::string& path) {
  // A rooted path stays as given, so that messages name it as the user wrote it.
  const bool drive = path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
  if (!path.empty() && (path[0] == '/' || path[0] == '\\' || drive)) return path;
  const std::wstring wide = Wide(path);
  if (wide.empty()) return path;
  // Asked with no buffer, the call returns the length with the terminating null; the second call
  // returns it without. For C:\a\b that is 7, then 6. A second result that is not smaller means
  // the path no longer fits, and the input is returned unchanged.
  const DWORD length = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (length == 0) return path;
  std::wstring full(length, L'\0');
  const DWORD written = GetFullPathNameW(wide.c_str(), length, &full[0], nullptr);
  if (written == 0 || written >= length) return path;
  full.resize(written);
  return Narrow(full);
}

bool ResolveReportPath(const std::string& path, std::string& resolved, std::string& error) {
  resolved = AbsolutePath(path);
  // Checked after resolving, because a relative device name such as NUL only then gets this
  // prefix.
  if (resolved.compare(0, 4, "\\\\.\\") == 0) {
    error = path + ": is a device; only a regular file is replaced";
    return false;
  }
  const DWORD attributes = GetFileAttributesW(Wide(resolved).c_str());
  // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit too, so it is ruled out first. A
  // path that does not exist yet is accepted.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    error = path + ": is a directory; only a regular file is replaced";
    return false;
  }
  return true;
}

#else

namespace {

// The signals that ask a supervisor to stop, and the one that tells it the worker ended.
sigset_t SupervisedSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGCHLD);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGHUP);
  return set;
}

}  // namespace

SharedMemory::~SharedMemory() {
  if (data_ != nullptr) munmap(data_, size_);
}

// A forked worker shares these pages at the same address, so no handle or variable is needed, but
// the memory must exist before WorkerProcess::Start forks.
bool SharedMemory::Create(std::size_t size, std::string& error) {
  void* data = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  // mmap signals failure with MAP_FAILED, which is not null.
  if (data == MAP_FAILED) {
    error = "cannot make shared memory: " + SystemErrorText(static_cast<unsigned long>(errno));
    return false;
  }
  data_ = data;
  size_ = size;
  return true;
}

bool SharedMemory::Adopt(const std::string&) { return false; }

// pid is positive only while there is a worker not yet waited for. previous holds a signal mask
// only while masked is true.
struct WorkerProcess::State {
  pid_t pid = -1;
  bool masked = false;
  sigset_t previous;
};

WorkerProcess::WorkerProcess() : state_(new State) {}

// SIGKILL goes first so that the blocking waitpid is sure to return; the wait then reaps the
// worker, which would otherwise stay a zombie. The mask is restored last.
WorkerProcess::~WorkerProcess() {
  if (state_->pid > 0) {
    kill(state_->pid, SIGKILL);
    int ignored;
    while (waitpid(state_->pid, &ignored, 0) < 0 && errno == EINTR) {
    }
  }
  if (state_->masked) {
    // A stop signal that came after the last wait still ends the process now.
    sigprocmask(SIG_SETMASK, &state_->previous, nullptr);
  }
  delete state_;
}

// Returns twice on success: kWorker in the new process, which goes on from the same point in the
// program, and kSupervisor in the caller. Program, arguments and variable are not used.
WorkerProcess::Role WorkerProcess::Start(const std::string&, const std::vector<std::string>&,
                                         const std::string&, const SharedMemory&,
                                         std::string& error) {
  // Blocked before the fork, so that none comes between it and the first wait; the worker gets
  // the signals as they were. A worker started after another one finds them blocked still.
  if (!state_->masked) {
    const sigset_t set = SupervisedSignals();
    sigprocmask(SIG_BLOCK, &set, &state_->previous);
    state_->masked = true;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    sigprocmask(SIG_SETMASK, &state_->previous, nullptr);
    state_->masked = false;
    return Role::kWorker;
  }
  // The mask goes back and masked is cleared, so that another attempt saves and blocks afresh.
  if (pid < 0) {
    error = "cannot start the test process: " + SystemErrorText(static_cast<unsigned long>(errno));
    sigprocmask(SIG_SETMASK, &state_->previous, nullptr);
    state_->masked = false;
    return Role::kFailed;
  }
  state_->pid = pid;
  return Role::kSupervisor;
}

// Sleeps in sigwaitinfo or sigtimedwait, which take a blocked signal without running a handler;
// this relies on Start having blocked the set. Without a worker it returns kTimeout at once.
WorkerProcess::Wake WorkerProcess::Wait(int timeoutMs, ProcessEnd& end, int& stopSignal) {
  if (state_->pid <= 0) return Wake::kTimeout;
  const sigset_t set = SupervisedSignals();
  while (true) {
    int raw = 0;
    // The exit status decides, and SIGCHLD is only a wake-up: it may come from another child, and
    // several ends can merge into one signal. Hence each round asks here before it sleeps.
    const pid_t ended = waitpid(state_->pid, &raw, WNOHANG);
    if (ended == state_->pid) {
      // Once reaped, the number may be given to another process, which Kill or the destructor must
      // not hit.
      state_->pid = -1;
      end.signalled = WIFSIGNALED(raw);
      // A worker ended by SIGKILL gives signalled and 9; one that called exit(3) gives not
      // signalled and 3.
      end.code = end.signalled ? WTERMSIG(raw) : WEXITSTATUS(raw);
      return Wake::kEnded;
    }
    siginfo_t info;
    int signal;
    if (timeoutMs < 0) {
      signal = sigwaitinfo(&set, &info);
    } else {
      // 1500 ms becomes 1 s and 500000000 ns; the remainder keeps the nanoseconds below one
      // second, as the call demands.
      timespec wait{timeoutMs / 1000, static_cast<long>(timeoutMs % 1000) * 1000000L};
      signal = sigtimedwait(&set, &info, &wait);
    }
    if (signal == SIGCHLD) continue;
    if (signal > 0) {
      stopSignal = signal;
      return Wake::kStop;
    }
    if (errno == EINTR) continue;
    return Wake::kTimeout;
  }
}

// Does not reap: the next Wait, or the destructor, collects the worker.
void WorkerProcess::Kill() {
  if (state_->pid > 0) kill(state_->pid, SIGKILL);
}

// Ends this process the way the worker ended, so that whoever waits for it sees the same signal or
// code. The signal is set to its default action and unblocked first, because Start may have left
// it blocked and raise would then only make it pending.
void EndAs(const ProcessEnd& end) {
  if (end.signalled) {
    std::signal(end.code, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, end.code);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(end.code);
    // Reached when the signal's default action does not end the process; 128 plus the number is
    // the shell's way to show a signal, 143 for SIGTERM.
    _exit(128 + end.code);
  }
  std::exit(end.code);
}

// A worker here is a fork that already knows its role from Start, so no variable marks it.
bool IsStartedWorker(const std::string&) { return false; }

// A write to a pipe without a reader then fails with EPIPE instead of ending the process.
void IgnoreBrokenPipe() { std::signal(SIGPIPE, SIG_IGN); }

void OnForkedChild(void (*callback)()) { pthread_atfork(nullptr, nullptr, callback); }

void EndWithParent() {
#if defined(__linux__)
  // Read before the request, so that the check after it can notice a change: an orphaned process
  // gets another parent.
  const pid_t parent = getppid();
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // The parent may have ended before the request was made.
  if (getppid() != parent) _exit(128 + SIGKILL);
#endif
}

// The table uses the constants because numbers differ between systems: SIGUSR1 is 10 on most Linux
// machines and 30 on macOS.
std::string SignalName(int signal) {
  struct Named {
    int signal;
    const char* name;
  };
  static const Named kNames[] = {{SIGHUP, "SIGHUP"},   {SIGINT, "SIGINT"},   {SIGQUIT, "SIGQUIT"},
                                 {SIGILL, "SIGILL"},   {SIGTRAP, "SIGTRAP"}, {SIGABRT, "SIGABRT"},
                                 {SIGBUS, "SIGBUS"},   {SIGFPE, "SIGFPE"},   {SIGKILL, "SIGKILL"},
                                 {SIGUSR1, "SIGUSR1"}, {SIGSEGV, "SIGSEGV"}, {SIGUSR2, "SIGUSR2"},
                                 {SIGPIPE, "SIGPIPE"}, {SIGALRM, "SIGALRM"}, {SIGTERM, "SIGTERM"},
                                 {SIGXCPU, "SIGXCPU"}, {SIGXFSZ, "SIGXFSZ"}, {SIGSYS, "SIGSYS"}};
  for (const Named& named : kNames) {
    if (named.signal == signal) return named.name;
  }
  return "signal " + std::to_string(signal);
}

// Only puts the current folder in front; "." and ".." parts and links stay, so ../out.xml in
// /srv/run becomes /srv/run/../out.xml.
std::string AbsolutePath(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  char folder[PATH_MAX];
  if (getcwd(folder, sizeof folder) == nullptr) return path;
  std::string absolute = folder;
  // In the root folder getcwd already ends in a slash.
  if (absolute.empty() || absolute.back() != '/') absolute += '/';
  return absolute + path;
}

bool ResolveReportPath(const std::string& path, std::string& resolved, std::string& error) {
  resolved = AbsolutePath(path);
  struct stat status;
  // lstat looks at the link itself, where stat would follow it and hide it from the test below.
  if (lstat(resolved.c_str(), &status) != 0) {
    if (errno == ENOENT) return true;
    error = path + ": " + SystemErrorText(static_cast<unsigned long>(errno));
    return false;
  }
  if (S_ISLNK(status.st_mode)) {
    // The link stays, and its target gets the report: the target's own path is the one renamed
    // over, and a link whose target is missing makes it.
    std::string target = resolved;
    // Follows one link per round and stops at the first path that is not a link or cannot be
    // looked up. The limit of 40 ends a circle of links, which then still shows as a link below.
    for (int hops = 0; hops < 40 && lstat(target.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
         ++hops) {
      char link[PATH_MAX];
      const ssize_t length = readlink(target.c_str(), link, sizeof link - 1);
      if (length < 0) break;
      // readlink writes no terminating null, so the length sets the end.
      const std::string next(link, static_cast<std::size_t>(length));
      // A relative target counts from the link's own folder: ../c in /a/b/link gives /a/b/../c.
      target = next[0] == '/' ? next : target.substr(0, target.rfind('/') + 1) + next;
    }
    resolved = target;
    // Looked up again because the loop may have stopped on a failed lstat, which leaves no usable
    // status for the target.
    if (lstat(resolved.c_str(), &status) != 0) {
      if (errno == ENOENT) return true;
      error = path + ": " + SystemErrorText(static_cast<unsigned long>(errno));
      return false;
    }
  }
  if (S_ISREG(status.st_mode)) return true;
  const char* what = S_ISDIR(status.st_mode)                              ? "a directory"
                     : S_ISFIFO(status.st_mode)                           ? "a FIFO"
                     : S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode) ? "a device"
                     : S_ISLNK(status.st_mode)                            ? "a loop of links"
                                                                          : "not a regular file";
  error = path + ": is " + std::string(what) + "; only a regular file is replaced";
  return false;
}

#endif

}  // namespace platform
}  // namespace vorn_console
