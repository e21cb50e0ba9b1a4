// Run events: what a host learns of a run as it happens, besides the text the run writes.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <tessil/UTF16String.h>

#include "Vorn/ExceptionDescription.h"
#include "Vorn/Export.h"
#include "Vorn/TestNames.h"

namespace Vorn {

class RunEvents;
struct RunOrder;
struct WalkTaken;
class TestContext;
class TestListener;
class TestSuite;

// How a test case ended.
enum class CaseOutcome {
  kPassed,   // the body returned
  kFailed,   // a check failed: the body threw a TestFailure; the run goes on
  kError,    // the body threw anything else; the run ends after this case
  kSkipped,  // the body skipped itself (VORN_SKIP): neither passed nor failed
};

// A test case named by its place in the tree.
struct CaseName {
  // The qualified name, such as root.Parser.Overflow.
  UTF16String qualifiedName;
  // The case's own name, the end of the qualified name, such as Overflow; it may hold dots.
  UTF16String name;

  // Returns the qualified path of the case's suite: the qualified name without the dot and the
  // name at its end, such as root.Parser.
  UTF16String SuitePath() const {
    return qualifiedName.substr(0, TestNames::SuitePathLength(qualifiedName, name.size()));
  }
  // Returns the name a listing shows for the case, such as Parser.Overflow.
  UTF16String DisplayName() const { return TestNames::DisplayName(qualifiedName, name); }
};

// One failed check of a case, read from its failure message "TEXT; file: FILE; line: LINE;
// function: FUNCTION".
struct FailedCheck {
  // The file as the check spelled it (__FILE__), UTF-8.
  std::string file;
  int line = 0;
  // What failed: the message's TEXT, without the location.
  UTF16String text;
};

// The end of one test case. Valid during the OnCaseEnd call only; copy what is to be kept.
struct CaseResult {
  CaseName name;
  CaseOutcome outcome = CaseOutcome::kPassed;
  // The whole log of the case, as the run prints it after the case: the heading line, the
  // elapsed line and, when the case did not pass, the failure or error line.
  UTF16String log;
  // The processor ticks of the body, the number in the log's elapsed line.
  std::uint64_t elapsedTicks = 0;
  // The wall-clock time of the body, measured with a steady clock.
  std::chrono::nanoseconds duration{0};
  ErrorKind errorKind = ErrorKind::kNone;
  // The dynamic type of what the body threw, as written in source ("std::runtime_error",
  // "Vorn::TestError"); empty for a passed case, and where the type cannot be known.
  std::string errorType;
  // The text of what the body threw, as ExceptionDescription::what tells it: the failure's
  // message, what() of a standard exception, What() of a Vorn::Exception (or why there is none).
  std::string errorWhat;
  // The line the failure or error added to the log, without its newline: the failure's message,
  // "class TestError!", the Vorn::Exception's text or "Unknown Error!"; empty for a passed case.
  // For a skipped case, the reason it gave.
  UTF16String message;
  // For a failed case, each failed check its message names, in order.
  std::vector<FailedCheck> checks;
  // The body gave the trace stream another buffer (rdbuf); the runner put the request's own back
  // after the body, so that the log, the later cases and the summary went where the request's
  // output goes. What the body wrote meanwhile went to the other buffer.
  bool streamRedirected = false;
};

// Hears of the cases a run selects, one call for each (RunStart::VisitSelectedCases).
class SelectedCaseVisitor {
 public:
  virtual ~SelectedCaseVisitor() = default;

  // A selected case: its qualified name, valid during the call only, and the length of the
  // case's own name, which ends the qualified name.
  virtual void Selected(const UTF16String& qualifiedName, std::size_t nameLength) = 0;
};

// The start of a run request. Valid during the OnRunStart call only.
class VORNUNITTESTING_API RunStart {
 public:
  RunStart(const RunStart&) = delete;
  RunStart& operator=(const RunStart&) = delete;

  // Returns the path as the request gave it, such as Parser.
  const UTF16String& Path() const { return *path_; }
  // Returns the selection path the run uses, "root." put in front unless the path begins with
  // "root": root.Parser.
  const UTF16String& Selection() const { return *selection_; }
  // Returns how many test cases the run selects: the cases it runs unless it is terminated.
  // Counting walks the tree once, on the first call; a run that no listener asks pays nothing.
  std::size_t SelectedCount() const;
  // Returns the names of the cases the run selects, in the order the run meets them: the cases
  // of its OnCaseStart calls unless it is terminated. Each call walks the tree.
  std::vector<CaseName> SelectedCaseNames() const;
  // Tells visitor of the same cases in the same order, keeping no name: for a listener that
  // keeps the names in a table of its own. Each call walks the tree; the run then takes the cases
  // the last whole walk told of, without asking the selection and the filter again.
  void VisitSelectedCases(SelectedCaseVisitor& visitor) const;
  // Returns the seed of the order in which a shuffled run runs its cases (TestDriver::SetShuffle),
  // or nothing when it runs them in the order of the tree.
  std::optional<std::uint64_t> ShuffleSeed() const { return shuffleSeed_; }
  // Returns, for a run that finishes one another process began (TestDriver::ResumeNextRun), the
  // index among the selected cases of the first case this run tells of; nothing for a whole run.
  std::optional<std::size_t> ResumedAt() const { return resumedAt_; }

 private:
  friend class RunEvents;
  RunStart(const UTF16String& path, const UTF16String& selection, TestSuite& root,
           const TestContext& context, const RunOrder* order,
           std::optional<std::uint64_t> shuffleSeed);

  const UTF16String* path_;
  const UTF16String* selection_;
  TestSuite* root_;
  const TestContext* context_;
  // The order of a shuffled run; null for the order of the tree.
  const RunOrder* order_;
  std::optional<std::uint64_t> shuffleSeed_;
  std::optional<std::size_t> resumedAt_;
  mutable std::size_t selectedCount_ = 0;
  mutable bool counted_ = false;
  // Where a walk of VisitSelectedCases keeps what it took, for the run; null when none may.
  WalkTaken* taken_ = nullptr;
};

// The end of a run request, after its summary was written. Valid during the OnRunEnd call only.
struct RunSummary {
  // The path as the request gave it, and the selection path the run used.
  UTF16String path;
  UTF16String selection;
  // The cases run (passed and failed) and the cases failed, as the summary counts them.
  std::int64_t run = 0;
  std::int64_t failed = 0;
  // The cases that skipped themselves, which the summary does not count.
  std::int64_t skipped = 0;
  // Whether an error ended the run early.
  bool terminated = false;
  // The selected cases that the early end left unrun, in the order the run would have met them.
  std::vector<CaseName> unrun;
};

// A listener that threw: which one, from which call, and what it threw.
struct ListenerError {
  const TestListener* listener = nullptr;
  // The name of the call that threw, such as "OnCaseEnd".
  const char* event = "";
  // The type and the text of what it threw, as far as they are known.
  std::string errorType;
  std::string errorWhat;
};

// A check or expectation written in the body of a macro case (VORN_TEST, VORN_TEST_F, a table's
// or a typed case) that failed on another thread while that case was not running: a thread the
// case started and left running. It is charged to no case.
struct LateFailure {
  // The qualified name of the case whose body holds the check, UTF-8, such as root.S.c; for a
  // table, the path of its suite (root.Parser.Digits); for a typed case, the name without a type.
  std::string caseName;
  // An expectation (VORN_EXPECT...), which returns to the thread's code; a check (VORN_CHECK...)
  // throws its TestFailure on into the thread's code after the handler returned.
  bool expectation = false;
  // The failure's message, as the case's would have been: "TEXT; file: F; line: L; function: "
  // and the case's name, then a line per note (VORN_INFO).
  UTF16String message;
};

// Called on the failing thread, for each LateFailure; it must be safe to call from any thread.
using LateFailureHandler = void (*)(const LateFailure& failure);

// Sets the function that hears of late failures; null, the default, drops them. A handler that
// throws lets its exception out into the failing thread's code.
VORNUNITTESTING_API void SetLateFailureHandler(LateFailureHandler handler);

// Receives the events of every run request of the driver it is registered with; derive from it
// and override what you need (each call does nothing by default). The calls come on the thread
// that runs the tests, in this order: OnRunStart; for each case run, OnCaseStart before its body
// and OnCaseEnd after it, before its log is printed; OnRunEnd after the summary. A case with
// subcases (VORN_SUBCASE) sends the two for each leaf: OnCaseStart names the case, since the leaf
// is known only when its run ends, and OnCaseEnd names the leaf, "root.S.c/outer/inner". Listing
// requests send none. A listener that throws is left out for the rest of that run, and the others
// learn of it through OnListenerError; the run and what it writes go on unchanged. The host owns
// the listener, which must stay alive while it is registered.
class VORNUNITTESTING_API TestListener {
 public:
  TestListener() = default;
  TestListener(const TestListener&) = default;
  TestListener& operator=(const TestListener&) = default;
  virtual ~TestListener();

  // Called when a run request starts, after its banner.
  virtual void OnRunStart(const RunStart& start);
  // Called before a selected case's body runs, after its "Running:" line. The name stays valid
  // and unchanged until the case's OnCaseEnd returns.
  virtual void OnCaseStart(const CaseName& name);
  // Called after the case ended, before its log is written.
  virtual void OnCaseEnd(const CaseResult& result);
  // Called after the run's summary was written.
  virtual void OnRunEnd(const RunSummary& summary);
  // Called when another listener threw and was left out of this run.
  virtual void OnListenerError(const ListenerError& error);
};

}  // namespace Vorn
