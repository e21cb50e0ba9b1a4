// One more execution of a case that failed: what it ended with, and the listener that notes it.
#pragma once

#include <string>
#include <vector>

#include <Vorn/TestListener.h>
#include <tessil/UTF16String.h>

namespace vorn_console {

// The end of one execution of a case, kept beyond the event that told it.
struct CaseAttempt {
  Vorn::CaseOutcome outcome = Vorn::CaseOutcome::kPassed;
  UTF16String log;
  UTF16String message;
  std::string errorType;
  std::string errorWhat;
};

// Keeps the end of every case of the runs it hears, in order.
class AttemptRecorder : public Vorn::TestListener {
 public:
  void OnCaseEnd(const Vorn::CaseResult& result) override;

  // Returns the ends kept so far.
  const std::vector<CaseAttempt>& Attempts() const { return attempts_; }

 private:
  std::vector<CaseAttempt> attempts_;
};

}  // namespace vorn_console
