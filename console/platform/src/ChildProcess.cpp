// Child processes with a report channel, and the child's end of that channel.
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <tessil/UTF16String.h>
#include "CommandLine.h"
#include "ConsolePlatform/ChildProcess.h"
#include "ConsolePlatform/Interrupt.h"
#include "ConsolePlatform/Terminal.h"

#if defined(_WIN32)
#include <HostPlatform/WindowsProxy.h>

#include <fcntl.h>
#include <io.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
#endif

namespace vorn_console {
namespace platform {
namespace {

// How often a wait looks whether the child has ended.
constexpr int kWaitStepMs = 20;

}  // namespace

#if defined(_WIN32)

// An empty result stands for invalid UTF-8 as well as for empty text, so a caller that must tell
// the two apart has to look at the text itself.
std::wstring WideText(const std::string& text) {
  UTF16String units;
  if (!tessil::utility::UTF8ToUTF16(text, units)) return std::wstring();
  return std::wstring(units.begin(), units.end());
}

namespace {

std::wstring Wide(const std::string& text) { return WideText(text); }

// Quotes an argument the way the runtime's command-line parser takes it apart again.
void AppendQuoted(const std::wstring& argument, std::wstring& line) {
  if (!line.empty()) line.push_back(L' ');
  // Copied bare when nothing in it would split or quote the argument. An empty argument takes the
  // quoted way, since without the two quotes it would vanish from the child's argument list.
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += argument;
    return;
  }
  line.push_back(L'"');
  for (auto it = argument.begin();; ++it) {
    std::size_t backslashes = 0;
    while (it != argument.end() && *it == L'\\') {
      ++it;
      ++backslashes;
    }
    if (it == argument.end()) {
      line.append(backslashes * 2, L'\\');
      break;
    }
    if (*it == L'"') {
      // Doubling keeps the run literal and the one more escapes the quote: one backslash before a
      // quote in the argument becomes three.
      line.append(backslashes * 2 + 1, L'\\');
    } else {
      line.append(backslashes, L'\\');
    }
    line.push_back(*it);
  }
  line.push_back(L'"');
}

}  // namespace

std::wstring CommandLineOf(const std::vector<std::string>& arguments) {
  std::wstring line;
  for (const std::string& argument : arguments) AppendQuoted(Wide(argument), line);
  return line;
}

bool TakeVariable(const std::string& name, std::wstring& value) {
  const std::wstring wide = WideText(name);
  wchar_t text[101];
  // The call returns the length without the terminator when the value fits, and otherwise the size
  // it needs with the terminator. 100 characters thus return 100 and are taken, while 101
  // characters return 102 and are refused, the variable then staying set. An empty value returns 0
  // and counts as not set.
  const DWORD length = GetEnvironmentVariableW(wide.c_str(), text, 101);
  if (length == 0 || length >= 101) return false;
  SetEnvironmentVariableW(wide.c_str(), nullptr);
  value.assign(text, length);
  return true;
}

void* MakeClosingJob() {
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  if (job == nullptr) return nullptr;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  // A job without the limit would not end its child, so it is closed again and the caller gets
  // null, as when no job could be made.
  if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
    CloseHandle(job);
    return nullptr;
  }
  return job;
}

struct ChildProcess::State {
  // Null before a child is started and after Reap; the methods test it to learn whether there is a
  // child to wait for.
  HANDLE process = nullptr;
  HANDLE report = nullptr;
  // The job that ends a child whose standard error is kept when this process ends.
  HANDLE job = nullptr;
  std::string text;

  // Takes the exit status of the child that ended, lets its handle go and reads what it wrote
  // last.
  void Reap(int& status) {
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    status = static_cast<int>(code);
    CloseHandle(process);
    process = nullptr;
    Drain();
  }

  // Moves what the pipe holds into text without blocking: ReadFile would wait on an empty pipe, so
  // the pipe is asked first and no more than the available bytes are read. The wait methods call
  // it as they go, since a child that fills the pipe stops until somebody reads.
  void Drain() {
    DWORD available = 0;
    while (report != nullptr && PeekNamedPipe(report, nullptr, 0, nullptr, &available, nullptr) &&
           available > 0) {
      char buffer[256];
      DWORD got = 0;
      if (!ReadFile(report, buffer, available < sizeof buffer ? available : sizeof buffer, &got,
                    nullptr) ||
          got == 0) {
        break;
      }
      text.append(buffer, got);
    }
  }
};

ChildProcess::ChildProcess() : state_(new State) {}

ChildProcess::~ChildProcess() {
  // A child still running is waited for without a limit, not killed. A caller that wants it gone
  // sooner calls Interrupt first.
  if (state_->process != nullptr) {
    WaitForSingleObject(state_->process, INFINITE);
    CloseHandle(state_->process);
  }
  if (state_->report != nullptr) CloseHandle(state_->report);
  if (state_->job != nullptr) CloseHandle(state_->job);
  delete state_;
}

// Starts the program with the report pipe's write end inheritable: named in the environment
// variable channelVariable, or, with captureErrors, as the child's standard error, standard input
// and output then on the null device. variables ("NAME=VALUE") are set in the child's environment.
bool ChildProcess::Launch(const std::string& path, const std::vector<std::string>& arguments,
                          const std::string& channelVariable, bool captureErrors,
                          const std::vector<std::string>& variables, std::string& error) {
  SECURITY_ATTRIBUTES inherit{};
  inherit.nLength = sizeof inherit;
  inherit.bInheritHandle = TRUE;
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
    error = "cannot make a pipe: error " + std::to_string(GetLastError());
    return false;
  }
  // CreatePipe made both ends inheritable, but the child is meant to get the write end. If it also
  // held the read end, its writes would not fail once this process closed its own.
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  HANDLE null = INVALID_HANDLE_VALUE;
  if (captureErrors) {
    null = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       &inherit, OPEN_EXISTING, 0, nullptr);
  }
  std::wstring line = CommandLineOf(arguments);
  // CreateProcessW gets no environment block below, so the child copies the environment of this
  // process. The variables are therefore set here for the length of that call, and names remembers
  // which ones to remove afterwards.
  std::vector<std::wstring> names;
  if (!captureErrors) {
    names.push_back(Wide(channelVariable));
    // An inherited handle has the same value in the child, so its number in decimal is all that
    // ReportChannel needs to find it.
    const std::wstring value = std::to_wstring(reinterpret_cast<std::uintptr_t>(writeEnd));
    SetEnvironmentVariableW(names.back().c_str(), value.c_str());
  }
  for (const std::string& variable : variables) {
    // Split at the first equals sign: NAME=a=b sets NAME to a=b.
    const std::size_t equals = variable.find('=');
    names.push_back(Wide(variable.substr(0, equals)));
    const std::wstring value =
        Wide(equals == std::string::npos ? std::string() : variable.substr(equals + 1));
    SetEnvironmentVariableW(names.back().c_str(), value.c_str());
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  if (captureErrors) {
    startup.hStdInput = null;
    startup.hStdOutput = null;
    startup.hStdError = writeEnd;
  } else {
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  }
  // The child can use these handles only if they are inheritable, which those this process was
  // given need not be. A stream this process lacks shows as null or as the invalid value and is
  // passed over.
  for (HANDLE standard : {startup.hStdInput, startup.hStdOutput, startup.hStdError}) {
    if (standard != nullptr && standard != INVALID_HANDLE_VALUE) {
      SetHandleInformation(standard, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    }
  }
  // A child whose standard error is kept is this process's helper: it ends with this process,
  // as a job that is closed with it ends it.
  HANDLE job = captureErrors ? static_cast<HANDLE>(MakeClosingJob()) : nullptr;
  PROCESS_INFORMATION info{};
  const std::wstring program = Wide(path);
  // With a job the child starts suspended, so that it is in the job before it runs its first
  // instruction and could start a process outside it. The command line is passed as a writable
  // buffer because CreateProcessW may change it.
  const BOOL started =
      CreateProcessW(program.c_str(), &line[0], nullptr, nullptr, TRUE,
                     job != nullptr ? CREATE_SUSPENDED : 0, nullptr, nullptr, &startup, &info);
  // Read at once, as the calls that follow can replace the last error before the message is made.
  const DWORD code = GetLastError();
  if (started && job != nullptr) {
    // Where the system refuses the job (a job of this process's own that allows no other), the
    // child runs without it.
    if (!AssignProcessToJobObject(job, info.hProcess)) {
      CloseHandle(job);
      job = nullptr;
    }
    ResumeThread(info.hThread);
  } else if (job != nullptr) {
    CloseHandle(job);
    job = nullptr;
  }
  for (const std::wstring& name : names) SetEnvironmentVariableW(name.c_str(), nullptr);
  // The child has its own copy by now. Keeping this inheritable one would hold the pipe open after
  // the child ended and pass it on to the next child started.
  CloseHandle(writeEnd);
  if (null != INVALID_HANDLE_VALUE) CloseHandle(null);
  if (!started) {
    CloseHandle(readEnd);
    error = path + ": cannot be started: error " + std::to_string(code);
    return false;
  }
  CloseHandle(info.hThread);
  // A child started after another one ended reports through a pipe of its own.
  if (state_->report != nullptr) CloseHandle(state_->report);
  if (state_->job != nullptr) CloseHandle(state_->job);
  state_->job = job;
  state_->process = info.hProcess;
  state_->report = readEnd;
  state_->text.clear();
  return true;
}

bool ChildProcess::Wait(int& status) {
  if (state_->process == nullptr) return false;
  // Each 20 ms step without an end empties the pipe and looks for an interrupt. After an interrupt
  // the result is false with the child still held, so Wait can be called again to collect its
  // status.
  while (WaitForSingleObject(state_->process, kWaitStepMs) == WAIT_TIMEOUT) {
    state_->Drain();
    if (detail::InterruptCaught()) return false;
  }
  state_->Reap(status);
  return true;
}

bool ChildProcess::WaitFor(int timeoutMs, int& status) {
  if (state_->process == nullptr) return false;
  // A negative timeout becomes 0, a single look; cast as it is, -1 would mean INFINITE.
  if (WaitForSingleObject(state_->process, static_cast<DWORD>(timeoutMs < 0 ? 0 : timeoutMs)) ==
      WAIT_TIMEOUT) {
    state_->Drain();
    return false;
  }
  state_->Reap(status);
  return true;
}

void ChildProcess::Interrupt() {
  // The child is ended at once with no chance to clean up. Its exit status becomes 130, the number
  // a shell gives for a program ended by SIGINT (signal 2).
  if (state_->process != nullptr) TerminateProcess(state_->process, 128 + 2);
}

std::string ChildProcess::Report() {
  state_->Drain();
  return state_->text;
}

ReportChannel::ReportChannel(const std::string& channelVariable) {
  std::wstring value;
  if (!TakeVariable(channelVariable, value)) return;
  wchar_t* end = nullptr;
  const unsigned long long number = std::wcstoull(value.c_str(), &end, 10);
  // The whole value must be a number: 412 is taken, while 412abc stops at the a and is refused, as
  // is text without a leading digit. The variable is gone by then in each case.
  if (end == value.c_str() || *end != L'\0') return;
  HANDLE handle = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(number));
  DWORD flags = 0;
  // Fails when the number names no open handle in this process, and the channel then stays unset.
  // The inherit flag is cleared next so that programs started from here do not hold the pipe open.
  if (!GetHandleInformation(handle, &flags)) return;
  SetHandleInformation(handle, HANDLE_FLAG_INHERIT, 0);
  // The descriptor takes over the handle, so the _close in the destructor closes both. Binary mode
  // keeps line ends as they were written.
  fd_ = _open_osfhandle(reinterpret_cast<std::intptr_t>(handle), _O_WRONLY | _O_BINARY);
}

ReportChannel::~ReportChannel() {
  if (fd_ >= 0) _close(fd_);
}

std::string ExecutablePath() {
  std::wstring buffer(MAX_PATH, L'\0');
  while (true) {
    // A path that does not fit is cut and the buffer's size returned, so a length equal to the
    // size means trying again with twice the room: 260, 520, 1040 characters.
    const DWORD length = GetModuleFileNameW(nullptr, &buffer[0], static_cast<DWORD>(buffer.size()));
    if (length == 0) return std::string();
    if (length < buffer.size()) {
      std::u16string units(buffer.begin(), buffer.begin() + length);
      std::string path;
      tessil::utility::AppendUTF16AsUTF8(units.data(), units.size(), path);
      return path;
    }
    buffer.resize(buffer.size() * 2);
  }
}

#else

struct ChildProcess::State {
  pid_t pid = -1;
  int report = -1;
  std::string text;

  // Launch made the read end non-blocking, so an empty pipe gives -1 and a closed one 0, and both
  // end the loop. On a blocking descriptor this would hang while the child is silent.
  void Drain() {
    char buffer[256];
    ssize_t got;
    while (report >= 0 && (got = read(report, buffer, sizeof buffer)) > 0) {
      text.append(buffer, static_cast<std::size_t>(got));
    }
  }
};

namespace {

// Both ends close on exec, so a started program holds neither unless Launch arranges it. The
// failure pipe depends on this: a successful exec closes its write end, which the parent sees as
// end of file.
bool MakePipe(int ends[2]) {
  if (pipe(ends) != 0) return false;
  fcntl(ends[0], F_SETFD, FD_CLOEXEC);
  fcntl(ends[1], F_SETFD, FD_CLOEXEC);
  return true;
}

}  // namespace

ChildProcess::ChildProcess() : state_(new State) {}

ChildProcess::~ChildProcess() {
  if (state_->pid > 0) {
    int ignored;
    while (waitpid(state_->pid, &ignored, 0) < 0 && errno == EINTR) {
    }
  }
  if (state_->report >= 0) close(state_->report);
  delete state_;
}

bool ChildProcess::Launch(const std::string& path, const std::vector<std::string>& arguments,
                          const std::string& channelVariable, bool captureErrors,
                          const std::vector<std::string>& variables, std::string& error) {
  int report[2];
  int failure[2];  // carries errno from a child whose exec failed
  if (!MakePipe(report)) {
    error = std::string("cannot make a pipe: ") + std::strerror(errno);
    return false;
  }
  if (!MakePipe(failure)) {
    error = std::string("cannot make a pipe: ") + std::strerror(errno);
    close(report[0]);
    close(report[1]);
    return false;
  }
  const int null = captureErrors ? open("/dev/null", O_RDWR | O_CLOEXEC) : -1;
  // Everything the child needs is made before fork: after it only async-signal-safe calls.
  std::vector<char*> argv;
  // The pointers lead into the caller's strings and, further down, into those of added, so neither
  // may change before execve has used them.
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> added = variables;
  if (!captureErrors) added.push_back(channelVariable + "=" + std::to_string(report[1]));
  std::vector<char*> envp;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    bool replaced = false;
    for (const std::string& variable : added) {
      // The equals sign is part of the comparison. For LANG=C the first 5 characters are compared,
      // so an inherited LANG=de is left out while LANGUAGE=en stays.
      const std::size_t name = variable.find('=') + 1;
      replaced = replaced || std::strncmp(*entry, variable.c_str(), name) == 0;
    }
    if (!replaced) envp.push_back(*entry);
  }
  for (const std::string& variable : added) envp.push_back(const_cast<char*>(variable.c_str()));
  envp.push_back(nullptr);

  const pid_t pid = fork();
  if (pid == 0) {
    if (captureErrors) {
      // The copies dup2 makes do not close on exec, so the program starts with 0, 1 and 2 open
      // while the descriptors they came from are closed.
      dup2(null, 0);
      dup2(null, 1);
      dup2(report[1], 2);
    } else {
      // The program finds the pipe under its own number, so that descriptor has to survive exec.
      // The flag belongs to the child's table and leaves the parent's descriptor as it was.
      fcntl(report[1], F_SETFD, 0);
    }
    execve(path.c_str(), argv.data(), envp.data());
    // Reached only when execve failed. The code goes to the parent through the failure pipe, and
    // _exit leaves out the exit handlers and the buffered output copied from the parent, which
    // would otherwise run or appear twice.
    const int code = errno;
    const ssize_t ignored = write(failure[1], &code, sizeof code);
    (void)ignored;
    _exit(127);
  }
  const int forkError = errno;
  // The parent's copies of the write ends must be closed before the read below, or it would never
  // see the end of the failure pipe.
  close(report[1]);
  close(failure[1]);
  if (null >= 0) close(null);
  if (pid < 0) {
    close(report[0]);
    close(failure[0]);
    error = std::string("cannot start a process: ") + std::strerror(forkError);
    return false;
  }
  int code = 0;
  ssize_t got;
  // Blocks until the child's exec is decided: 0 bytes mean that it succeeded, a whole int is the
  // errno of its failure.
  while ((got = read(failure[0], &code, sizeof code)) < 0 && errno == EINTR) {
  }
  close(failure[0]);
  if (got == static_cast<ssize_t>(sizeof code)) {
    close(report[0]);
    // The failed child is collected here, since state_ never learns its pid and nothing else would
    // wait for it.
    int ignored;
    while (waitpid(pid, &ignored, 0) < 0 && errno == EINTR) {
    }
    error = path + ": " + std::strerror(code);
    return false;
  }
  fcntl(report[0], F_SETFL, fcntl(report[0], F_GETFL) | O_NONBLOCK);
  state_->pid = pid;
  state_->report = report[0];
  state_->text.clear();
  return true;
}

bool ChildProcess::Wait(int& status) {
  if (state_->pid <= 0) return false;
  while (true) {
    int raw = 0;
    const pid_t ended = waitpid(state_->pid, &raw, WNOHANG);
    if (ended == state_->pid) {
      // Cleared as soon as the child is collected: the system may give the number to another
      // process, which Interrupt would then signal.
      state_->pid = -1;
      state_->Drain();
      // An exit with 3 gives 3; a death by SIGTERM (15) gives 143, as in a shell.
      status = WIFSIGNALED(raw) ? 128 + WTERMSIG(raw) : WEXITSTATUS(raw);
      return true;
    }
    // The child cannot be waited for, for example because it was collected elsewhere. Its real
    // status is lost, so 127 is reported and the child forgotten instead of looping forever.
    if (ended < 0 && errno != EINTR) {
      state_->pid = -1;
      status = 127;
      return true;
    }
    state_->Drain();
    if (detail::InterruptCaught()) return false;
    detail::WaitForInterrupt(kWaitStepMs);
  }
}

bool ChildProcess::WaitFor(int timeoutMs, int& status) {
  // Time is counted in steps, not read from a clock. With timeoutMs at 50 the child is looked at
  // with waited at 0, 20, 40 and 60, so the limit is rounded up to a whole step; 0 or less gives a
  // single look.
  for (int waited = 0; state_->pid > 0; waited += kWaitStepMs) {
    int raw = 0;
    const pid_t ended = waitpid(state_->pid, &raw, WNOHANG);
    if (ended == state_->pid) {
      state_->pid = -1;
      state_->Drain();
      status = WIFSIGNALED(raw) ? 128 + WTERMSIG(raw) : WEXITSTATUS(raw);
      return true;
    }
    if (waited >= timeoutMs) break;
    detail::WaitForInterrupt(kWaitStepMs);
  }
  return false;
}

void ChildProcess::Interrupt() {
  // Unlike TerminateProcess on Windows, this is a request the child may handle or ignore. The pid
  // is kept, so the end still has to be collected by a wait.
  if (state_->pid > 0) kill(state_->pid, SIGINT);
}

std::string ChildProcess::Report() {
  state_->Drain();
  return state_->text;
}

ReportChannel::ReportChannel(const std::string& channelVariable) {
  const char* value = std::getenv(channelVariable.c_str());
  if (value == nullptr) return;
  char* end = nullptr;
  const long number = std::strtol(value, &end, 10);
  const bool wellFormed = end != value && *end == '\0' && number >= 0 && number < 1 << 20;
  // Removed after the number is parsed, because value points into the environment, and before the
  // checks return, so that programs started from here do not find it even when it is malformed.
  unsetenv(channelVariable.c_str());
  if (!wellFormed) return;
  const int fd = static_cast<int>(number);
  // Also the test that the descriptor is open: fcntl fails on a number that names none, and the
  // channel then stays unset.
  if (fcntl(fd, F_SETFD, FD_CLOEXEC) != 0) return;
  fd_ = fd;
}

ReportChannel::~ReportChannel() {
  if (fd_ >= 0) close(fd_);
}

std::string ExecutablePath() {
#if defined(__linux__)
  std::string path(256, '\0');
  while (true) {
    // readlink cuts a long path without an error, so a result that fills the buffer may be
    // incomplete and is read again with twice the room.
    const ssize_t length = readlink("/proc/self/exe", &path[0], path.size());
    if (length < 0) return std::string();
    if (static_cast<std::size_t>(length) < path.size()) {
      path.resize(static_cast<std::size_t>(length));
      return path;
    }
    path.resize(path.size() * 2);
  }
#else
  return std::string();
#endif
}

#endif

bool ChildProcess::Start(const std::string& path, const std::vector<std::string>& arguments,
                         const std::string& channelVariable, std::string& error) {
  return Launch(path, arguments, channelVariable, false, {}, error);
}

bool ChildProcess::StartCapturingErrors(const std::string& path,
                                        const std::vector<std::string>& arguments,
                                        const std::vector<std::string>& variables,
                                        std::string& error) {
  return Launch(path, arguments, std::string(), true, variables, error);
}

bool ReportChannel::Write(const std::string& text) {
  // Without a channel the result is simply false, so a program that was not started by
  // ChildProcess can call this too.
  return fd_ >= 0 && WriteAll(fd_, text.data(), text.size());
}

}  // namespace platform
}  // namespace vorn_console
