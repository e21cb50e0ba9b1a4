// Sending a run's events to the listeners registered for it.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include <tessil/UTF16String.h>

#include "Vorn/ExceptionDescription.h"
#include "Vorn/TestContext.h"
#include "Vorn/TestListener.h"
#include "Vorn/TestSuite.h"

namespace Vorn {

struct RunOrder;
struct TestLog;

// Whether each case of a whole walk of the tree was taken, in walk order: what a walk made for a
// listener found, for the run to follow instead of asking the selection again.
struct WalkTaken {
  std::vector<unsigned char> cases;
  // Set once a walk went through the whole tree.
  bool whole = false;
};

// The events of one run request, made only when a listener is registered. Keeps its own list of
// the listeners, so that one that throws is left out for the rest of this run only, and tells the
// others about it. Nothing a listener throws leaves these calls. The listeners, the root suite and
// the context are not owned and outlive the object.
class RunEvents {
 public:
  // With order, the run runs the cases of order in its order (drawn from shuffleSeed) rather
  // than those of a walk; the order, too, outlives the object.
  RunEvents(const std::vector<TestListener*>& listeners, TestSuite& root, TestContext& context,
            const RunOrder* order = nullptr, std::optional<std::uint64_t> shuffleSeed = {});
  RunEvents(const RunEvents&) = delete;
  RunEvents& operator=(const RunEvents&) = delete;
  ~RunEvents();

  // Sends OnRunStart for a run of path; resumedAt for a run that finishes another's.
  void RunStarts(const UTF16String& path, std::optional<std::size_t> resumedAt = {});
  // Sends OnCaseStart for the case whose own name starts at nameStart within qualifiedName, and
  // starts the clock of its body.
  void CaseStarts(const UTF16String& qualifiedName, std::size_t nameStart);
  // Sets the clock of the case in progress as if its body had started duration ago: the time its
  // body took where it ran (BodyRunner).
  void TookElsewhere(std::chrono::nanoseconds duration) {
    caseStart_ = std::chrono::steady_clock::now() - duration;
  }
  // Moves the start of the clock of the case that started last back by time: a case that ran
  // that long somewhere else.
  void StartedBefore(std::chrono::nanoseconds time) { caseStart_ -= time; }
  // Returns the storage of the log text that CaseEnds sends, still holding the last case's: a
  // text formed there, in place of what it holds, is sent without a copy.
  UTF16String& CaseLog() { return result_.log; }
  // Stops the clock and sends OnCaseEnd for the case just run, with its record, the whole text of
  // its log (which may be CaseLog's storage), what its body threw (kind kNone when it passed or
  // skipped) and, for a case that skipped itself, its reason (null otherwise); redirected tells
  // that the body gave the trace stream another buffer, which the runner has put back.
  void CaseEnds(const TestCaseBase& testCase, const TestLog& record, const UTF16String& log,
                const ExceptionDescription& thrown, const UTF16String* skipReason, bool redirected);
  // Stops the clock and sends OnCaseEnd for a leaf of the case qualifiedName, whose subcase path
  // (UTF-8, "outer/inner") is path: named qualifiedName, "/" and path, its body's run took ticks
  // and let out caught (null when it passed); redirected as for CaseEnds.
  void LeafEnds(const TestCaseBase& testCase, const UTF16String& qualifiedName,
                std::size_t nameStart, const std::string& path, std::uint64_t ticks,
                const std::exception_ptr& caught, bool redirected);
  // Sends OnRunEnd, with the selected cases left unrun when the run was terminated.
  void RunEnds();
  // Returns what the last whole walk for a listener during RunStarts took, case by case; null
  // when no listener walked the tree.
  const std::vector<unsigned char>* Taken() const { return taken_.whole ? &taken_.cases : nullptr; }

 private:
  template <typename Call>
  void Send(const char* event, const Call& call);
  template <typename Call>
  void Deliver(const char* event, const Call& call);

  std::vector<TestListener*> listeners_;
  TestSuite* root_;
  TestContext* context_;
  const RunOrder* order_;
  std::optional<std::uint64_t> shuffleSeed_;
  UTF16String path_;
  UTF16String selection_;
  // Reused for every case, so that the strings keep their storage.
  CaseResult result_;
  std::chrono::steady_clock::time_point caseStart_;
  // The case after which the run was terminated, if it was.
  const TestCaseBase* last_ = nullptr;
  std::deque<ListenerError> errors_;
  WalkTaken taken_;
};

}  // namespace Vorn
