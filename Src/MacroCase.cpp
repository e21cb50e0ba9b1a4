// The tree node of a macro-defined test case.
#include "MacroCase.h"

#include <cstddef>
#include <exception>
#include <ostream>
#include <string>
#include <unordered_set>

#include <tessil/TickCounter.h>

#include "CaseExecution.h"
#include "Subcases.h"
#include "Vorn/ExceptionDescription.h"
#include "Vorn/TestContext.h"
#include "Vorn/TestFailure.h"

namespace Vorn {
namespace detail {
namespace {

// The failure of a case whose body let a standard exception out: its type and its text, at the
// case's definition.
UTF16String UnexpectedException(const CaseEntry& entry, const std::string& function,
                                const ExceptionDescription& thrown) {
  std::string text = "unexpected exception ";
  text += thrown.type;
  text += ": ";
  text += ValueText(std::string_view(thrown.what));
  return FailureMessage(text, entry.file, entry.line, function);
}

// The disabled cases that exist: a set of their own, so that a tree without any asks nothing of
// its cases.
std::unordered_set<const TestCaseBase*>& DisabledCases() {
  // Never destroyed: the tree may outlive the library's statics.
  static auto* disabled = new std::unordered_set<const TestCaseBase*>;
  return *disabled;
}

// How many cases the set holds, kept beside it: constant-initialised, so that the question a run
// asks of every case, with no disabled case in the tree, costs no guard of the set's creation.
std::size_t disabledCount = 0;

void AddDisabled(const TestCaseBase* testCase) {
  DisabledCases().insert(testCase);
  disabledCount = DisabledCases().size();
}

}  // namespace

void SkipCase(const char* reason) { throw CaseSkipped(reason); }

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
    : TestCaseBase(asciiName), entry_(&entry), row_(row) {
  if ((entry.marks & kCaseDisabled) != 0) AddDisabled(this);
}

MacroCase::MacroCase(const CaseEntry& entry, const void* row, const UTF16String& name)
    : TestCaseBase(name), entry_(&entry), row_(row) {
  if ((entry.marks & kCaseDisabled) != 0) AddDisabled(this);
}

MacroCase::~MacroCase() {
  if ((entry_->marks & kCaseDisabled) != 0) {
    DisabledCases().erase(this);
    disabledCount = DisabledCases().size();
  }
}

bool MacroCase::IsDisabled(const TestCaseBase& testCase) {
  return disabledCount != 0 && DisabledCases().count(&testCase) != 0;
}

void MacroCase::Execute(TestContext& context) {
  SubcaseRuns subcases;
  LeafEvents* events = LeafEvents::Current();
  // The failure messages of the leaves, one per line, and whether every leaf skipped.
  UTF16String failures;
  std::exception_ptr skip;
  bool allSkipped = true;
  for (;;) {
    subcases.BeginRun();
    std::exception_ptr caught;
    const std::uint64_t start = tessil::system::ReadTickCounter();
    try {
      RunBody(context, subcases);
    } catch (const TestFailure&) {
      caught = std::current_exception();
    } catch (const CaseSkipped&) {
      caught = std::current_exception();
    } catch (...) {
      // This stops the run; the leaf it ended is the case's last.
      if (subcases.Seen() && events != nullptr) {
        events->LastLeaf(subcases.LeafPath(), tessil::system::ReadTickCounter() - start,
                         std::current_exception());
      }
      throw;
    }
    const std::uint64_t ticks = tessil::system::ReadTickCounter() - start;
    const bool again = subcases.EndRun();
    // A body without subcases ends as its one run did.
    if (!subcases.Seen()) {
      if (caught) std::rethrow_exception(caught);
      return;
    }
    try {
      if (caught) std::rethrow_exception(caught);
      allSkipped = false;
    } catch (const TestFailure& failure) {
      if (!failures.empty()) failures.push_back(u'\n');
      failures.append(failure.Message());
      allSkipped = false;
    } catch (const CaseSkipped&) {
      skip = caught;
    }
    if (events != nullptr) {
      if (again) {
        events->LeafEnds(subcases.LeafPath(), ticks, caught);
      } else {
        events->LastLeaf(subcases.LeafPath(), ticks, caught);
      }
    }
    if (!again) break;
  }
  if (!failures.empty()) throw TestFailure(failures);
  if (allSkipped && skip) std::rethrow_exception(skip);
}

void MacroCase::RunBody(TestContext& context, SubcaseRuns& subcases) {
  CaseExecution execution(*entry_, &subcases);
  try {
    try {
      entry_->body(context, row_);
    } catch (...) {
      subcases.EndBody(false);
      throw;
    }
    subcases.EndBody(true);
  } catch (const TestFailure& failure) {
    if (execution.Recorded().empty()) throw;
    throw TestFailure(execution.RecordedThen(&failure.Message()));
  } catch (const CaseSkipped&) {
    // What failed before the skip still fails the case.
    if (execution.Recorded().empty()) throw;
    throw TestFailure(execution.RecordedThen(nullptr));
  } catch (const std::exception&) {
    // A standard exception fails the case like a check, and the run goes on.
    const UTF16String message =
        UnexpectedException(*entry_, execution.LeafName(), DescribeCurrentException());
    throw TestFailure(execution.RecordedThen(&message));
  } catch (...) {
    // Anything else keeps its kind, and the recorded messages go to the trace stream ahead of the
    // log that reports it.
    for (const UTF16String& message : execution.Recorded()) {
      context.TraceOut() << message << std::endl;
    }
    throw;
  }
  if (!execution.Recorded().empty()) throw TestFailure(execution.RecordedThen(nullptr));
}

namespace {
LeafEvents* currentLeafEvents = nullptr;
}  // namespace

LeafEvents* LeafEvents::Current() { return currentLeafEvents; }

void LeafEvents::SetCurrent(LeafEvents* events) { currentLeafEvents = events; }

std::string_view MacroCase::Tags() const {
  return entry_->tags != nullptr ? std::string_view(entry_->tags) : std::string_view();
}

}  // namespace detail
}  // namespace Vorn
