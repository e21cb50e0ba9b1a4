// What a console session tells its report besides the run events.
#pragma once

#include <vector>

#include <Vorn/TestListener.h>
#include <tessil/UTF16String.h>

#include "CaseAttempt.h"

namespace vorn_console {

// The session's report: a listener of every run that also hears of the ends of console lines and
// of the further executions of failed cases. The JUnit report itself, or the channel that carries
// these events to a supervisor that writes it.
class SessionReport : public Vorn::TestListener {
 public:
  // Ends a console line: a run that did not end keeps the cases it ran.
  virtual void LineEnded() = 0;

  // Adds to the last line's case qualifiedName, which failed by a check, the further executions
  // that failed; passed tells whether it then passed.
  virtual void Retried(const UTF16String& qualifiedName, const std::vector<CaseAttempt>& attempts,
                       bool passed) = 0;
};

}  // namespace vorn_console
