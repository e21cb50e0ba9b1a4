// Helper processes that a worker makes to run part of its cases: the fork (POSIX) or the program
// started again (Windows), the two pipes to it, waiting on several of them, and how many
// processors the process may run on.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vorn_console {
namespace platform {

// Tells whether this system can fork helpers (POSIX); false on Windows, where a helper is the
// program started again (HelperProcess::Launch).
bool CanForkHelpers();

// Returns how many processors this process may run on: the processors of its affinity set, at
// least 1.
std::size_t AvailableProcessors();

// A helper: a fork of this process, or of another helper, that shares the state of the process
// it was forked from as it was at the fork, with a pipe to it and one from it. The pipes are made
// first (Open), so that a helper forked earlier can hold the ends of the helpers it forks later.
// In a helper, crashes end the process with the default handling (no last words), and the
// process ends when the process that forked it ends. Destroying the object in the process that
// forked the helper kills it and waits for its end.
//
// Where nothing can be forked (Windows) a helper is this program started again (Launch), which
// finds its ends of the pipes in an environment variable (Adopt); it ends when this process ends.
class HelperProcess {
 public:
  enum class Role { kParent, kHelper, kFailed };

  HelperProcess() = default;
  HelperProcess(const HelperProcess&) = delete;
  HelperProcess& operator=(const HelperProcess&) = delete;
  ~HelperProcess();

  // Makes the two pipes; returns false with error set when they cannot be made.
  bool Open(std::string& error);

  // Forks the helper of these pipes; returns kHelper in it, kParent here, and kFailed with error
  // set when it could not be made. In the helper the ends of every other helper of everyone are
  // closed, but with keepOthers their helper's ends, which the helper then forks them with. Here
  // the helper's ends are closed.
  Role Fork(const std::vector<HelperProcess*>& everyone, bool keepOthers, std::string& error);

  // Closes the helper's ends of the pipes here, where another helper keeps them.
  void CloseHelperEnds();

  // Starts the helper of these pipes as the program at the UTF-8 path with arguments (its name
  // first), with standard input on the null device and the environment variable naming its ends;
  // here the helper's ends are closed. Returns false with error set where it cannot be started
  // (and on POSIX, which forks helpers instead).
  bool Launch(const std::string& path, const std::vector<std::string>& arguments,
              const std::string& variable, std::string& error);

  // In a helper that Launch started: takes the ends named in the environment variable and removes
  // it, so that a process the helper starts is no helper. False when this process is none.
  bool Adopt(const std::string& variable);

  // Writes the message whole to the other side; false when it is gone.
  bool Send(const char* data, std::size_t size) const;

  // The descriptors to read from and write to the other side.
  int In() const { return in_; }
  int Out() const { return out_; }

  // Kills the helper, if this process forked it and it runs, without waiting for its end.
  void Kill();
  // Kills the helper, if this process forked it and it runs, and waits for its end; closes the
  // pipes.
  void Stop();

 private:
  int pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  int helperIn_ = -1;
  int helperOut_ = -1;
  // On Windows: the helper's process and the job that ends it with this process, and the event
  // that the helper sets after each piece it sends, which this process waits on; adopted in the
  // helper.
  [[maybe_unused]] void* process_ = nullptr;
  [[maybe_unused]] void* job_ = nullptr;
  [[maybe_unused]] void* sent_ = nullptr;
  [[maybe_unused]] bool adopted_ = false;

  friend bool WaitReadable(const std::vector<const HelperProcess*>& helpers, int timeoutMs,
                           std::vector<bool>& ready);
};

// Returns the number of this process.
long ProcessNumber();

// Reads up to size bytes from fd; returns how many, 0 at its end, -1 on an error.
long ReadSome(int fd, void* data, std::size_t size);

// Waits up to timeoutMs milliseconds (negative: no limit) until what one of helpers sent can be
// read or its pipe has ended; sets ready[i] for each such one and returns whether any is.
bool WaitReadable(const std::vector<const HelperProcess*>& helpers, int timeoutMs,
                  std::vector<bool>& ready);

}  // namespace platform
}  // namespace vorn_console
