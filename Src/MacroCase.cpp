// The tree node of a macro-defined test case.
#include "MacroCase.h"

#include <ostream>

#include "CaseExecution.h"
#include "Vorn/TestContext.h"
#include "Vorn/TestFailure.h"

namespace Vorn {
namespace detail {

std::unique_ptr<MacroCase> MacroCase::Make(const CaseEntry& entry, const void* row) {
  bool ascii = true;
  for (const char* c = entry.name; *c != '\0' && ascii; ++c)
    ascii = static_cast<unsigned char>(*c) < 0x80;
  // An ASCII name is converted as a narrow test name always is, without a copy of the text.
  if (ascii) {
    return std::unique_ptr<MacroCase>(
        new MacroCase(entry, row, StdConstString::Adoptor::Adopt(entry.name)));
  }
  return std::unique_ptr<MacroCase>(
      new MacroCase(entry, row, tessil::utility::UTF8ToUTF16Lenient(entry.name)));
}

MacroCase::MacroCase(const CaseEntry& entry, const void* row, const StdConstString& asciiName)
    : TestCaseBase(asciiName), entry_(&entry), row_(row) {}

MacroCase::MacroCase(const CaseEntry& entry, const void* row, const UTF16String& name)
    : TestCaseBase(name), entry_(&entry), row_(row) {}

void MacroCase::Execute(TestContext& context) {
  CaseExecution execution(*entry_);
  try {
    entry_->body(context, row_);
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
