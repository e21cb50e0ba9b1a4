// Starting a program as a child process, the channel on which it reports back, and the path of
// the running program.
#pragma once

#include <string>
#include <vector>

namespace vorn_console {
namespace platform {

// A program started as a child process that shares the standard streams of this one, with a pipe
// on which the child can report back (see ReportChannel), or whose standard error is that pipe.
// Destroying a child that still runs waits for it.
class ChildProcess {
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

  // Starts the program as Start does, but with its standard input and output on the null device
  // and its standard error as the report channel, so that Report returns what it wrote there; each
  // of variables ("NAME=VALUE") is set in its environment. On Windows such a child also ends
  // when this process ends.
  bool StartCapturingErrors(const std::string& path, const std::vector<std::string>& arguments,
                            const std::vector<std::string>& variables, std::string& error);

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
  bool Launch(const std::string& path, const std::vector<std::string>& arguments,
              const std::string& channelVariable, bool captureErrors,
              const std::vector<std::string>& variables, std::string& error);

  struct State;
  State* state_;
};

// The child's end of the report channel that a parent's ChildProcess opened; closed when
// destroyed.
class ReportChannel {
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
std::string ExecutablePath();

}  // namespace platform
}  // namespace vorn_console
