// One console session: reads command lines and runs them against the registered commands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <ConsolePlatform/ConsoleOutputBuffer.h>
#include <tessil/UTF16Stream.h>

#include "CaseAttempt.h"
#include "ConsoleLine.h"
#include "CrashReport.h"
#include "ExitStatus.h"
#include "JUnitReport.h"
#include "OutputTee.h"
#include "RunResults.h"
#include "SessionReport.h"
#include "WorkerPool.h"

namespace vorn_console {

class RunChannelWriter;
struct ResumePoint;

// The counts of the runs a session's commands made.
struct RunCounts {
  std::uint64_t run = 0;
  std::uint64_t failed = 0;
};

// What a session is asked to do besides running its lines.
struct SessionOptions {
  ResultOptions results;
  // Where the JUnit XML report goes at the end of the session; empty for none.
  std::string junitPath;
  // How many times each "test.run" line runs, one run after the other.
  std::size_t repeat = 1;
  // How many more times a case that failed by a check runs alone, until it passes; each such run
  // writes its own block to the output. The results' retry must be set with it.
  std::size_t retry = 0;
  // In a worker: the channel to the supervisor, which then writes the report (not owned; it
  // outlives the session). Null in a session that is its own process.
  RunChannelWriter* channel = nullptr;
  // In a worker that takes up the session of one that ended during a case: where it takes it up
  // (not owned; it outlives the session). The lines before the point's are skipped, and its run
  // is finished rather than run afresh.
  const ResumePoint* resume = nullptr;
  // With a seed, the session's Kth run (counted from 0, repeats included) runs its cases in the
  // order drawn from the seed plus K.
  std::optional<std::uint64_t> shuffleSeed;
  // How many helper processes run the cases of each "test.run" line at once; 1 or less: none,
  // the line runs in this process.
  std::size_t jobs = 1;
  // The program's command line (UTF-8, its name first), with which helpers start where they
  // cannot be forked (Windows).
  std::vector<std::string> commandLine;
  // A crash is reported (see CrashReport); false in a process that exists to crash.
  bool guardCrashes = true;
};

// Gives closed standard streams a stand-in, so that no file opened later receives the console's
// output, and says on errors when standard output is closed: every line's output is then lost,
// and reported as a failed write. Call it first, before anything opens a file.
void ReserveStandardStreams(std::ostream& errors);

// Runs console lines: the command's output goes to the output descriptor as UTF-8, everything the
// console says itself to the error stream. Every line starts with the output stream as it was
// made. Takes its status from the run events of the driver, with which it registers its listeners
// for its lifetime, so the driver must not be terminated while the session lives. Remembers the
// worst status seen; a forgiving session (a person at a terminal) instead lets only the last
// command it carried out decide the status, and only reports lines it cannot run.
class ConsoleSession {
 public:
  ConsoleSession(int outputFd, std::ostream& errors, const SessionOptions& options = {});
  ConsoleSession(const ConsoleSession&) = delete;
  ConsoleSession& operator=(const ConsoleSession&) = delete;
  ~ConsoleSession();

  // Runs one UTF-8 console line; returns false when the line ends the session.
  bool RunLine(const std::string& line);

  // Runs the cases of these qualified names (UTF-8, as the options' parsing made sure) as one run
  // request, as a "test.run" line would: repeated, retried and reported alike.
  void RunCases(const std::vector<std::string>& qualifiedNames);

  // Writes the cases that the UTF-8 path selects as JSON (CaseListJson) to the output.
  void ListCases(const std::string& path);

  // Reads lines from input to its end or to "exit"/"quit", with prompt before each line unless
  // the prompt is empty.
  void RunLines(std::istream& input, const std::string& prompt);

  // Ends the session: writes the JUnit report, if one was asked for and no supervisor writes it.
  void Finish();

  // Ends the session where it stands, from another thread while a case hangs: writes out what the
  // output holds and, if a report was asked for, the report with the running case as an error of
  // type with message and the rest of the run skipped with skippedMessage. The process must end
  // right after.
  void Abandon(const std::string& message, const char* type, const char16_t* skippedMessage);

  // Raises the status to at least status.
  void Raise(ExitStatus status);

  // Returns the worst status seen so far (in a forgiving session: since the last command began).
  ExitStatus Status() const { return WorseStatus(status_, results_.Status()); }

  // Makes the session stop repeating and retrying a line's runs while stop answers true; an empty
  // function for none.
  void SetStop(std::function<bool()> stop) { stop_ = std::move(stop); }

  // Makes the session forgiving, or strict again.
  void SetForgiving(bool forgiving) { forgiving_ = forgiving; }

  // Returns the counts of every run so far, from the run events.
  RunCounts Counts() const { return {results_.RunTotal(), results_.FailedTotal()}; }

 private:
  void Help();
  // Carries out the command named name once and ends its output; with retry, then runs again
  // the cases that failed by a check.
  void Invoke(const std::string& name, const std::function<void()>& command);
  // Carries out the command named name, and reports what leaves it; returns false when something
  // did.
  bool Call(const std::string& name, const std::function<void()>& command);
  // Runs the failed cases of the last run again, each up to retry times, and settles them.
  void RetryFailures();
  // Runs the cases named qualifiedName alone, and returns how each ended; nothing when the run
  // could not be made.
  std::vector<CaseAttempt> RunAlone(const UTF16String& qualifiedName);
  // Flushes what the line wrote through a stream as good as new, and reports a failed write or a
  // stream the command left bad, once for the line.
  void EndOutput(const std::string& name, bool threw);
  // Returns the output stream to the state it was made in, writing to the session's buffer.
  void ResetStream();
  // Gives the driver the shuffle of the next run, if the session shuffles.
  void NextShuffle();
  // Says on errors each of names (qualifiedNames as given) that names no test.
  void CheckNames(const std::vector<std::string>& qualifiedNames,
                  const std::vector<UTF16String>& names);
  // Runs the runs of the line numbered line, which carries out command: the line's --repeat
  // runs, or those of them left after the run a resume point finishes.
  void RunTimes(std::uint64_t line, std::size_t times, const std::string& name,
                const std::function<void()>& command);

  SessionOptions options_;
  platform::ConsoleOutputBuffer buffer_;
  // Only with a report: what the cases write is also kept for it.
  std::unique_ptr<OutputTee> tee_;
  std::basic_streambuf<char16_t>* target_;
  tessil::UTF16OutputStream out_;
  // A stream that is never written, kept as it was made, for out_ to copy its state from.
  tessil::UTF16OutputStream pristine_;
  std::ostream& errors_;
  ExitStatus status_ = kExitOk;
  std::uint64_t shuffledRuns_ = 0;
  // How many lines the session read, run or skipped.
  std::uint64_t lines_ = 0;
  bool forgiving_ = false;
  std::function<bool()> stop_;
  RunResults results_;
  // The report's listener: the JUnit report itself (junit_), or the channel that carries its
  // events to the supervisor.
  std::unique_ptr<SessionReport> report_;
  JUnitReport* junit_ = nullptr;
  std::unique_ptr<CrashReport> crash_;
  // With jobs: the helpers of the run line in progress.
  std::unique_ptr<WorkerPool> pool_;
};

}  // namespace vorn_console
