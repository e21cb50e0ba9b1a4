// Helper processes, forked or started again, and their pipes.
#include "ConsolePlatform/Helpers.h"

#include <cerrno>
#include <cstring>
#include <thread>

#include "CommandLine.h"
#include "ConsolePlatform/Supervision.h"
#include "ConsolePlatform/Terminal.h"
#include "SystemError.h"

#if defined(_WIN32)
#include <HostPlatform/WindowsProxy.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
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

// Callers have to take the Launch and Adopt way here, since Fork fails on this system.
bool CanForkHelpers() { return false; }

std::size_t AvailableProcessors() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  // The mask is zero when the process has threads in several processor groups; the count then
  // comes from the standard library.
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) != 0 && process != 0) {
    std::size_t count = 0;
    // Each round clears the lowest set bit, so the rounds count the processors: 1011 becomes 1010,
    // 1000, then 0, which gives 3.
    for (; process != 0; process &= process - 1) ++count;
    return count;
  }
  const unsigned hardware = std::thread::hardware_concurrency();
  // hardware_concurrency returns 0 when it cannot tell, and callers get at least 1.
  return hardware != 0 ? hardware : 1;
}

namespace {

// What the pipes hold before a write waits: a case's output rarely fills them.
constexpr DWORD kPipeSize = 1 << 20;
// A helper sets its event after each piece of this many bytes at most, so that a write that waits
// for room has told of what is already in the pipe.
constexpr std::size_t kPieceSize = 1 << 14;
// The longest a wait sleeps without looking at the pipes: a helper that ended is seen by its pipe.
constexpr DWORD kLookMs = 10;

// Resetting to -1 makes a second close do nothing, which lets Stop run on a half-opened or already
// stopped helper.
void CloseQuietly(int& fd) {
  if (fd >= 0) _close(fd);
  fd = -1;
}

void CloseQuietly(void*& handle) {
  if (handle != nullptr) CloseHandle(static_cast<HANDLE>(handle));
  handle = nullptr;
}

// The descriptor goes on owning the handle, so the result must not be closed by itself.
HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

// Takes over the handle: on success closing the descriptor closes it, on failure it is closed
// here. _O_BINARY keeps the C runtime from translating line ends.
int DescriptorOf(HANDLE handle, int flags) {
  const int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(handle), flags | _O_BINARY);
  if (fd < 0) CloseHandle(handle);
  return fd;
}

void Inherit(HANDLE handle, bool inherit) {
  SetHandleInformation(handle, HANDLE_FLAG_INHERIT, inherit ? HANDLE_FLAG_INHERIT : 0);
}

}  // namespace

HelperProcess::~HelperProcess() { Stop(); }

// Makes two pipes, down to the helper and up from it, and keeps all four ends until Launch hands
// over the helper's two. Without security attributes the ends start out not inheritable.
bool HelperProcess::Open(std::string& error) {
  HANDLE down[2] = {nullptr, nullptr};
  HANDLE up[2] = {nullptr, nullptr};
  if (!CreatePipe(&down[0], &down[1], nullptr, kPipeSize)) {
    error = "cannot make a pipe: " + SystemErrorText(GetLastError());
    return false;
  }
  if (!CreatePipe(&up[0], &up[1], nullptr, kPipeSize)) {
    error = "cannot make a pipe: " + SystemErrorText(GetLastError());
    CloseHandle(down[0]);
    CloseHandle(down[1]);
    return false;
  }
  // An auto-reset event, initially unset: one wait that it ends also clears it.
  sent_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  in_ = DescriptorOf(up[0], _O_RDONLY);
  out_ = DescriptorOf(down[1], _O_WRONLY);
  helperIn_ = DescriptorOf(down[0], _O_RDONLY);
  helperOut_ = DescriptorOf(up[1], _O_WRONLY);
  if (sent_ == nullptr || in_ < 0 || out_ < 0 || helperIn_ < 0 || helperOut_ < 0) {
    error = "cannot make a pipe: " + SystemErrorText(GetLastError());
    // Releases whichever ends were made; those that failed are -1 and are skipped.
    Stop();
    return false;
  }
  return true;
}

HelperProcess::Role HelperProcess::Fork(const std::vector<HelperProcess*>&, bool,
                                        std::string& error) {
  error = "helper processes cannot be forked on this system";
  return Role::kFailed;
}

// Needs a successful Open first. The helper inherits its two pipe ends and the event, and learns
// their numbers from an environment variable that Adopt reads on the other side. Whether or not
// the start succeeds, this side's copies of the helper's ends are closed, so another try needs a
// new Open.
bool HelperProcess::Launch(const std::string& path, const std::vector<std::string>& arguments,
                           const std::string& variable, std::string& error) {
  if (helperIn_ < 0 || helperOut_ < 0) {
    error = "the helper's pipes are not open";
    return false;
  }
  const HANDLE helperIn = HandleOf(helperIn_);
  const HANDLE helperOut = HandleOf(helperOut_);
  const HANDLE sent = static_cast<HANDLE>(sent_);
  SECURITY_ATTRIBUTES inherit{};
  inherit.nLength = sizeof inherit;
  inherit.bInheritHandle = TRUE;
  // The helper reads its standard input from the null device, so it cannot take input meant for
  // the console.
  const HANDLE null = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  &inherit, OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = null;
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  for (HANDLE standard : {startup.hStdOutput, startup.hStdError}) {
    if (standard != nullptr && standard != INVALID_HANDLE_VALUE) Inherit(standard, true);
  }
  // The helper's ends are inheritable only while it is started, so that no other child holds
  // them and the pipe ends with the helper.
  for (HANDLE handle : {helperIn, helperOut, sent}) Inherit(handle, true);
  const std::wstring name = WideText(variable);
  // An inherited handle has the same value in the child, so plain numbers are enough: 280:284:300
  // stands for input, output and event, in the order Adopt expects.
  const std::wstring value = std::to_wstring(reinterpret_cast<std::uintptr_t>(helperIn)) + L":" +
                             std::to_wstring(reinterpret_cast<std::uintptr_t>(helperOut)) + L":" +
                             std::to_wstring(reinterpret_cast<std::uintptr_t>(sent));
  // CreateProcessW gets no environment of its own and so copies this process's; the variable is
  // set just for the call and removed right after it.
  SetEnvironmentVariableW(name.c_str(), value.c_str());
  HANDLE job = static_cast<HANDLE>(MakeClosingJob());
  std::wstring line = CommandLineOf(arguments);
  const std::wstring program = WideText(path);
  PROCESS_INFORMATION info{};
  // The command line is passed as a writable buffer because CreateProcessW may change it. With a
  // job the helper starts suspended, so it cannot run or start children before it belongs to the
  // job.
  const BOOL started =
      CreateProcessW(program.c_str(), &line[0], nullptr, nullptr, TRUE,
                     job != nullptr ? CREATE_SUSPENDED : 0, nullptr, nullptr, &startup, &info);
  // Read at once, before the cleanup calls below can replace it.
  const DWORD code = GetLastError();
  SetEnvironmentVariableW(name.c_str(), nullptr);
  Inherit(sent, false);
  if (null != INVALID_HANDLE_VALUE) CloseHandle(null);
  // While this process held the helper's write end, reading from the helper would never reach an
  // end, even after it had exited.
  CloseHelperEnds();
  if (!started) {
    if (job != nullptr) CloseHandle(job);
    error = path + ": cannot be started: " + SystemErrorText(code);
    return false;
  }
  if (job != nullptr) {
    // Where the system refuses the job, the helper still ends when its pipe does.
    if (!AssignProcessToJobObject(job, info.hProcess)) {
      CloseHandle(job);
      job = nullptr;
    }
    // Needed even when the job was refused, as the helper was created suspended.
    ResumeThread(info.hThread);
  }
  CloseHandle(info.hThread);
  // The process and job handles now belong to this object until Stop closes them.
  process_ = info.hProcess;
  job_ = job;
  return true;
}

// The helper's side of Launch. Returns false when the variable is missing, is not exactly three
// numbers parted by colons, or names a handle that is not open here.
bool HelperProcess::Adopt(const std::string& variable) {
  std::wstring value;
  if (!TakeVariable(variable, value)) return false;
  HANDLE handles[3] = {nullptr, nullptr, nullptr};
  const wchar_t* at = value.c_str();
  for (std::size_t i = 0; i < 3; ++i) {
    wchar_t* end = nullptr;
    const unsigned long long number = std::wcstoull(at, &end, 10);
    // The first two numbers must end at a colon and the third at the end of the text, so 280:284
    // is refused at its second number.
    if (end == at || *end != (i < 2 ? L':' : L'\0')) return false;
    handles[i] = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(number));
    DWORD flags = 0;
    // Used only as a test: the call fails for a number that is not an open handle in this process.
    if (!GetHandleInformation(handles[i], &flags)) return false;
    at = end + 1;
  }
  // A process the helper starts holds none of them.
  for (HANDLE handle : handles) Inherit(handle, false);
  in_ = DescriptorOf(handles[0], _O_RDONLY);
  out_ = DescriptorOf(handles[1], _O_WRONLY);
  sent_ = handles[2];
  // From here on Send sets the event after its writes, and Stop leaves the event open.
  adopted_ = true;
  return in_ >= 0 && out_ >= 0;
}

// The launching side writes straight through. An adopted helper writes in pieces and sets the
// event after each, waking WaitReadable: 40000 bytes go as 16384, 16384 and 7232, with three
// signals.
bool HelperProcess::Send(const char* data, std::size_t size) const {
  if (!adopted_) return WriteAll(out_, data, size);
  do {
    const std::size_t piece = size < kPieceSize ? size : kPieceSize;
    if (!WriteAll(out_, data, piece)) return false;
    SetEvent(static_cast<HANDLE>(sent_));
    data += piece;
    size -= piece;
  } while (size > 0);
  return true;
}

void HelperProcess::CloseHelperEnds() {
  CloseQuietly(helperIn_);
  CloseQuietly(helperOut_);
}

// Only asks for the end and returns without waiting; Stop still has to wait and release the
// handles.
void HelperProcess::Kill() {
  if (process_ != nullptr) TerminateProcess(static_cast<HANDLE>(process_), 1);
}

// Can be called repeatedly and on a helper that was never started, since each handle it closes is
// reset.
void HelperProcess::Stop() {
  CloseQuietly(out_);
  CloseQuietly(in_);
  CloseHelperEnds();
  if (process_ != nullptr) {
    TerminateProcess(static_cast<HANDLE>(process_), 1);
    // TerminateProcess returns before the process is gone; after this wait it no longer runs.
    WaitForSingleObject(static_cast<HANDLE>(process_), INFINITE);
    CloseQuietly(process_);
  }
  CloseQuietly(job_);
  if (!adopted_) CloseQuietly(sent_);
}

long ProcessNumber() { return static_cast<long>(GetCurrentProcessId()); }

long ReadSome(int fd, void* data, std::size_t size) {
  DWORD got = 0;
  // The limit also keeps the count within long, which has 32 bits on Windows.
  const DWORD wanted = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
  if (ReadFile(HandleOf(fd), data, wanted, &got, nullptr)) return static_cast<long>(got);
  // A broken pipe means the writer closed its end, reported as 0 just as read does at the end
  // elsewhere; -1 is left for real errors.
  return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
}

// Anonymous pipes cannot be waited on, so this looks at each pipe and sleeps on the helpers'
// events in between. ready matches helpers by index. A timeout of 0 looks once, and a negative one
// waits until something is ready.
bool WaitReadable(const std::vector<const HelperProcess*>& helpers, int timeoutMs,
                  std::vector<bool>& ready) {
  ready.assign(helpers.size(), false);
  std::vector<HANDLE> events;
  for (const HelperProcess* helper : helpers) {
    if (helper->sent_ != nullptr) events.push_back(static_cast<HANDLE>(helper->sent_));
  }
  const ULONGLONG start = GetTickCount64();
  while (true) {
    bool any = false;
    for (std::size_t i = 0; i < helpers.size(); ++i) {
      DWORD available = 0;
      // A pipe whose helper ended fails the look: ReadSome then tells its end.
      if (!PeekNamedPipe(HandleOf(helpers[i]->In()), nullptr, 0, nullptr, &available, nullptr) ||
          available > 0) {
        ready[i] = true;
        any = true;
      }
    }
    if (any || timeoutMs == 0) return any;
    DWORD step = kLookMs;
    if (timeoutMs > 0) {
      const ULONGLONG waited = GetTickCount64() - start;
      if (waited >= static_cast<ULONGLONG>(timeoutMs)) return false;
      // The last sleep is cut to the time left: with a timeout of 25 and 18 ms gone, it lasts 7 ms
      // rather than 10.
      step = std::min<DWORD>(step, static_cast<DWORD>(static_cast<ULONGLONG>(timeoutMs) - waited));
    }
    // One call can wait on at most MAXIMUM_WAIT_OBJECTS handles; with more events, or none, short
    // sleeps take its place.
    if (!events.empty() && events.size() <= MAXIMUM_WAIT_OBJECTS) {
      // The result is not needed, as the pipes are looked at again either way. An event set
      // between the look and this wait stays set and ends the wait at once.
      WaitForMultipleObjects(static_cast<DWORD>(events.size()), events.data(), FALSE, step);
    } else {
      Sleep(1);
    }
  }
}

#else

bool CanForkHelpers() { return true; }

std::size_t AvailableProcessors() {
#if defined(__linux__)
  cpu_set_t set;
  CPU_ZERO(&set);
  // Counts the processors this process may run on, which can be fewer than the machine has. The
  // call fails where the kernel's mask is larger than cpu_set_t, and the count below is used
  // instead.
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

// Makes both pipes for a later Fork. O_CLOEXEC closes the ends in any program started by exec,
// while a forked helper still gets them.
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

// Needs a successful Open, and returns in both processes: kParent here, kHelper in the child.
// everyone should name all helpers with open pipes, because the child gets copies of their
// descriptors too. After a failure the pipes stay open until Stop.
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
      // A copy of another helper's write end left open here would keep that helper from seeing its
      // input end when the parent closes it.
      CloseQuietly(other->in_);
      CloseQuietly(other->out_);
      if (!keepOthers) {
        CloseQuietly(other->helperIn_);
        CloseQuietly(other->helperOut_);
      }
      // Keeps Stop, and so the destructor, from killing or waiting for a sibling when run in the
      // child.
      other->pid_ = -1;
    }
    CloseQuietly(in_);
    CloseQuietly(out_);
    // The child takes the helper's ends as its own in_ and out_, so Send and reading work the same
    // way on both sides.
    in_ = helperIn_;
    out_ = helperOut_;
    helperIn_ = helperOut_ = -1;
    pid_ = -1;
    // Handlers the parent installed are copied by fork; with the defaults back, a crash ends the
    // helper by its signal.
    for (int crash : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) signal(crash, SIG_DFL);
    EndWithParent();
    return Role::kHelper;
  }
  pid_ = pid;
  // The parent must let go of these copies, or reading in_ would not reach its end when the helper
  // exits.
  CloseHelperEnds();
  return Role::kParent;
}

void HelperProcess::CloseHelperEnds() {
  CloseQuietly(helperIn_);
  CloseQuietly(helperOut_);
}

bool HelperProcess::Launch(const std::string&, const std::vector<std::string>&, const std::string&,
                           std::string& error) {
  error = "helper processes are forked on this system";
  return false;
}

// A forked helper already has its pipes from Fork, so there is nothing to take over.
bool HelperProcess::Adopt(const std::string&) { return false; }

bool HelperProcess::Send(const char* data, std::size_t size) const {
  return WriteAll(out_, data, size);
}

void HelperProcess::Kill() {
  // The check matters: kill with -1 would signal every process this one may signal.
  if (pid_ > 0) kill(pid_, SIGKILL);
}

// Closes the pipes, kills the helper if one runs, and waits for it. A second call finds pid_ at -1
// and does nothing more.
void HelperProcess::Stop() {
  CloseQuietly(out_);
  CloseQuietly(in_);
  CloseHelperEnds();
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  // Waiting collects the exit status, without which the helper would remain as a zombie; a signal
  // that interrupts the wait only repeats it.
  while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
}

long ProcessNumber() { return static_cast<long>(getpid()); }

// Returns as soon as some bytes are there, 0 once all write ends are closed, and -1 on an error
// other than an interruption.
long ReadSome(int fd, void* data, std::size_t size) {
  while (true) {
    const ssize_t got = read(fd, data, size);
    if (got >= 0) return static_cast<long>(got);
    if (errno != EINTR) return -1;
  }
}

bool WaitReadable(const std::vector<const HelperProcess*>& helpers, int timeoutMs,
                  std::vector<bool>& ready) {
  std::vector<pollfd> polled(helpers.size());
  // poll ignores a negative descriptor, so an entry without an open pipe just stays not ready.
  for (std::size_t i = 0; i < helpers.size(); ++i) polled[i] = pollfd{helpers[i]->In(), POLLIN, 0};
  ready.assign(helpers.size(), false);
  int count = 0;
  do {
    count = poll(polled.data(), polled.size(), timeoutMs);
  } while (count < 0 && errno == EINTR);
  // A timeout and a failed poll look the same to the caller: false, with nothing marked ready.
  if (count <= 0) return false;
  // Any event counts, not only POLLIN: a helper that ended may show just POLLHUP, and ReadSome
  // must then be called to learn of the end.
  for (std::size_t i = 0; i < helpers.size(); ++i) ready[i] = polled[i].revents != 0;
  return true;
}

#endif

}  // namespace platform
}  // namespace vorn_console
