// What a console host needs of the operating system: loadable modules, terminal detection, Ctrl-C,
// file change watching, child processes and the standard streams.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tessil/Export.h"

namespace tessil {
namespace system {

// A loaded module (shared object or DLL); unloads it when destroyed unless released.
class TESSIL_API DynamicLibrary {
 public:
  DynamicLibrary() = default;
  DynamicLibrary(const DynamicLibrary&) = delete;
  DynamicLibrary& operator=(const DynamicLibrary&) = delete;
  DynamicLibrary(DynamicLibrary&& other) noexcept;
  DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;
  ~DynamicLibrary();

  // Loads the module at the UTF-8 path; on failure returns false and sets error to the loader's
  // own message.
  bool Load(const std::string& path, std::string& error);

  // Unloads the module if one is loaded.
  void Unload();

  // Tells whether a module is loaded.
  bool IsLoaded() const { return handle_ != nullptr; }

 private:
  void* handle_ = nullptr;
};

// Returns the program's command-line arguments as UTF-8, the program name first. On Windows they
// are read in UTF-16 from the system, since argv holds them in the ANSI code page.
TESSIL_API std::vector<std::string> CommandLineArguments(int argc, char** argv);

// Tells whether the file descriptor is an interactive terminal.
TESSIL_API bool IsTerminal(int fd);

// Switches the file descriptor to binary mode where the platform translates line ends, so that
// the bytes written are the bytes that arrive.
TESSIL_API void SetBinaryMode(int fd);

// Writes all of the bytes to the file descriptor; returns false when the write fails. A write
// that is interrupted is made again, and one that would block (a non-blocking descriptor that is
// full) waits until the descriptor takes more.
TESSIL_API bool WriteAll(int fd, const char* data, std::size_t size);

// While an object lives, Ctrl-C (SIGINT; the console's Ctrl-C and Ctrl-Break events on Windows)
// no longer ends the program: it is noted, makes a blocking read of the terminal return early, and
// wakes the waits of FileWatcher and ChildProcess. The previous handling comes back when the object
// is destroyed. At most one lives at a time.
class TESSIL_API InterruptCatcher {
 public:
  InterruptCatcher();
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
TESSIL_API long ReadInterruptibly(int fd, char* data, std::size_t size);

// What tells one version of a file from the next: whether it exists, its size and its time of
// last modification.
struct FileStamp {
  bool exists = false;
  std::uint64_t size = 0;
  std::int64_t modified = 0;  // in the file system clock's own units

  bool operator==(const FileStamp& other) const {
    return exists == other.exists && size == other.size && modified == other.modified;
  }
  bool operator!=(const FileStamp& other) const { return !(*this == other); }
};

// Returns the stamp of the file at the UTF-8 path; a file that cannot be examined does not exist.
TESSIL_API FileStamp StampOf(const std::string& path);

// Watches files for being written, replaced, created or removed: through inotify on the folders
// that hold them on Linux, by comparing their stamps every 100 ms elsewhere.
class TESSIL_API FileWatcher {
 public:
  // Starts watching the files at the UTF-8 paths.
  explicit FileWatcher(const std::vector<std::string>& paths);
  FileWatcher(const FileWatcher&) = delete;
  FileWatcher& operator=(const FileWatcher&) = delete;
  ~FileWatcher();

  // Waits until one of the files may have changed since the last call (or since the watcher was
  // made), timeoutMs milliseconds pass (a negative value waits without limit), or a living
  // InterruptCatcher catches Ctrl-C; returns true when a change was seen.
  bool Wait(int timeoutMs);

 private:
  struct State;
  State* state_;
};

// A program started as a child process that shares the standard streams of this one, with a pipe
// on which the child can report back (see OpenReportChannel). Destroying a child that still runs
// waits for it.
class TESSIL_API ChildProcess {
 public:
  ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  // Starts the program at the UTF-8 path with arguments (the first is the name the program sees
  // as its own); the environment variable channelVariable tells the child its end of the report
  // channel. Returns false and sets error when the program cannot be started.
  bool Start(const std::string& path, const std::vector<std::string>& arguments,
             const std::string& channelVariable, std::string& error);

  // Waits for the child to end and sets status to its exit status (128 plus the signal's number
  // for a child that a signal ended). Returns false, leaving the child running, when a living
  // InterruptCatcher catches Ctrl-C first.
  bool Wait(int& status);

  // Waits up to timeoutMs milliseconds for the child to end; returns true, with status set as Wait
  // sets it, once it ended.
  bool WaitFor(int timeoutMs, int& status);

  // Asks the child to stop: SIGINT, or TerminateProcess on Windows.
  void Interrupt();

  // Returns what the child wrote to the report channel; call after Wait returned true.
  std::string Report();

 private:
  struct State;
  State* state_;
};

// The child's end of the report channel that a parent's ChildProcess opened; closed when
// destroyed.
class TESSIL_API ReportChannel {
 public:
  // Takes the channel named in the environment variable channelVariable, if there is one, and
  // removes the variable so that a process this one starts neither inherits it nor the channel.
  explicit ReportChannel(const std::string& channelVariable);
  ReportChannel(const ReportChannel&) = delete;
  ReportChannel& operator=(const ReportChannel&) = delete;
  ~ReportChannel();

  // Tells whether a parent handed over a channel.
  bool IsOpen() const { return fd_ >= 0; }

  // Writes text to the channel; returns false when there is none or the write fails.
  bool Write(const std::string& text);

 private:
  int fd_ = -1;
};

// Returns the UTF-8 path of the running program, or an empty text where the platform cannot tell.
TESSIL_API std::string ExecutablePath();

// Which of the three standard streams were found closed.
struct ClosedStreams {
  bool input = false;
  bool output = false;
  bool error = false;
};

// Gives each closed standard stream (descriptors 0, 1 and 2) the null device in its place, so that
// no file the program opens later takes its number and receives what was meant for the stream.
// Standard output gets it opened for reading only: writing there still fails, as it did on the
// closed descriptor. Returns which streams were closed; call it before anything opens a file.
TESSIL_API ClosedStreams ReserveStandardStreams();

}  // namespace system
}  // namespace tessil
