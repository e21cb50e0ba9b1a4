// Keeping the ends of a case's further executions.
#include "CaseAttempt.h"

namespace vorn_console {

void AttemptRecorder::OnCaseEnd(const Vorn::CaseResult& result) {
  attempts_.push_back(
      CaseAttempt{result.outcome, result.log, result.message, result.errorType, result.errorWhat});
}

}  // namespace vorn_console
