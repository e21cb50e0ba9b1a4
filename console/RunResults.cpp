// Turning run events into the console's status and its notes on standard error.
#include "RunResults.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

#include "EscapedText.h"

namespace vorn_console {
namespace {

// Turns the events of each run into an exit status and into notes on the error stream. The status
// rises only to a worse rank until ResetStatus clears it, while the run and failure totals add up
// over the runs. OnRunStart empties what belongs to one run, OnCaseEnd passes the cases worth a
// note on to EndNotableCase, and OnRunEnd adds the totals and writes the slowest cases. With
// retry, a failed check raises no status at first: the session takes the case with TakeRetries
// before the next run starts and reports the outcome through Settle. Notes written during a run
// erase the progress line first.
int Rank(ExitStatus status) {
  switch (status) {
    case kExitOk:
      return 0;
    case kExitNoTestMatched:
      return 1;
    case kExitTestsFailed:
      return 2;
    case kExitError:
      return 3;
    case kExitWorkerEnded:
      return 4;
    case kExitTimeout:
      return 5;
  }
  // A value outside the listed statuses ranks with the worst, so it is not lost to a milder one.
  return 5;
}

// Tells whether case a was quicker than case b; of two as quick, the later one counts as quicker,
// so that the earlier one is kept.
bool Quicker(const std::chrono::nanoseconds& a, std::uint64_t aOrder,
             const std::chrono::nanoseconds& b, std::uint64_t bOrder) {
  // The order breaks ties: of two 5 ms cases with orders 3 and 7, the one with order 7 counts as
  // quicker and is dropped first.
  return a != b ? a < b : aOrder > bOrder;
}

}  // namespace

ExitStatus WorseStatus(ExitStatus a, ExitStatus b) { return Rank(a) >= Rank(b) ? a : b; }

RunResults::RunResults(std::ostream& errors, const ResultOptions& options)
    : errors_(&errors), options_(options) {
  if (options_.progress) progress_.reset(new Progress(errors));
}

RunResults::~RunResults() = default;

void RunResults::OnRunStart(const Vorn::RunStart& start) {
  path_ = start.Path();
  // Retries that nobody took from the run before are dropped here.
  retries_.clear();
  slowest_.clear();
  order_ = 0;
  done_ = 0;
  selected_ = progress_ ? start.SelectedCount() : 0;
}

void RunResults::OnCaseStart(const Vorn::CaseName& name) {
  if (progress_) progress_->Update(done_, selected_, name.qualifiedName);
}

void RunResults::OnCaseEnd(const Vorn::CaseResult& result) {
  // Counted at the end of a case, so the progress line drawn at the next start shows the finished
  // cases.
  ++done_;
  // A case that passed quietly, the usual one, leaves nothing to say or keep.
  if (result.outcome != Vorn::CaseOutcome::kPassed || result.streamRedirected ||
      !result.checks.empty() || options_.slowest != 0) {
    EndNotableCase(result);
  }
}

// Kept out of OnCaseEnd, whose usual path then needs no more than a few registers.
[[gnu::noinline]] void RunResults::EndNotableCase(const Vorn::CaseResult& result) {
  if (result.streamRedirected) {
    if (progress_) progress_->Erase();
    *errors_ << "vorn-console: " << EscapedText(result.name.qualifiedName)
             << " redirected the output stream; it was put back after the case" << std::endl;
  }
  // Written before the retry decision, so the checks of a failure show even when the case later
  // passes.
  WriteFailedChecks(result);
  if (result.outcome == Vorn::CaseOutcome::kSkipped) {
    if (progress_) progress_->Erase();
    *errors_ << "vorn-console: skipped: " << EscapedText(result.name.qualifiedName) << ": "
             << EscapedText(result.message) << std::endl;
  } else if (result.outcome == Vorn::CaseOutcome::kFailed && options_.retry) {
    // Only a failed outcome is retried; other outcomes that are neither passed nor skipped go on
    // to raise the status at once.
    retries_.push_back(result.name);
  } else if (result.outcome != Vorn::CaseOutcome::kPassed) {
    Raise(kExitTestsFailed);
    Note(result);
  }
  if (options_.slowest == 0) return;
  // A heap ordered so that its top is the quickest case kept.
  const auto slower = [](const Timing& a, const Timing& b) {
    // The arguments are swapped because the standard heap keeps its greatest element on top, and
    // here the quickest case must count as the greatest.
    return Quicker(b.duration, b.order, a.duration, a.order);
  };
  // Each case that gets here draws a number, kept or not, so that ties follow the order of the
  // run.
  const std::uint64_t order = order_++;
  if (slowest_.size() == options_.slowest) {
    // Only a case slower than the quickest one kept takes its place.
    const Timing& top = slowest_.front();
    // With two kept cases of 9 ms and 5 ms, a later one of 5 ms returns here, while one of 7 ms
    // replaces the 5 ms case.
    if (Quicker(result.duration, order, top.duration, top.order)) return;
    // Moves the top to the back, where pop_back removes it; the reference top must not be used
    // from here on.
    std::pop_heap(slowest_.begin(), slowest_.end(), slower);
    slowest_.pop_back();
  }
  slowest_.push_back(Timing{result.duration, order, result.name.qualifiedName});
  std::push_heap(slowest_.begin(), slowest_.end(), slower);
}

void RunResults::WriteFailedChecks(const Vorn::CaseResult& result) {
  if (result.checks.empty()) return;
  // In the compilers' form, which editors and CI annotators follow to the check.
  if (progress_) progress_->Erase();
  for (const Vorn::FailedCheck& check : result.checks) {
    *errors_ << check.file << ':' << check.line
             << ": failure: " << EscapedText(result.name.qualifiedName) << ": "
             << EscapedText(check.text) << '\n';
  }
  // The lines above end in a plain newline, so one flush serves all checks of the case.
  errors_->flush();
}

void RunResults::Note(const Vorn::CaseResult& result) {
  // The framework's own errors speak for themselves in the log.
  if (result.errorKind != Vorn::ErrorKind::kStandardException &&
      result.errorKind != Vorn::ErrorKind::kOther) {
    return;
  }
  if (progress_) progress_->Erase();
  std::ostream& out = *errors_;
  out << "vorn-console: " << EscapedText(result.name.qualifiedName)
      << (options_.keepGoing ? " failed with " : " ended the run with ");
  if (result.errorKind == Vorn::ErrorKind::kStandardException) {
    out << EscapedText(result.errorType) << ": " << EscapedText(result.errorWhat);
  } else if (!result.errorType.empty()) {
    out << "an exception of type " << EscapedText(result.errorType);
  } else {
    out << "an exception of unknown type";
  }
  out << std::endl;
}

void RunResults::OnRunEnd(const Vorn::RunSummary& summary) {
  if (progress_) progress_->Erase();
  // The failures added here include cases awaiting a retry; Settle takes one off for each that
  // passes later.
  runTotal_ += static_cast<std::uint64_t>(summary.run);
  failedTotal_ += static_cast<std::uint64_t>(summary.failed);
  const bool otherShards = options_.filter != nullptr && options_.filter->Dealt();
  if (summary.run == 0 && summary.skipped == 0 && !options_.allowEmpty && !otherShards) {
    *errors_ << "vorn-console: no test matches " << EscapedText(summary.path) << std::endl;
    Raise(kExitNoTestMatched);
  }
  if (options_.slowest != 0 && summary.run != 0) WriteSlowest();
}

void RunResults::WriteSlowest() {
  // The same comparison as the heap's puts the slowest case first and, of equals, the earlier one.
  // Sorting gives up the heap order, which does no harm as the list is emptied below.
  std::sort(slowest_.begin(), slowest_.end(), [](const Timing& a, const Timing& b) {
    return Quicker(b.duration, b.order, a.duration, a.order);
  });
  std::ostream& out = *errors_;
  out << "vorn-console: the slowest " << slowest_.size() << " of the tests run for '"
      << EscapedText(path_) << "':" << std::endl;
  for (const Timing& timing : slowest_) {
    char milliseconds[32];
    // Nanoseconds divided by 1e6 give milliseconds: 1234567 ns prints as 1.235 ms, padded to ten
    // characters so that the names line up.
    std::snprintf(milliseconds, sizeof milliseconds, "%10.3f ms",
                  static_cast<double>(timing.duration.count()) / 1e6);
    out << milliseconds << "  " << EscapedText(timing.name) << std::endl;
  }
  slowest_.clear();
}

void RunResults::OnListenerError(const Vorn::ListenerError& error) {
  if (progress_) progress_->Erase();
  *errors_ << "vorn-console: a run listener failed in " << error.event << " ("
           << (error.errorType.empty() ? std::string("unknown error")
                                       : EscapedText(error.errorType))
           << (error.errorWhat.empty() ? "" : ": ") << EscapedText(error.errorWhat)
           << "); the results of this run are incomplete" << std::endl;
  // Ranks above failed tests, so failures found in the same session do not hide it.
  Raise(kExitError);
}

std::vector<Vorn::CaseName> RunResults::TakeRetries() {
  std::vector<Vorn::CaseName> taken;
  taken.swap(retries_);
  return taken;
}

void RunResults::Settle(const Vorn::CaseName& name, std::size_t failures, bool passed) {
  if (!passed) {
    // The failed total stays as it is, since OnRunEnd has already counted this failure; only the
    // status was held back.
    Raise(kExitTestsFailed);
    return;
  }
  // The check keeps the unsigned total from wrapping below zero.
  if (failedTotal_ != 0) --failedTotal_;
  *errors_ << "vorn-console: flaky: " << EscapedText(name.qualifiedName) << " failed " << failures
           << " time(s), then passed" << std::endl;
}

void RunResults::LineEnded() {
  if (progress_) progress_->Erase();
}

}  // namespace vorn_console
