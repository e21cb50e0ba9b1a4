// The tree node of a macro-defined test case.
#include "MacroCase.h"

#include <ostream>

#include "CaseExecution.h"
#include "UTF8.h"
#include "Vorn/TestContext.h"
#include "Vorn/TestFailure.h"

namespace Vorn {
namespace detail {

MacroCase::MacroCase(const CaseEntry& entry)
    : TestCaseBase(UTF8ToUTF16Lenient(entry.name)), entry_(&entry) {}

void MacroCase::Execute(TestContext& context) {
  CaseExecution execution(*entry_);
  try {
    entry_->body(context, entry_->row);
  } catch (const TestFailure& failure) {
    if (execution.Recorded().empty()) throw;
    throw TestFailure(execution.RecordedThen(&failure.Message()));
  } catch (...) {
    // Only a TestFailure is a plain failure to the runner; anything else keeps its kind, and the
    // recorded messages go to the trace stream ahead of the log that reports it.
    for (const UTF16String& message : execution.Recorded()) {
      context.TraceOut() << message << std::endl;
    }
    throw;
  }
  if (!execution.Recorded().empty()) throw TestFailure(execution.RecordedThen(nullptr));
}

}  // namespace detail
}  // namespace Vorn
