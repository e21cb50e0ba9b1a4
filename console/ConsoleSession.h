// One console session: reads command lines and runs them against the registered commands.
#pragma once

#include <iosfwd>
#include <string>

#include <tessil/ConsoleOutputBuffer.h>
#include <tessil/UTF16Stream.h>

#include "FailureWatcher.h"

namespace vorn_console {

// The exit statuses of vorn-console.
enum ExitStatus : int {
  kExitOk = 0,
  kExitTestsFailed = 1,
  kExitError = 2,
};

// Gives closed standard streams a stand-in, so that no file opened later receives the console's
// output, and says on errors when standard output is closed: every line's output is then lost,
// and reported as a failed write. Call it first, before anything opens a file.
void ReserveStandardStreams(std::ostream& errors);

// Runs console lines: the command's output goes to the output descriptor as UTF-8, everything the
// console says itself to the error stream. Remembers the worst status seen.
class ConsoleSession {
 public:
  ConsoleSession(int outputFd, std::ostream& errors);
  ConsoleSession(const ConsoleSession&) = delete;
  ConsoleSession& operator=(const ConsoleSession&) = delete;
  ~ConsoleSession();

  // Runs one UTF-8 console line; returns false when the line ends the session.
  bool RunLine(const std::string& line);

  // Reads lines from input to its end or to "exit"/"quit", with prompt before each line unless
  // the prompt is empty.
  void RunLines(std::istream& input, const std::string& prompt);

  // Raises the status to at least status.
  void Raise(ExitStatus status);

  // Returns the worst status seen so far.
  ExitStatus Status() const { return status_; }

 private:
  void Help();
  // Flushes what the line wrote and reports a failed write or a failed stream, once for the line.
  void EndOutput(const std::string& name);

  tessil::console::ConsoleOutputBuffer buffer_;
  FailureWatcher watcher_;
  tessil::UTF16OutputStream out_;
  std::ostream& errors_;
  ExitStatus status_ = kExitOk;
};

}  // namespace vorn_console
