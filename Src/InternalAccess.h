// The framework's one way into the members of the context and the driver that it does not export.
#pragma once

#include <optional>
#include <set>
#include <vector>

#include <tessil/UTF16String.h>

#include "Vorn/Test.h"
#include "Vorn/TestContext.h"
#include "Vorn/TestDriver.h"
#include "Vorn/TestSuite.h"

namespace Vorn {
namespace detail {

// Forwards to the private members of TestContext and TestDriver, which name this class their
// friend. The visitors, the registry and the framework's own tests and benchmarks use it; a test
// module cannot, since neither this header nor the members behind it leave the library.
class InternalAccess {
 public:
  InternalAccess() = delete;

  static void Select(TestContext& context, const UTF16String& path) { context.Select(path); }
  static void SetTraceOut(TestContext& context, tessil::UTF16OutputStream& stream) {
    context.traceOut_ = &stream;
  }
  static void SelectCases(TestContext& context, const std::vector<UTF16String>& qualifiedNames) {
    context.SelectCases(qualifiedNames);
  }
  static bool IsSelected(const TestContext& context, const UTF16String& qualifiedName) {
    return context.IsSelected(qualifiedName);
  }
  static void StartFilter(const TestContext& context) { context.StartFilter(); }
  static bool Takes(const TestContext& context, const TestCaseBase& testCase,
                    const UTF16String& qualifiedName) {
    return context.Takes(testCase, qualifiedName);
  }

  static void SetTerminated(TestContext& context) { context.SetTerminated(); }
  // Read here rather than called: the runner asks several times a case.
  static bool Terminated(const TestContext& context) { return context.terminated_; }
  static bool KeepGoing(const TestContext& context) { return context.KeepGoing(); }
  static void SetVerbose(TestContext& context, bool verbose) { context.SetVerbose(verbose); }
  static bool Verbose(const TestContext& context) { return context.verbose_; }

  // Appended here rather than called: the runner records a pass for most cases.
  static void RecordPass(TestContext& context, const UTF16String& qualifiedName) {
    context.passed_.push_back(qualifiedName);
  }
  // Makes room for count more passed names.
  static void ReservePassed(TestContext& context, std::size_t count) {
    context.passed_.reserve(context.passed_.size() + count);
  }
  static void RecordFailure(TestContext& context, const UTF16String& qualifiedName) {
    context.RecordFailure(qualifiedName);
  }
  static void RecordSkip(TestContext& context, const UTF16String& qualifiedName) {
    context.RecordSkip(qualifiedName);
  }
  static const std::vector<UTF16String>& Skipped(const TestContext& context) {
    return context.skipped_;
  }

  static void Reset(TestContext& context) { context.Reset(); }
  static void PrintSummary(TestContext& context) { context.PrintSummary(); }

  static const std::set<UTF16String>& Selection(const TestContext& context) {
    return context.selection_;
  }
  static const std::vector<UTF16String>& Passed(const TestContext& context) {
    return context.passed_;
  }
  static const std::vector<UTF16String>& Failed(const TestContext& context) {
    return context.failed_;
  }

  static void AddTest(TestDriver& driver, Test* test) { driver.AddTest(test); }
  static TestSuite& Root(TestDriver& driver) { return driver.Root(); }
  static std::vector<TestListener*>& Listeners(TestDriver& driver) { return driver.listeners_; }
  static std::optional<RunResume>& Resume(TestDriver& driver) { return driver.resume_; }
  static BodyRunner* Bodies(const TestDriver& driver) { return driver.bodies_; }

  // A context of its own, outside the driver, for code that drives a context or a visitor by
  // itself: the framework's tests and benchmarks. It is idle when built.
  class OwnedContext {
   public:
    OwnedContext() = default;
    OwnedContext(const OwnedContext&) = delete;
    OwnedContext& operator=(const OwnedContext&) = delete;

    TestContext& operator*() { return context_; }
    TestContext* operator->() { return &context_; }

   private:
    TestContext context_;
  };
};

}  // namespace detail
}  // namespace Vorn
