// The process-wide driver and its listing and run requests.
#include "TestDriver.h"

#include <atomic>
#include <ostream>

#include <VornFoundation/CriticalSection.h>

#include "Constants.h"
#include "PrintBanner.h"
#include "TestLister.h"
#include "TestRunner.h"
#include "Vorn/TestDriver.h"

namespace Vorn {
namespace {

std::atomic<TestDriver*> driver{nullptr};
// Numbers the drivers as they are built; 0 means none has been built.
std::atomic<std::uint64_t> driverSerial{0};

// Returns the context to idle when a request ends, also when an exception leaves it, so that
// the next request neither inherits this request's selection nor counts its results.
class ResetOnExit {
 public:
  explicit ResetOnExit(TestContext& context) : context_(context) {}
  ResetOnExit(const ResetOnExit&) = delete;
  ResetOnExit& operator=(const ResetOnExit&) = delete;
  ~ResetOnExit() { context_.Reset(); }

 private:
  TestContext& context_;
};

}  // namespace

std::uint64_t CurrentDriverSerial() { return driverSerial.load(std::memory_order_acquire); }

TestDriver::TestDriver(const StdConstString& rootName) : root_(rootName) {}

TestDriver::~TestDriver() = default;

TestDriver* TestDriver::Instance() {
  TestDriver* current = driver.load(std::memory_order_acquire);
  if (current != nullptr) return current;
  CriticalSectionLock lock(Constants::kDriverLock);
  current = driver.load(std::memory_order_relaxed);
  if (current == nullptr) {
    const StdConstString rootName = StdConstString::Adoptor::Adopt("root");
    current = new TestDriver(rootName);
    driverSerial.fetch_add(1, std::memory_order_acq_rel);
    driver.store(current, std::memory_order_release);
  }
  return current;
}

void TestDriver::Terminate() {
  CriticalSectionLock lock(Constants::kDriverLock);
  delete driver.load(std::memory_order_relaxed);
  driver.store(nullptr, std::memory_order_release);
}

TestContext& TestDriver::Context() { return context_; }

void TestDriver::SetFilter(TestFilter* filter) { context_.SetFilter(filter); }

TestFilter* TestDriver::Filter() const { return context_.Filter(); }

void TestDriver::AddTest(Test* test) { root_.AddTest(test); }

void TestDriver::List(const UTF16String& path) {
  ResetOnExit reset(context_);
  PrintBanner(tessil::utility::AsciiToUTF16("Installed tests"), path, context_.TraceOut());
  context_.Select(path);
  context_.StartFilter();
  TestLister lister(context_);
  root_.Accept(lister);
  tessil::UTF16OutputStream& out = context_.TraceOut();
  out << std::endl;
  out.flush();
  context_.Reset();
}

void TestDriver::Run(const UTF16String& path) {
  ResetOnExit reset(context_);
  PrintBanner(tessil::utility::AsciiToUTF16("Running tests"), path, context_.TraceOut());
  context_.Select(path);
  context_.SetVerbose(true);
  context_.StartFilter();
  TestRunner runner(context_);
  root_.Accept(runner);
  tessil::UTF16OutputStream& out = context_.TraceOut();
  out << std::endl;
  context_.PrintSummary();
  out.flush();
  context_.Reset();
}

}  // namespace Vorn
