// What a supervising console needs of the operating system: memory shared with a worker process,
// the worker itself, the signals that stop a run, and report paths checked before a run.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vorn_console {
namespace platform {

// A block of memory shared with a worker process: made before the worker starts and kept by its
// maker, so that it stays readable after the worker ended however it ended. Unmapped when
// destroyed.
class SharedMemory {
 public:
  SharedMemory() = default;
  SharedMemory(const SharedMemory&) = delete;
  SharedMemory& operator=(const SharedMemory&) = delete;
  ~SharedMemory();

  // Makes a new block of size bytes, all zero, that a worker started afterwards shares. Returns
  // false and sets error to the system's message when it cannot be made.
  bool Create(std::size_t size, std::string& error);

  // Takes the block that the supervising process named in the environment variable, and removes
  // the variable; returns false when there is none. Only a worker started as a new program
  // (Windows) finds one: a forked worker already has the block.
  bool Adopt(const std::string& variable);

  void* Data() const { return data_; }
  std::size_t Size() const { return size_; }

 private:
  friend class WorkerProcess;
  void* data_ = nullptr;
  std::size_t size_ = 0;
  // The mapping's handle on Windows; unused elsewhere.
  [[maybe_unused]] void* handle_ = nullptr;
};

// How a process ended: with an exit status, or (POSIX) killed by a signal.
struct ProcessEnd {
  bool signalled = false;
  // The exit status (on Windows also the exception code of a crash), or the signal's number.
  int code = 0;
};

// The worker process that runs a session for its supervisor. On POSIX it is a fork of this
// process, started before any module is loaded; on Windows it is this program started again with
// the same arguments, the shared block named in an environment variable. While the object lives,
// SIGTERM, SIGINT and SIGHUP (Ctrl-C and Ctrl-Break on Windows) no longer end this process: Wait
// reports them. A worker still running when the object is destroyed is killed.
class WorkerProcess {
 public:
  enum class Role { kSupervisor, kWorker, kFailed };
  enum class Wake { kEnded, kTimeout, kStop };

  WorkerProcess();
  WorkerProcess(const WorkerProcess&) = delete;
  WorkerProcess& operator=(const WorkerProcess&) = delete;
  ~WorkerProcess();

  // Starts the worker sharing shared; program and arguments (the program's name first) are the
  // command line of a worker started as a new program, and variable the environment variable in
  // which it finds the block. Returns kWorker in a forked worker, kSupervisor in this process, and
  // kFailed with error set when no worker could be started.
  Role Start(const std::string& program, const std::vector<std::string>& arguments,
             const std::string& variable, const SharedMemory& shared, std::string& error);

  // Waits up to timeoutMs milliseconds (negative: no limit) for the worker to end. Returns kEnded
  // with end set once it ended, kStop with stopSignal set when a signal asked this process to
  // stop (SIGINT for Ctrl-C on Windows), kTimeout otherwise.
  Wake Wait(int timeoutMs, ProcessEnd& end, int& stopSignal);

  // Kills the worker at once, if it runs; Wait then reports its end.
  void Kill();

 private:
  struct State;
  State* state_;
};

// Ends this process the way end tells another one ended: by the same signal, its default
// handling restored, or with the same exit status.
[[noreturn]] void EndAs(const ProcessEnd& end);

// Tells whether this process was started as a worker, the block named in the variable (Windows);
// false on POSIX, where a worker is forked.
bool IsStartedWorker(const std::string& variable);

// Makes a write to a closed pipe fail with an error instead of ending the process (SIGPIPE
// ignored); nothing on Windows.
void IgnoreBrokenPipe();

// Has callback run in the child of every later fork of this process, before fork returns there;
// nothing on Windows.
void OnForkedChild(void (*callback)());

// Ends this process when the process that started it ends (Linux: the parent-death signal
// SIGKILL); nothing elsewhere.
void EndWithParent();

// Returns the name of the signal, such as "SIGTERM", or "signal N".
std::string SignalName(int signal);

// Returns the UTF-8 path made absolute against the current folder; the path itself when it cannot.
std::string AbsolutePath(const std::string& path);

// Checks a path that a report is to be written to, and sets resolved to the absolute path to
// write: the file itself, or the target a symbolic link leads to. Only a missing or a regular file
// may be replaced: a folder, a device, a FIFO or a socket is an error, with error set to the path
// and what it is.
bool ResolveReportPath(const std::string& path, std::string& resolved, std::string& error);

}  // namespace platform
}  // namespace vorn_console
