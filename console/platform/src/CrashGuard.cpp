// Crash handlers: signal handlers on an alternate stack, or on Windows an unhandled-exception
// filter, a stack-overflow handler and signal handlers, that call back once and then let the crash
// end the process.
#include "ConsolePlatform/CrashGuard.h"

#include <atomic>
#include <cerrno>
#include <csignal>

#include <tessil/UTF16String.h>
#include "ConsolePlatform/Terminal.h"
#include "SystemError.h"

#if defined(_WIN32)
#include <HostPlatform/WindowsProxy.h>
#else
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#endif

// The sanitizers catch these signals themselves, to report the fault.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TESSIL_SANITIZER_HANDLES_CRASHES 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TESSIL_SANITIZER_HANDLES_CRASHES 1
#endif
#endif
#if defined(TESSIL_SANITIZER_HANDLES_CRASHES)
constexpr bool kSanitizerHandlesCrashes = true;
#else
constexpr bool kSanitizerHandlesCrashes = false;
#endif

namespace vorn_console {
namespace platform {
namespace {

// Plain variables, as the order protects them: the constructor sets both before Install, and the
// destructor clears them after Uninstall, when the handlers are gone.
CrashCallback crashCallback = nullptr;
void* crashData = nullptr;
std::atomic<bool> installed{false};
// Set by the first crash, so that a crash of the callback itself does not call it again.
std::atomic<bool> entered{false};

void CallBack(const char* how) noexcept {
  // The exchange lets one caller through. The first crash reads false and runs the callback; a
  // second one, in another thread or in the callback itself, reads true and goes straight on to
  // end the process.
  if (!entered.exchange(true) && crashCallback != nullptr) crashCallback(how, crashData);
}

// The signals caught, and how they are named (on Windows SIGABRT only: see Install).
struct Handled {
  int signal;
  const char* how;
};
constexpr Handled kHandled[] = {{SIGSEGV, "SIGSEGV (segmentation fault)"},
#if defined(SIGBUS)
                                {SIGBUS, "SIGBUS (bus error)"},
#endif
                                {SIGFPE, "SIGFPE (floating-point exception)"},
                                {SIGILL, "SIGILL (illegal instruction)"},
                                {SIGABRT, "SIGABRT (aborted)"}};
constexpr std::size_t kHandledCount = sizeof kHandled / sizeof kHandled[0];

const char* SignalName(int signal) {
  for (const Handled& handled : kHandled) {
    if (handled.signal == signal) return handled.how;
  }
  return "a fatal signal";
}

#if defined(_WIN32)

LPTOP_LEVEL_EXCEPTION_FILTER previousFilter = nullptr;
void (*previousAbort)(int) = SIG_DFL;
// The description of an exception code not in the table: "structured exception 0x........".
char unknownCode[40];

const char* Describe(DWORD code) {
  switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
      return "EXCEPTION_ACCESS_VIOLATION (access violation)";
    case EXCEPTION_STACK_OVERFLOW:
      return "EXCEPTION_STACK_OVERFLOW (stack overflow)";
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
      return "EXCEPTION_INT_DIVIDE_BY_ZERO (integer division by zero)";
    case EXCEPTION_ILLEGAL_INSTRUCTION:
      return "EXCEPTION_ILLEGAL_INSTRUCTION (illegal instruction)";
    case EXCEPTION_PRIV_INSTRUCTION:
      return "EXCEPTION_PRIV_INSTRUCTION (privileged instruction)";
    case EXCEPTION_IN_PAGE_ERROR:
      return "EXCEPTION_IN_PAGE_ERROR (page error)";
    case EXCEPTION_DATATYPE_MISALIGNMENT:
      return "EXCEPTION_DATATYPE_MISALIGNMENT (misaligned data)";
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
      return "EXCEPTION_ARRAY_BOUNDS_EXCEEDED (array bounds exceeded)";
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
      return "EXCEPTION_FLT_DIVIDE_BY_ZERO (floating-point division by zero)";
    case EXCEPTION_FLT_INVALID_OPERATION:
      return "EXCEPTION_FLT_INVALID_OPERATION (invalid floating-point operation)";
    default:
      break;
  }
  // Built by hand in a static buffer, since a crashed process may not be able to allocate or
  // format. Each step takes 4 bits from the top: code 0xC0000409 gives C at shift 28 and 9 at
  // shift 0. Prefix, 8 digits and terminator take 32 of the 40 bytes.
  const char prefix[] = "structured exception 0x";
  char* out = unknownCode;
  for (const char* p = prefix; *p != '\0'; ++p) *out++ = *p;
  for (int shift = 28; shift >= 0; shift -= 4) *out++ = "0123456789ABCDEF"[(code >> shift) & 0xF];
  *out = '\0';
  return unknownCode;
}

LONG WINAPI OnException(EXCEPTION_POINTERS* pointers) {
  CallBack(Describe(pointers->ExceptionRecord->ExceptionCode));
  // The process ends with the exception code as its exit status.
  return EXCEPTION_EXECUTE_HANDLER;
}

// A stack overflow leaves the thread too little stack to look for handlers, let alone to run the
// callback: a vectored handler, called first, hands the callback to a thread waiting for it on a
// stack of its own, and ends the process with the exception code once it is done.
PVOID overflowHandler = nullptr;
HANDLE overflowThread = nullptr;
HANDLE overflowStart = nullptr;  // set to run the callback, or to end the thread
HANDLE overflowDone = nullptr;
std::atomic<bool> overflowed{false};
constexpr SIZE_T kOverflowThreadStack = 256 * 1024;

// Wakes once, for one of two reasons that overflowed tells apart: OnOverflow sets it before the
// event and gets the callback, while Uninstall sets the event alone and the thread just returns.
DWORD WINAPI OverflowThread(LPVOID) {
  WaitForSingleObject(overflowStart, INFINITE);
  if (overflowed) CallBack(Describe(EXCEPTION_STACK_OVERFLOW));
  SetEvent(overflowDone);
  return 0;
}

LONG WINAPI OnOverflow(EXCEPTION_POINTERS* pointers) {
  const DWORD code = pointers->ExceptionRecord->ExceptionCode;
  // Exceptions other than a stack overflow go on to the usual handlers, as does a second overflow,
  // because the thread serves a single one.
  if (code != EXCEPTION_STACK_OVERFLOW || overflowed.exchange(true)) {
    return EXCEPTION_CONTINUE_SEARCH;
  }
  SetEvent(overflowStart);
  WaitForSingleObject(overflowDone, INFINITE);
  TerminateProcess(GetCurrentProcess(), code);
  return EXCEPTION_CONTINUE_SEARCH;
}

void OnAbort(int) {
  CallBack(SignalName(SIGABRT));
  // The default has to be back before the signal is raised again, so that it ends the process and
  // does not come back here.
  std::signal(SIGABRT, SIG_DFL);
  std::raise(SIGABRT);
}

LONG WINAPI EndQuietly(EXCEPTION_POINTERS*) { return EXCEPTION_EXECUTE_HANDLER; }

void EndQuietlyOnCrash() {
  // Keeps the system from showing an error box, which would hold the crashed process until
  // somebody closed it.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  SetUnhandledExceptionFilter(&EndQuietly);
  std::signal(SIGABRT, SIG_DFL);
}

void Install() {
  overflowed = false;
  // Both events reset themselves and start unset. They are made before the thread, which waits on
  // the first as soon as it runs.
  overflowStart = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  overflowDone = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  overflowThread = CreateThread(nullptr, kOverflowThreadStack, &OverflowThread, nullptr,
                                STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  // Registered only when the thread exists, since OnOverflow would otherwise wait forever for an
  // answer. The 1 puts it before the vectored handlers already there.
  if (overflowThread != nullptr) overflowHandler = AddVectoredExceptionHandler(1, &OnOverflow);
  previousFilter = SetUnhandledExceptionFilter(&OnException);
  // SIGABRT only: the runtime hands a hardware fault to a SIGSEGV, SIGILL or SIGFPE handler
  // before the filter, which names it by its exception code.
  previousAbort = std::signal(SIGABRT, &OnAbort);
}

void Uninstall() {
  std::signal(SIGABRT, previousAbort);
  SetUnhandledExceptionFilter(previousFilter);
  // Removed before the thread is ended, so that no overflow is handed to a thread that is gone.
  // The events are closed last, as the thread uses both until it returns.
  if (overflowHandler != nullptr) RemoveVectoredExceptionHandler(overflowHandler);
  overflowHandler = nullptr;
  if (overflowThread != nullptr) {
    SetEvent(overflowStart);
    WaitForSingleObject(overflowThread, INFINITE);
    CloseHandle(overflowThread);
    overflowThread = nullptr;
  }
  for (HANDLE* event : {&overflowStart, &overflowDone}) {
    if (*event != nullptr) CloseHandle(*event);
    *event = nullptr;
  }
}

#else

// Entry i holds the earlier handling of kHandled[i], so Install and Uninstall must go through the
// table by the same index.
struct sigaction previousActions[kHandledCount];
stack_t previousStack;
char* alternateStack = nullptr;
constexpr std::size_t kAlternateStackSize = 256 * 1024;

void OnSignal(int signal, siginfo_t*, void*) {
  CallBack(SignalName(signal));
  // SA_RESETHAND gave the signal its default handling back. Raised again, it waits while the
  // handler blocks it and ends the process when the handler returns; a fault caught here comes
  // again from the same instruction.
  std::signal(signal, SIG_DFL);
  raise(signal);
}

void EndQuietlyOnCrash() {
  for (const Handled& handled : kHandled) std::signal(handled.signal, SIG_DFL);
}

void Install() {
  // After a stack overflow the normal stack has no room for a handler. SA_ONSTACK below makes
  // OnSignal run in this block, which must therefore live as long as the handlers are installed.
  alternateStack = new char[kAlternateStackSize];
  stack_t stack{};
  stack.ss_sp = alternateStack;
  stack.ss_size = kAlternateStackSize;
  sigaltstack(&stack, &previousStack);
  struct sigaction action {};
  action.sa_sigaction = &OnSignal;
  action.sa_flags = static_cast<int>(SA_SIGINFO | SA_ONSTACK | SA_RESETHAND);
  sigemptyset(&action.sa_mask);
  // While the handler runs, the other signals of the table are blocked as well, so one sent
  // meanwhile waits and does not interrupt the callback.
  for (const Handled& handled : kHandled) sigaddset(&action.sa_mask, handled.signal);
  for (std::size_t i = 0; i < kHandledCount; ++i) {
    sigaction(kHandled[i].signal, &action, &previousActions[i]);
  }
}

void Uninstall() {
  // The old handling comes back first, so that no signal can start OnSignal on the stack that is
  // freed below.
  for (std::size_t i = 0; i < kHandledCount; ++i) {
    sigaction(kHandled[i].signal, &previousActions[i], nullptr);
  }
  stack_t current{};
  // sigaltstack concerns the calling thread, and the stack may have been replaced since Install.
  // The previous one is put back only where the current one is still the block made here.
  if (sigaltstack(nullptr, &current) == 0 && current.ss_sp == alternateStack) {
    sigaltstack(&previousStack, nullptr);
  }
  delete[] alternateStack;
  alternateStack = nullptr;
}

#endif

}  // namespace

CrashGuard::CrashGuard(CrashCallback callback, void* data) {
  // In a sanitizer build, or while another guard is active, this guard does nothing: owner_ is not
  // set, so its destructor leaves the active guard alone. The sanitizer test comes first and keeps
  // installed false, so Active tells the truth.
  if (kSanitizerHandlesCrashes || installed.exchange(true)) return;
  owner_ = true;
  crashCallback = callback;
  crashData = data;
  entered = false;
  Install();
}

CrashGuard::~CrashGuard() {
  if (!owner_) return;
  Uninstall();
  crashCallback = nullptr;
  crashData = nullptr;
  // Given up last, so that a new guard cannot install its handlers before the old ones are undone.
  installed = false;
}

bool CrashGuard::Active() { return installed; }

void LetCrashesEndQuietly() { EndQuietlyOnCrash(); }

bool WriteAllAfterCrash(int fd, const CrashPiece* pieces, std::size_t count) noexcept {
  // A failed piece does not stop the loop: the later ones are still tried, and the result tells
  // whether all arrived.
  bool written = true;
  for (std::size_t i = 0; i < count; ++i) {
    if (pieces[i].size != 0 && !WriteAll(fd, pieces[i].data, pieces[i].size)) written = false;
  }
  return written;
}

#if defined(_WIN32)

struct CrashFile::State {
  std::wstring path;
  std::wstring temporary;
  HANDLE file = INVALID_HANDLE_VALUE;
  bool failed = false;
  unsigned long error = 0;
  std::string name;

  void Fail() noexcept {
    // Keeps the first error, the cause, when a later step such as closing the file fails too.
    if (error == 0) error = GetLastError();
    failed = true;
  }
};

CrashFile::CrashFile(const std::string& path) : state_(new State) {
  state_->name = path;
  UTF16String units;
  if (tessil::utility::UTF8ToUTF16(path, units)) {
    state_->path.assign(units.begin(), units.end());
    // Both names are made here because Begin, Add and End may run in a crash, where allocating
    // could fail. Process 4120 writes report.json first as report.json.tmp4120, in the same
    // folder, so that the final move is a rename.
    state_->temporary = state_->path + L".tmp" + std::to_wstring(GetCurrentProcessId());
  }
}

bool CrashFile::Begin() noexcept {
  state_->failed = false;
  state_->error = 0;
  // The path is empty when the constructor could not convert it. No system call has failed then,
  // so the error is chosen by hand.
  if (state_->path.empty()) {
    state_->failed = true;
    state_->error = ERROR_INVALID_NAME;
    return false;
  }
  state_->file = CreateFileW(state_->temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  if (state_->file == INVALID_HANDLE_VALUE) state_->Fail();
  return !state_->failed;
}

void CrashFile::Add(const char* data, std::size_t size) noexcept {
  while (size > 0 && !state_->failed) {
    // WriteFile takes a 32-bit count, so large data goes in pieces of at most 1 GiB: 2.5 GiB needs
    // at least three writes. A failed write sets failed, which ends the loop.
    const DWORD chunk = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
    DWORD done = 0;
    if (WriteFile(state_->file, data, chunk, &done, nullptr) == 0) state_->Fail();
    data += done;
    size -= done;
  }
}

bool CrashFile::End() noexcept {
  // No file is open when Begin failed or End was already called, so there is nothing to move or
  // delete.
  if (state_->file == INVALID_HANDLE_VALUE) return false;
  bool written = !state_->failed;
  if (!CloseHandle(state_->file)) {
    state_->Fail();
    written = false;
  }
  state_->file = INVALID_HANDLE_VALUE;
  // Comes after the close, because the file was opened without sharing. The target is replaced
  // only by a report written in full; after a failure its old content stays and the temporary file
  // is deleted.
  if (written &&
      !MoveFileExW(state_->temporary.c_str(), state_->path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    state_->Fail();
    written = false;
  }
  if (!written) DeleteFileW(state_->temporary.c_str());
  return written;
}

#else

struct CrashFile::State {
  std::string path;
  std::string temporary;
  int fd = -1;
  bool failed = false;
  unsigned long error = 0;

  void Fail() noexcept {
    if (error == 0) error = static_cast<unsigned long>(errno);
    failed = true;
  }
};

CrashFile::CrashFile(const std::string& path) : state_(new State) {
  state_->path = path;
  // Made before a crash, as Begin, Add and End do not allocate. The process number keeps two
  // running processes with the same report path from writing into one temporary file.
  state_->temporary = path + ".tmp" + std::to_string(getpid());
}

bool CrashFile::Begin() noexcept {
  state_->failed = false;
  state_->error = 0;
  state_->fd = open(state_->temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (state_->fd < 0) state_->Fail();
  return !state_->failed;
}

void CrashFile::Add(const char* data, std::size_t size) noexcept {
  while (size > 0 && !state_->failed) {
    const ssize_t done = write(state_->fd, data, size);
    if (done < 0) {
      // An interrupted write has written nothing and is made again; another error sets failed, and
      // the loop condition then ends the loop.
      if (errno != EINTR) state_->Fail();
      continue;
    }
    data += done;
    size -= static_cast<std::size_t>(done);
  }
}

bool CrashFile::End() noexcept {
  if (state_->fd < 0) return false;
  bool written = !state_->failed;
  // Some file systems report a failed write only when the file is closed, so an error here also
  // keeps the old report in place.
  if (close(state_->fd) != 0) {
    state_->Fail();
    written = false;
  }
  state_->fd = -1;
  // rename swaps the file in one step: a reader finds the old report or the whole new one, not a
  // part.
  if (written && rename(state_->temporary.c_str(), state_->path.c_str()) != 0) {
    state_->Fail();
    written = false;
  }
  if (!written) unlink(state_->temporary.c_str());
  return written;
}

#endif

std::string CrashFile::ErrorText() const {
#if defined(_WIN32)
  const std::string& name = state_->name;
#else
  const std::string& name = state_->path;
#endif
  // Builds strings and so may allocate, unlike Begin, Add and End. The result is empty until one
  // of them has failed, and Begin clears an earlier failure.
  return state_->failed ? name + ": " + SystemErrorText(state_->error) : std::string();
}

CrashFile::~CrashFile() { delete state_; }

}  // namespace platform
}  // namespace vorn_console
