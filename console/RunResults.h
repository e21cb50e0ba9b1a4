// What the console makes of the run events: its exit status and its notes on standard error.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <vector>

#include <Vorn/TestListener.h>
#include <tessil/UTF16String.h>

#include "ExitStatus.h"
#include "Progress.h"
#include "SelectionFilter.h"

namespace vorn_console {

// What the session asks of the results.
struct ResultOptions {
  // A run line that selects no test is not an error.
  bool allowEmpty = false;
  // After each run line, this many of its slowest cases go to standard error; 0 for none.
  std::size_t slowest = 0;
  // Show the progress line on standard error.
  bool progress = false;
  // The run options' filter on the driver, if any: a run line whose cases all fell to other
  // shards is not empty.
  const SelectionFilter* filter = nullptr;
  // A case that fails by a check is run again: its failure counts once Settle says so.
  bool retry = false;
  // An error fails its case only, and the run goes on (--keep-going).
  bool keepGoing = false;
};

// Listens to every run of the session: raises the status for failed tests, for a run line that
// matched nothing (not a shard that got none of the line's cases) and for a listener that failed,
// and writes to the error stream one line for each case that ended with an error the framework
// does not know, "no test matches PATH", the slowest cases and the progress line. Writes nothing
// to the output. The error stream is not owned and outlives the results.
class RunResults : public Vorn::TestListener {
 public:
  RunResults(std::ostream& errors, const ResultOptions& options);
  ~RunResults() override;

  void OnRunStart(const Vorn::RunStart& start) override;
  void OnCaseStart(const Vorn::CaseName& name) override;
  void OnCaseEnd(const Vorn::CaseResult& result) override;
  void OnRunEnd(const Vorn::RunSummary& summary) override;
  void OnListenerError(const Vorn::ListenerError& error) override;

  // Ends a console line: removes the progress line, also after a run that did not end.
  void LineEnded();

  // Returns the status the runs so far call for.
  ExitStatus Status() const { return status_; }
  // Forgets the status the runs so far called for; the counts stay.
  void ResetStatus() { status_ = kExitOk; }

  // Returns, with retry, the cases of the last run that failed by a check, in the order they ran,
  // and forgets them: each is the session's to settle.
  std::vector<Vorn::CaseName> TakeRetries();
  // Settles a case that failed by a check: after failures failed executions it passed (it is
  // flaky, which standard error tells, and counts as passed) or not (it counts as failed).
  void Settle(const Vorn::CaseName& name, std::size_t failures, bool passed);

  // Counts the runs of an earlier worker of the session as this session's own.
  void AddTotals(std::uint64_t run, std::uint64_t failed) {
    runTotal_ += run;
    failedTotal_ += failed;
  }

  // Returns how many cases the runs so far ran, and how many of them failed.
  std::uint64_t RunTotal() const { return runTotal_; }
  std::uint64_t FailedTotal() const { return failedTotal_; }

  // Writes a line per failed check of the case in the compilers' form, "FILE:LINE: failure:
  // root.S.c: TEXT", as the end of every case that the results hear does.
  void WriteFailedChecks(const Vorn::CaseResult& result);

 private:
  struct Timing {
    std::chrono::nanoseconds duration;
    std::uint64_t order;
    UTF16String name;
  };

  void Raise(ExitStatus status) { status_ = WorseStatus(status_, status); }
  // What OnCaseEnd does for a case that has something to say or keep.
  void EndNotableCase(const Vorn::CaseResult& result);
  void Note(const Vorn::CaseResult& result);
  void WriteSlowest();

  std::ostream* errors_;
  ResultOptions options_;
  ExitStatus status_ = kExitOk;
  std::uint64_t runTotal_ = 0;
  std::uint64_t failedTotal_ = 0;
  UTF16String path_;
  std::unique_ptr<Progress> progress_;
  std::size_t selected_ = 0;
  std::size_t done_ = 0;
  // The slowest cases of the current run, a heap with the quickest of them on top.
  std::vector<Timing> slowest_;
  std::uint64_t order_ = 0;
  std::vector<Vorn::CaseName> retries_;
};

// Hears the cases of runs whose other events the results take no account of (the further
// executions of --retry) and writes their failed checks as the results do. The results are not
// owned and outlive it.
class FailedCheckLines : public Vorn::TestListener {
 public:
  explicit FailedCheckLines(RunResults& results) : results_(&results) {}

  void OnCaseEnd(const Vorn::CaseResult& result) override { results_->WriteFailedChecks(result); }

 private:
  RunResults* results_;
};

}  // namespace vorn_console
