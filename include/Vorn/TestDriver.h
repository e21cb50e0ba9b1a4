// The process-wide test driver: the root suite, the context and the two requests.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <tessil/UTF16String.h>

#include "Vorn/Export.h"
#include "Vorn/TestContext.h"
#include "Vorn/TestFilter.h"
#include "Vorn/TestListener.h"
#include "Vorn/TestSuite.h"

namespace Vorn {

namespace detail {
class InternalAccess;
}  // namespace detail

class BodyRunner;

// A test case of the driver's tree, as an enumeration finds it.
struct CaseInfo {
  CaseName name;
  // Where the case is defined, for the cases of VORN_TEST, VORN_TEST_F and VORN_TEST_TABLE: the
  // file as the compiler named it (UTF-8) and the line of the macro; empty and 0 for a case
  // written as a class, whose place is not known.
  std::string file;
  int line = 0;
  // The case's tags as it gives them (TestTags::Tags), such as "[slow][db]"; empty for none.
  std::string tags;
  // Whether the case must run alone, out of a parallel run: it carries the tag "[serial]"
  // (TestTags::kSerial).
  bool serial = false;
};

// The rest of a run that another process began and could not finish: that process ran the cases
// before at, in the order the run meets them (which the same tree, selection, filter and shuffle
// give again), and they ended as before tells, one outcome each; it ended itself during the case
// at, as lost tells.
struct RunResume {
  std::size_t at = 0;
  std::vector<CaseOutcome> before;
  // The error line of the case at, UTF-8, such as "crashed: SIGSEGV (segmentation fault)", and
  // the type its error has in the run's events ("crash").
  std::string lost;
  std::string lostType;
  // How long the case at ran before its process ended, as far as the host knows: its time in the
  // run's events.
  std::chrono::nanoseconds lostTime{0};
};

// The singleton that owns the root suite "root" and the one context, and carries out the listing
// and run requests. Created by the first Instance, destroyed only by Terminate; a pointer from
// Instance is not to be used once Terminate has begun. Requests run one at a time. Tests reach
// the root suite through the registry (TestRegistry::InstallRegisteredTests).
class TestDriver {
 public:
  TestDriver(const TestDriver&) = delete;
  TestDriver& operator=(const TestDriver&) = delete;

  // Returns the driver, creating it on the first call; safe to call from several threads.
  VORNUNITTESTING_API static TestDriver* Instance();
  // Destroys the driver, its context and the whole test tree, if a driver exists. Throws
  // std::logic_error, destroying nothing, while a listing or run request is in progress.
  VORNUNITTESTING_API static void Terminate();

  // Returns the driver's context.
  VORNUNITTESTING_API TestContext& Context();

  // Writes the banner and one line per test case that path selects to the context's stream.
  VORNUNITTESTING_API void List(const UTF16String& path);
  // Runs every test case that path selects and writes their logs and the summary.
  VORNUNITTESTING_API void Run(const UTF16String& path);

  // Returns the test cases that a listing of path shows, in its order: those the path selects
  // and the filter, if one is set, accepts. Writes nothing and runs nothing; it is a request of
  // its own, so it is refused during another one (std::logic_error), as List is.
  VORNUNITTESTING_API std::vector<CaseInfo> EnumerateCases(const UTF16String& path);
  // Returns the test cases that RunCases runs for qualifiedNames, in the order of the tree: so a
  // host can tell which names match no case before it runs them.
  VORNUNITTESTING_API std::vector<CaseInfo> EnumerateCases(
      const std::vector<UTF16String>& qualifiedNames);
  // Runs, as one run request, every test case whose qualified name equals one of qualifiedNames
  // exactly (code unit for code unit, no folding), in the order of the tree (with a shuffle set,
  // in the order drawn, as Run does), and writes their logs and the summary as Run does. The
  // filter does not apply: the list is the selection. The banner and RunStart::Path show the
  // names separated by spaces; names that match no case are ignored. The run's events go to the
  // registered listeners.
  VORNUNITTESTING_API void RunCases(const std::vector<UTF16String>& qualifiedNames);
  // The same, but the run's events go to listeners instead of the registered ones (null entries
  // are skipped), so that a host can run cases again on the side without touching what it
  // registered.
  VORNUNITTESTING_API void RunCases(const std::vector<UTF16String>& qualifiedNames,
                                    const std::vector<TestListener*>& listeners);

  // Makes filter narrow what the path of every later listing and run request selects (see
  // TestFilter); null removes it. The caller owns the filter and keeps it alive while it is set;
  // Terminate forgets it with the driver. Set it between requests: during one it throws
  // std::logic_error and changes nothing.
  VORNUNITTESTING_API void SetFilter(TestFilter* filter);
  // Returns the filter last set, or null.
  VORNUNITTESTING_API TestFilter* Filter() const;

  // Makes every later listing and run request take the disabled cases (VORN_DISABLED_TEST and
  // its kin) that its path selects, or, with false, leave them out as it does at first.
  VORNUNITTESTING_API void SetIncludeDisabled(bool include);
  // Tells whether requests take the disabled cases.
  VORNUNITTESTING_API bool IncludeDisabled() const;

  // Makes an error in a case of every later run request (any exception other than a failed check)
  // fail that case only: the run goes on with the next case, as after a failed check, and writes
  // no "Test sequence terminated!". With false, as at first, an error ends the run.
  VORNUNITTESTING_API void SetKeepGoing(bool keepGoing);
  // Tells whether runs go on after an error.
  VORNUNITTESTING_API bool KeepGoing() const;

  // Makes the next run request finish the run that resume describes rather than run it afresh:
  // no banner; the cases before resume.at count in the summary as they ended, neither run again
  // nor told to the listeners; the case at resume.at is an error whose log is "Test: ", its
  // qualified name and resume.lost, with no elapsed line; the cases after it run as in any run.
  // The listeners hear OnRunStart (RunStart::ResumedAt tells resume.at), the case at resume.at
  // and those after it, and OnRunEnd with the summary of the whole run. Set it between requests.
  VORNUNITTESTING_API void ResumeNextRun(RunResume resume);

  // Makes every later run request run the cases it takes in an order drawn from seed, shuffled
  // across the whole run rather than suite by suite: the same seed over the same cases gives the
  // same order on every platform. Which cases run does not change, and the filter still sees them
  // in the order of the tree, so a shard keeps the same cases whatever the seed; listings keep
  // that order. Nothing, as at first, runs them in the order of the tree. Set it between
  // requests, not during one.
  VORNUNITTESTING_API void SetShuffle(std::optional<std::uint64_t> seed);
  // Returns the seed last set, or nothing.
  VORNUNITTESTING_API std::optional<std::uint64_t> Shuffle() const;

  // Makes bodies call the bodies of the cases of every later run request in the runner's place;
  // null, as at first, has the runner call them itself. The caller owns it and keeps it alive
  // while it is set; Terminate forgets it with the driver. Set it between requests.
  VORNUNITTESTING_API void SetBodyRunner(BodyRunner* bodies);

  // In a process forked during a request, which never returns into that request: ends the
  // request here and returns the context to idle, so that this process can make requests of its
  // own (a host's helper process that takes cases from the middle of a run). Returns, for a run
  // request, the names of the cases the run selects, in the order the run meets them, as
  // RunStart::SelectedCaseNames gave them; nothing for a listing. What the request's cases and
  // listeners left behind stays as it was. Anywhere else it breaks the request.
  VORNUNITTESTING_API std::vector<CaseName> ForgetRequestInFork();

  // Makes listener receive the events of every later run request; adding it again changes
  // nothing. The caller owns the listener and removes it before destroying it; the driver forgets
  // it at Terminate. A change made during a run takes effect with the next run.
  VORNUNITTESTING_API void AddListener(TestListener* listener);
  // Stops sending events to listener; a listener not registered is ignored.
  VORNUNITTESTING_API void RemoveListener(TestListener* listener);

 private:
  friend class detail::InternalAccess;

  explicit TestDriver(const StdConstString& rootName);
  ~TestDriver();

  // Appends test to the root suite, which takes ownership.
  void AddTest(Test* test);

  // Returns the root suite.
  TestSuite& Root() { return root_; }

  TestSuite root_;
  TestContext context_;
  std::vector<TestListener*> listeners_;
  std::optional<std::uint64_t> shuffle_;
  std::optional<RunResume> resume_;
  BodyRunner* bodies_ = nullptr;
};

}  // namespace Vorn
