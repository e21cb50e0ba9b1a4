// The process-wide driver and its listing and run requests.
#include "TestDriver.h"

#include <atomic>
#include <ostream>
#include <stdexcept>

#include <VornFoundation/CriticalSection.h>

#include "Constants.h"
#include "PrintBanner.h"
#include "TestLister.h"
#include "TestRunner.h"
#include "Vorn/TestDriver.h"

namespace Vorn {
namespace {

// The root suite's name, adopted by the suite: it lives as long as the library.
constexpr char kRootName[] = "root";
// The titles of the two requests' banners.
constexpr char kListTitle[] = "Installed tests";
constexpr char kRunTitle[] = "Running tests";

std::atomic<TestDriver*> driver{nullptr};
// Numbers the drivers as they are built; 0 means none has been built.
std::atomic<std::uint64_t> driverSerial{0};

// Raised from the claim of a request to its end.
std::atomic<bool> requestInProgress{false};
// Set on the thread of the request in progress: that request's stream, once its body has begun.
thread_local tessil::UTF16OutputStream* requestStream = nullptr;
thread_local bool requestOnThisThread = false;

// Keeps the stream of the request in progress for its thread while the body runs.
class StreamOfRequest {
 public:
  explicit StreamOfRequest(tessil::UTF16OutputStream& stream) { requestStream = &stream; }
  StreamOfRequest(const StreamOfRequest&) = delete;
  StreamOfRequest& operator=(const StreamOfRequest&) = delete;
  ~StreamOfRequest() { requestStream = nullptr; }
};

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
    const StdConstString rootName = StdConstString::Adoptor::Adopt(kRootName);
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

void TestDriver::List(const UTF16String& path) { TestRequest(*this).List(path); }

void TestDriver::Run(const UTF16String& path) { TestRequest(*this).Run(path); }

TestRequest::TestRequest(TestDriver& driver) : driver_(driver) {
  if (!requestInProgress.exchange(true, std::memory_order_acquire)) {
    requestOnThisThread = true;
    return;
  }
  // A test body that set its own stream before asking for the request would otherwise leave the
  // request in progress writing to it, and the stream may be gone by then.
  if (requestOnThisThread && requestStream != nullptr) {
    TestContext& context = driver_.Context();
    if (&context.TraceOut() != requestStream) context.SetTraceOut(*requestStream);
  }
  throw std::logic_error("a test request is already in progress");
}

TestRequest::~TestRequest() {
  requestOnThisThread = false;
  requestInProgress.store(false, std::memory_order_release);
}

void TestRequest::List(const UTF16String& path) {
  TestContext& context = driver_.Context();
  ResetOnExit reset(context);
  tessil::UTF16OutputStream& out = context.TraceOut();
  const StreamOfRequest stream(out);
  PrintBanner(tessil::utility::AsciiToUTF16(kListTitle), path, out);
  context.Select(path);
  context.StartFilter();
  TestLister lister(context);
  driver_.Root().Accept(lister);
  out << std::endl;
  out.flush();
  context.Reset();
}

void TestRequest::Run(const UTF16String& path) {
  TestContext& context = driver_.Context();
  ResetOnExit reset(context);
  tessil::UTF16OutputStream& out = context.TraceOut();
  const StreamOfRequest stream(out);
  PrintBanner(tessil::utility::AsciiToUTF16(kRunTitle), path, out);
  context.Select(path);
  context.SetVerbose(true);
  context.StartFilter();
  TestRunner runner(context);
  driver_.Root().Accept(runner);
  out << std::endl;
  context.PrintSummary();
  out.flush();
  context.Reset();
}

}  // namespace Vorn
