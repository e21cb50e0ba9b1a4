// The process-wide test driver: the root suite, the context and the two requests.
#pragma once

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
  // Destroys the driver, its context and the whole test tree, if a driver exists.
  VORNUNITTESTING_API static void Terminate();

  // Returns the driver's context.
  VORNUNITTESTING_API TestContext& Context();

  // Writes the banner and one line per test case that path selects to the context's stream.
  VORNUNITTESTING_API void List(const UTF16String& path);
  // Runs every test case that path selects and writes their logs and the summary.
  VORNUNITTESTING_API void Run(const UTF16String& path);

  // Makes filter narrow what the path of every later listing and run request selects (see
  // TestFilter); null removes it. The caller owns the filter and keeps it alive while it is set;
  // Terminate forgets it with the driver. Set it between requests, not during one.
  VORNUNITTESTING_API void SetFilter(TestFilter* filter);
  // Returns the filter last set, or null.
  VORNUNITTESTING_API TestFilter* Filter() const;

  // Makes every later listing and run request take the disabled cases (VORN_DISABLED_TEST and
  // its kin) that its path selects, or, with false, leave them out as it does at first.
  VORNUNITTESTING_API void SetIncludeDisabled(bool include);
  // Tells whether requests take the disabled cases.
  VORNUNITTESTING_API bool IncludeDisabled() const;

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
};

}  // namespace Vorn
