// The visitor behind a run request.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <tessil/UTF16String.h>

#include "TestLogIndex.h"
#include "TestQualifier.h"
#include "Vorn/ExceptionDescription.h"
#include "Vorn/TestContext.h"
#include "Vorn/TestListener.h"

namespace Vorn {

class BodyRunner;
class RunEvents;
struct RunOrder;
struct RunResume;

// Runs every case the context selects: announces it, times its body, classifies what the body
// throws, records the result in the context, prints the case's log, and stops the walk after an
// error. The context is not owned and outlives the runner; the logs live as long as the runner.
// With events, tells them of every case it runs; with bodies, has them call the bodies in its
// place. Neither is owned; both outlive the runner.
class TestRunner : public TestQualifier {
 public:
  explicit TestRunner(TestContext& context, RunEvents* events = nullptr,
                      BodyRunner* bodies = nullptr);
  ~TestRunner() override;

  bool VisitEnter(TestSuite& suite) override;
  bool Visit(TestCaseBase& testCase) override;
  // Runs testCase, named name, as Visit runs a case the context takes, outside a walk: the case
  // of a run in an order of its own. Answers whether the run goes on.
  bool RunListed(TestCaseBase& testCase, const CaseName& name);
  bool VisitLeave(TestSuite& suite) override;
  // Takes up the run that resume describes, whose cases order holds: records the cases before
  // resume.at as they ended, and writes and records the case at resume.at as the error that
  // ended the process before. Returns the index of the first case still to run.
  std::size_t Resume(const RunOrder& order, const RunResume& resume);

  // Has the walk take the cases that taken marks, one entry per case in walk order, rather than
  // ask the context; a case past its end is asked. The entries are not owned and outlive the
  // walk.
  void FollowWalk(const std::vector<unsigned char>* taken) {
    taken_ = taken;
    nextTaken_ = 0;
  }

  // Returns the logs kept so far: one per qualified name run.
  const TestLogIndex& Logs() const { return logs_; }

  // Makes room for count more cases' logs and passes, so that a run that knows how many cases it
  // takes keeps them without growing.
  void Reserve(std::size_t count);

 private:
  // Announces the case named name, whose qualified name is qualifiedName_, and runs it.
  void AnnounceAndRun(TestCaseBase& testCase, const UTF16String& name);
  class Leaves;

  void RunTest(TestCaseBase& testCase, const UTF16String& qualifiedName);
  TestLog& LogFor(const UTF16String& qualifiedName);
  // Has the body runner call or replay the body; then takes the times it tells, once the timer
  // ended.
  void RunBodyElsewhere(TestCaseBase& testCase, const UTF16String& qualifiedName);
  void TakeTimesElsewhere(TestLog& record);

  TestLogIndex logs_;
  TestContext* context_;
  RunEvents* events_;
  BodyRunner* bodies_;
  // The leaf events of the cases run, with events only.
  std::unique_ptr<Leaves> leaves_;
  // Reused for every case, so that the walk allocates only what it keeps.
  UTF16String line_;
  UTF16String skipReason_;
  // What the last case's body threw, and whether thrown_ may hold it.
  ExceptionDescription thrown_;
  bool thrownKept_ = false;
  // The "Running:" line, whose first runningStart_ units ("Running: " and the display path) stay
  // from case to case while the path does; and the path's change count each text was formed at.
  UTF16String running_;
  std::size_t runningStart_ = 0;
  std::uint64_t runningPath_ = UINT64_MAX;
  // What a walk made before the run took, and the entry of the next case.
  const std::vector<unsigned char>* taken_ = nullptr;
  std::size_t nextTaken_ = 0;
};

}  // namespace Vorn
