// One console session: reads command lines and runs them against the registered commands.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>

#include <tessil/ConsoleOutputBuffer.h>
#include <tessil/UTF16Stream.h>

#include "JUnitReport.h"
#include "OutputTee.h"
#include "RunResults.h"

namespace vorn_console {

// What a session is asked to do besides running its lines.
struct SessionOptions {
  ResultOptions results;
  // Where the JUnit XML report goes at the end of the session; empty for none.
  std::string junitPath;
};

// Runs console lines: the command's output goes to the output descriptor as UTF-8, everything the
// console says itself to the error stream. Every line starts with the output stream as it was
// made. Takes its status from the run events of the driver, with which it registers its listeners
// for its lifetime, so the driver must not be terminated while the session lives. Remembers the
// worst status seen.
class ConsoleSession {
 public:
  ConsoleSession(int outputFd, std::ostream& errors, const SessionOptions& options = {});
  ConsoleSession(const ConsoleSession&) = delete;
  ConsoleSession& operator=(const ConsoleSession&) = delete;
  ~ConsoleSession();

  // Runs one UTF-8 console line; returns false when the line ends the session.
  bool RunLine(const std::string& line);

  // Reads lines from input to its end or to "exit"/"quit", with prompt before each line unless
  // the prompt is empty.
  void RunLines(std::istream& input, const std::string& prompt);

  // Ends the session: writes the JUnit report, if one was asked for.
  void Finish();

  // Raises the status to at least status.
  void Raise(ExitStatus status);

  // Returns the worst status seen so far.
  ExitStatus Status() const { return WorseStatus(status_, results_.Status()); }

 private:
  void Help();
  // Returns the output stream to the state it was made in, writing to the session's buffer.
  void ResetStream();

  SessionOptions options_;
  tessil::console::ConsoleOutputBuffer buffer_;
  // Only with a report: what the cases write is also kept for it.
  std::unique_ptr<OutputTee> tee_;
  std::basic_streambuf<char16_t>* target_;
  tessil::UTF16OutputStream out_;
  // A stream that is never written, kept as it was made, for out_ to copy its state from.
  tessil::UTF16OutputStream pristine_;
  std::ostream& errors_;
  ExitStatus status_ = kExitOk;
  RunResults results_;
  std::unique_ptr<JUnitReport> junit_;
};

}  // namespace vorn_console
