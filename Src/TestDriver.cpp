// The process-wide driver and its listing and run requests.
#include "TestRequest.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <vector>

#include <VornFoundation/CriticalSection.h>

#include "Constants.h"
#include "InternalAccess.h"
#include "PrintBanner.h"
#include "RunEvents.h"
#include "RunOrder.h"
#include "SelectedCases.h"
#include "TestLister.h"
#include "TestRunner.h"
#include "Vorn/TestDriver.h"
#include "Vorn/TestNames.h"

namespace Vorn {
namespace {

using Access = detail::InternalAccess;

// The titles of the two requests' banners.
constexpr char kListTitle[] = "Installed tests";
constexpr char kRunTitle[] = "Running tests";

std::atomic<TestDriver*> theDriver{nullptr};
// Numbers the drivers as they are built; 0 means none has been built.
std::atomic<std::uint64_t> driverSerial{0};

// Raised from the claim of a request to its end.
std::atomic<bool> requestInProgress{false};

constexpr char kRefusal[] = "a test request is already in progress";

// Raised while a run request runs its cases, with the order it runs them in when it has one (a
// shuffled or resumed run), for a process forked meanwhile.
bool runInProgress = false;
const RunOrder* runningOrder = nullptr;

// Tells of the run in progress from its start to its end, also when an exception leaves it.
class RunInProgress {
 public:
  explicit RunInProgress(const RunOrder* order) {
    runInProgress = true;
    runningOrder = order;
  }
  RunInProgress(const RunInProgress&) = delete;
  RunInProgress& operator=(const RunInProgress&) = delete;
  ~RunInProgress() {
    runInProgress = false;
    runningOrder = nullptr;
  }
};

// Returns the context to idle when a request ends, also when an exception leaves it, so that
// the next request neither inherits this request's selection nor counts its results.
class ResetOnExit {
 public:
  explicit ResetOnExit(TestContext& context) : context_(context) {}
  ResetOnExit(const ResetOnExit&) = delete;
  ResetOnExit& operator=(const ResetOnExit&) = delete;
  ~ResetOnExit() { Access::Reset(context_); }

 private:
  TestContext& context_;
};

}  // namespace

std::uint64_t CurrentDriverSerial() { return driverSerial.load(std::memory_order_acquire); }

TestDriver::TestDriver(const StdConstString& rootName) : root_(rootName) {}

TestDriver::~TestDriver() = default;

TestDriver* TestDriver::Instance() {
  TestDriver* current = theDriver.load(std::memory_order_acquire);
  if (current != nullptr) return current;
  CriticalSectionLock lock(Constants::kDriverLock);
  current = theDriver.load(std::memory_order_relaxed);
  if (current == nullptr) {
    const StdConstString rootName = StdConstString::Adoptor::Adopt(TestNames::RootName());
    current = new TestDriver(rootName);
    driverSerial.fetch_add(1, std::memory_order_acq_rel);
    theDriver.store(current, std::memory_order_release);
  }
  return current;
}

void TestDriver::Terminate() {
  RefuseDuringRequest();
  CriticalSectionLock lock(Constants::kDriverLock);
  delete theDriver.load(std::memory_order_relaxed);
  theDriver.store(nullptr, std::memory_order_release);
}

TestContext& TestDriver::Context() { return context_; }

void TestDriver::SetFilter(TestFilter* filter) {
  RefuseDuringRequest();
  context_.SetFilter(filter);
}

TestFilter* TestDriver::Filter() const { return context_.Filter(); }

void TestDriver::SetIncludeDisabled(bool include) { context_.SetIncludeDisabled(include); }

bool TestDriver::IncludeDisabled() const { return context_.IncludeDisabled(); }

void TestDriver::SetKeepGoing(bool keepGoing) { context_.SetKeepGoing(keepGoing); }

bool TestDriver::KeepGoing() const { return context_.KeepGoing(); }

void TestDriver::SetShuffle(std::optional<std::uint64_t> seed) { shuffle_ = seed; }

void TestDriver::SetBodyRunner(BodyRunner* bodies) { bodies_ = bodies; }

std::vector<CaseName> TestDriver::ForgetRequestInFork() {
  std::vector<CaseName> names;
  if (runningOrder != nullptr) {
    names = runningOrder->names;
  } else if (runInProgress) {
    SelectedCases walk(context_, true);
    Access::StartFilter(context_);
    root_.Accept(walk);
    names = std::move(walk.Names());
  }
  runInProgress = false;
  runningOrder = nullptr;
  Access::Reset(context_);
  requestInProgress.store(false, std::memory_order_release);
  return names;
}

std::optional<std::uint64_t> TestDriver::Shuffle() const { return shuffle_; }

void TestDriver::ResumeNextRun(RunResume resume) { resume_ = std::move(resume); }

void TestDriver::AddTest(Test* test) { root_.AddTest(test); }

void TestDriver::List(const UTF16String& path) { TestRequest(*this).List(path); }

void TestDriver::Run(const UTF16String& path) { TestRequest(*this).Run(path); }

void RefuseDuringRequest() {
  if (requestInProgress.load(std::memory_order_acquire)) throw std::logic_error(kRefusal);
}

TestRequest::TestRequest(TestDriver& driver) : driver_(driver) {
  if (requestInProgress.exchange(true, std::memory_order_acquire)) throw std::logic_error(kRefusal);
}

TestRequest::~TestRequest() { requestInProgress.store(false, std::memory_order_release); }

void TestRequest::SetStream(tessil::UTF16OutputStream& stream) {
  Access::SetTraceOut(driver_.Context(), stream);
}

void TestRequest::List(const UTF16String& path) {
  TestContext& context = driver_.Context();
  ResetOnExit reset(context);
  tessil::UTF16OutputStream& out = context.TraceOut();
  PrintBanner(tessil::utility::AsciiToUTF16(kListTitle), path, out);
  Access::Select(context, path);
  Access::StartFilter(context);
  TestLister lister(context);
  Access::Root(driver_).Accept(lister);
  out << std::endl;
  out.flush();
  Access::Reset(context);
}

void TestRequest::Run(const UTF16String& path) {
  TestContext& context = driver_.Context();
  Access::Select(context, path);
  RunSelected(path, Access::Listeners(driver_));
}

void TestRequest::RunCases(const std::vector<UTF16String>& qualifiedNames,
                           const std::vector<TestListener*>* listeners) {
  UTF16String shown;
  for (const UTF16String& name : qualifiedNames) {
    if (!shown.empty()) shown.push_back(u' ');
    shown.append(name);
  }
  Access::SelectCases(driver_.Context(), qualifiedNames);
  RunSelected(shown, listeners != nullptr ? *listeners : Access::Listeners(driver_));
}

void TestRequest::RunSelected(const UTF16String& shown,
                              const std::vector<TestListener*>& listeners) {
  TestContext& context = driver_.Context();
  ResetOnExit reset(context);
  tessil::UTF16OutputStream& out = context.TraceOut();
  // A run that finishes another's has had its banner.
  std::optional<RunResume> resume;
  resume.swap(Access::Resume(driver_));
  if (!resume) PrintBanner(tessil::utility::AsciiToUTF16(kRunTitle), shown, out);
  Access::SetVerbose(context, true);
  // A shuffled run takes its cases in the order of the tree, as the filter must see them, then
  // runs them in the order drawn; a resumed run takes up that order where the other one ended.
  std::unique_ptr<RunOrder> order;
  const std::optional<std::uint64_t> seed = driver_.Shuffle();
  if (seed || resume) {
    Access::StartFilter(context);
    SelectedCases walk(context, true);
    Access::Root(driver_).Accept(walk);
    order.reset(new RunOrder{std::move(walk.CollectedCases()), std::move(walk.Names())});
    if (seed) Shuffle(*order, *seed);
  }
  // Run events, only while a listener is registered.
  std::unique_ptr<RunEvents> events;
  if (std::any_of(listeners.begin(), listeners.end(),
                  [](const TestListener* listener) { return listener != nullptr; })) {
    events.reset(
        new RunEvents(listeners, Access::Root(driver_), context, order.get(), driver_.Shuffle()));
    events->RunStarts(shown, resume ? std::optional<std::size_t>(resume->at) : std::nullopt);
  }
  TestRunner runner(context, events.get(), Access::Bodies(driver_));
  const RunInProgress running(order.get());
  if (order) {
    const std::size_t first = resume ? runner.Resume(*order, *resume) : 0;
    runner.Reserve(order->cases.size() - std::min(first, order->cases.size()));
    for (std::size_t i = first; i < order->cases.size(); ++i) {
      if (!runner.RunListed(*order->cases[i], order->names[i])) break;
    }
  } else if (const std::vector<unsigned char>* taken = events ? events->Taken() : nullptr) {
    // A listener's walk asked the selection and the filter about every case: the run takes
    // what it found.
    runner.FollowWalk(taken);
    runner.Reserve(static_cast<std::size_t>(
        std::count_if(taken->begin(), taken->end(), [](unsigned char take) { return take != 0; })));
    Access::Root(driver_).Accept(runner);
  } else {
    Access::StartFilter(context);
    Access::Root(driver_).Accept(runner);
  }
  out << std::endl;
  Access::PrintSummary(context);
  out.flush();
  if (events) events->RunEnds();
  Access::Reset(context);
}

std::vector<CaseInfo> TestRequest::EnumerateCases(const UTF16String& path) {
  TestContext& context = driver_.Context();
  ResetOnExit reset(context);
  Access::Select(context, path);
  Access::StartFilter(context);
  SelectedCases walk(context, true, true);
  Access::Root(driver_).Accept(walk);
  return std::move(walk.Cases());
}

std::vector<CaseInfo> TestRequest::EnumerateCases(const std::vector<UTF16String>& qualifiedNames) {
  TestContext& context = driver_.Context();
  ResetOnExit reset(context);
  Access::SelectCases(context, qualifiedNames);
  SelectedCases walk(context, true, true);
  Access::Root(driver_).Accept(walk);
  return std::move(walk.Cases());
}

std::vector<CaseInfo> TestDriver::EnumerateCases(const UTF16String& path) {
  return TestRequest(*this).EnumerateCases(path);
}

std::vector<CaseInfo> TestDriver::EnumerateCases(const std::vector<UTF16String>& qualifiedNames) {
  return TestRequest(*this).EnumerateCases(qualifiedNames);
}

void TestDriver::RunCases(const std::vector<UTF16String>& qualifiedNames) {
  TestRequest(*this).RunCases(qualifiedNames, nullptr);
}

void TestDriver::RunCases(const std::vector<UTF16String>& qualifiedNames,
                          const std::vector<TestListener*>& listeners) {
  TestRequest(*this).RunCases(qualifiedNames, &listeners);
}

void TestDriver::AddListener(TestListener* listener) {
  if (listener == nullptr) return;
  if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) {
    listeners_.push_back(listener);
  }
}

void TestDriver::RemoveListener(TestListener* listener) {
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

}  // namespace Vorn
