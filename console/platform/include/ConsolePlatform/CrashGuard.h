// Last words of a crashing process: a callback run when the process crashes, and files and
// streams it can still write.
#pragma once

#include <cstddef>
#include <string>

namespace vorn_console {
namespace platform {

// Told how the process crashed, such as "SIGSEGV (segmentation fault)". It runs in a signal
// handler (on Windows an unhandled-exception filter, a signal handler, or after a stack overflow a
// thread of the guard's own while the crashed thread waits), on a stack of its own,
// while the crashed code is stopped wherever it was: it may only do async-signal-safe work, such
// as writing bytes prepared in advance. It must not throw.
using CrashCallback = void (*)(const char* how, void* data) noexcept;

// One stretch of bytes to write.
struct CrashPiece {
  const char* data;
  std::size_t size;
};

// While an object lives, a crash of the process (SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT; on
// Windows an access violation, a stack overflow or another fatal structured exception, and
// SIGABRT) first calls the callback once, then ends the process as the crash would have:
// with the same signal, whose default handling is restored and the signal raised again, or on
// Windows with the exception code as the exit status. A stack overflow is caught too, on an
// alternate signal stack (on Windows, on the guard's own thread). The previous
// handling comes back when the object is destroyed. At most one lives at a time. In builds with
// AddressSanitizer or ThreadSanitizer the sanitizer keeps its own handlers and the guard installs
// nothing.
class CrashGuard {
 public:
  CrashGuard(CrashCallback callback, void* data);
  CrashGuard(const CrashGuard&) = delete;
  CrashGuard& operator=(const CrashGuard&) = delete;
  ~CrashGuard();

  // Tells whether the handlers are installed.
  static bool Active();

 private:
  // Whether this object installed the handlers; a second one while the first lives does nothing.
  bool owner_ = false;
};

// Lets a crash from now on end this process as the system ends it, without a crash handler and,
// on Windows, without the system's crash dialog: with the signal's default action, or with the
// exception code as the exit status. For a process that exists to crash, such as a death check's
// child; a CrashGuard made later takes the crashes again.
void LetCrashesEndQuietly();

// Writes the pieces, one after the other, to the file descriptor, as WriteAll does; safe in a
// crash callback. Returns false when a write fails.
bool WriteAllAfterCrash(int fd, const CrashPiece* pieces, std::size_t count) noexcept;

// A file that a crash callback can still write whole: its name, and the name of the temporary
// beside it, are prepared when the object is made. Begin, Add and End are safe in a crash
// callback.
class CrashFile {
 public:
  // Prepares writing the file at the UTF-8 path.
  explicit CrashFile(const std::string& path);
  CrashFile(const CrashFile&) = delete;
  CrashFile& operator=(const CrashFile&) = delete;
  ~CrashFile();

  // Starts the file's new content, in the temporary; returns false when it cannot be made.
  bool Begin() noexcept;
  // Adds bytes to the content; after a failed write, does nothing.
  void Add(const char* data, std::size_t size) noexcept;
  // Ends the content and renames the temporary over the file, so that a reader sees the old file
  // or the new one. Returns false, removing the temporary, when a write or the rename failed.
  bool End() noexcept;

  // Returns the path and the system's message for the first failure of Begin, Add or End, for a
  // caller outside a crash; empty when none failed.
  std::string ErrorText() const;

 private:
  struct State;
  State* state_;
};

}  // namespace platform
}  // namespace vorn_console
