// One console session: reads command lines and runs them against the registered commands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>

#include <tessil/ConsoleOutputBuffer.h>
#include <tessil/UTF16Stream.h>
#include <tessil/UTF16String.h>

#include "ExitStatus.h"
#include "FailureWatcher.h"

namespace vorn_console {

// The counts of the run summaries a session's commands wrote.
struct RunCounts {
  std::uint64_t run = 0;
  std::uint64_t failed = 0;
};

// Runs console lines: the command's output goes to the output descriptor as UTF-8, everything the
// console says itself to the error stream. Remembers the worst status seen; a forgiving session
// (a person at a terminal) instead lets only the last command it carried out decide the status,
// and only reports lines it cannot run.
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

  // Returns the worst status seen so far (in a forgiving session: since the last command began).
  ExitStatus Status() const { return status_; }

  // Makes every later "test.run" line run times times, one after the other.
  void SetRepeat(std::size_t times) { repeat_ = times; }

  // Makes the session forgiving, or strict again.
  void SetForgiving(bool forgiving) { forgiving_ = forgiving; }

  // Returns the counts of every run summary written so far. They are read from the summary
  // lines the output carries, as the status is.
  RunCounts Counts() const { return {watcher_.RunTotal(), watcher_.FailedTotal()}; }

 private:
  void Help();
  // Invokes the command of a line once.
  void Invoke(const std::string& name, const UTF16String& wideName,
              const UTF16String& wideArguments);

  tessil::console::ConsoleOutputBuffer buffer_;
  FailureWatcher watcher_;
  tessil::UTF16OutputStream out_;
  std::ostream& errors_;
  ExitStatus status_ = kExitOk;
  bool forgiving_ = false;
  std::size_t repeat_ = 1;
};

}  // namespace vorn_console
