// Running the selected test cases: timing, classification, logs and early stop.
#include "TestRunner.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <exception>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

#include <tessil/UTF16String.h>

#include "InternalAccess.h"
#include "MacroCase.h"
#include "RunEvents.h"
#include "RunOrder.h"
#include "TestTimer.h"
#include "Vorn/BodyRunner.h"
#include "Vorn/ExceptionDescription.h"
#include "Vorn/TestFailure.h"

namespace Vorn {
namespace {

using Access = detail::InternalAccess;

constexpr std::u16string_view kRunning = u"Running: ";
constexpr std::u16string_view kTerminated = u"Test sequence terminated!";

// Writes the line and a newline to the stream's buffer in one put, then flushes it: what
// `out << line << std::endl` writes, without a sentry and a virtual call per piece. The line
// keeps the newline.
void WriteLine(tessil::UTF16OutputStream& out, UTF16String& line) {
  // A stream in a failed state writes nothing, as its sentry would; one without a buffer has
  // failed.
  if (!out.good()) return;
  // A width left by the body pads the line and is used up by it, as an insertion does.
  if (out.width() != 0) {
    out << line << std::endl;
    return;
  }
  std::basic_streambuf<char16_t>* const buffer = out.rdbuf();
  line.push_back(u'\n');
  const auto size = static_cast<std::streamsize>(line.size());
  if (buffer->sputn(line.data(), size) != size || buffer->pubsync() == -1) {
    out.setstate(std::ios_base::badbit);
  }
}

}  // namespace

// Tells the events of each leaf of a case with subcases; keeps the last leaf for the runner to
// end with the case. Made once for a run with events, and started for each case it runs.
class TestRunner::Leaves : public detail::LeafEvents {
 public:
  explicit Leaves(RunEvents& events) : events_(&events) {}
  Leaves(const Leaves&) = delete;
  Leaves& operator=(const Leaves&) = delete;

  // Makes these the leaf events of the case about to run, named qualifiedName, whose own name
  // starts at nameStart, until Stop.
  void Start(const TestCaseBase& testCase, const UTF16String& qualifiedName,
             std::size_t nameStart) {
    testCase_ = &testCase;
    qualifiedName_ = &qualifiedName;
    nameStart_ = nameStart;
    last_ = false;
    previous_ = Current();
    SetCurrent(this);
  }
  // Gives the leaf events back to what had them before Start, and lets go of the last leaf's
  // exception.
  void Stop() {
    SetCurrent(previous_);
    if (last_) caught_ = nullptr;
  }

  void LeafEnds(const std::string& path, std::uint64_t ticks,
                const std::exception_ptr& caught) override {
    events_->LeafEnds(*testCase_, *qualifiedName_, nameStart_, path, ticks, caught, false);
    events_->CaseStarts(*qualifiedName_, nameStart_);
  }

  void LastLeaf(const std::string& path, std::uint64_t ticks,
                const std::exception_ptr& caught) override {
    last_ = true;
    path_ = path;
    ticks_ = ticks;
    caught_ = caught;
  }

  // Ends the last leaf, if the case had subcases, and tells whether it had; redirected as for
  // RunEvents::CaseEnds.
  bool EndLast(bool redirected) {
    if (last_) {
      events_->LeafEnds(*testCase_, *qualifiedName_, nameStart_, path_, ticks_, caught_,
                        redirected);
    }
    return last_;
  }

 private:
  RunEvents* events_;
  const TestCaseBase* testCase_ = nullptr;
  const UTF16String* qualifiedName_ = nullptr;
  std::size_t nameStart_ = 0;
  LeafEvents* previous_ = nullptr;
  bool last_ = false;
  std::string path_;
  std::uint64_t ticks_ = 0;
  std::exception_ptr caught_;
};

TestRunner::TestRunner(TestContext& context, RunEvents* events, BodyRunner* bodies)
    : context_(&context),
      events_(events),
      bodies_(bodies),
      leaves_(events != nullptr ? new Leaves(*events) : nullptr) {}

TestRunner::~TestRunner() = default;

bool TestRunner::VisitEnter(TestSuite& suite) {
  TestQualifier::VisitEnter(suite);
  return !Access::Terminated(*context_);
}

bool TestRunner::VisitLeave(TestSuite& suite) {
  TestQualifier::VisitLeave(suite);
  return !Access::Terminated(*context_);
}

bool TestRunner::Visit(TestCaseBase& testCase) {
  const UTF16String& name = testCase.Name();
  KeepQualifiedName(name);
  const bool taken = taken_ != nullptr && nextTaken_ < taken_->size()
                         ? (*taken_)[nextTaken_++] != 0
                         : Access::Takes(*context_, testCase, qualifiedName_);
  if (taken) AnnounceAndRun(testCase, name);
  return !Access::Terminated(*context_);
}

bool TestRunner::RunListed(TestCaseBase& testCase, const CaseName& name) {
  SetPathOf(name.qualifiedName, name.name.size());
  qualifiedName_.assign(name.qualifiedName);
  qualifiedPath_ = PathChanges();
  AnnounceAndRun(testCase, name.name);
  return !Access::Terminated(*context_);
}

std::size_t TestRunner::Resume(const RunOrder& order, const RunResume& resume) {
  const std::size_t at = std::min(resume.at, order.names.size());
  for (std::size_t i = 0; i < at; ++i) {
    const UTF16String& name = order.names[i].qualifiedName;
    const CaseOutcome outcome = i < resume.before.size() ? resume.before[i] : CaseOutcome::kPassed;
    if (outcome == CaseOutcome::kPassed) {
      Access::RecordPass(*context_, name);
    } else if (outcome == CaseOutcome::kSkipped) {
      Access::RecordSkip(*context_, name);
    } else {
      Access::RecordFailure(*context_, name);
    }
  }
  if (at == order.names.size()) return at;
  const CaseName& name = order.names[at];
  SetPathOf(name.qualifiedName, name.name.size());
  qualifiedName_.assign(name.qualifiedName);
  qualifiedPath_ = PathChanges();
  TestLog& record = LogFor(qualifiedName_);
  // Described as a Vorn::Exception would be: its text is the log's error line.
  ExceptionDescription lost;
  lost.kind = ErrorKind::kException;
  lost.type = resume.lostType;
  lost.what = resume.lost;
  AppendThrownLine(record.log, lost);
  Access::RecordFailure(*context_, qualifiedName_);
  record.log.WriteTo(line_);
  if (events_ != nullptr) {
    events_->CaseStarts(qualifiedName_, path_.size());
    events_->StartedBefore(resume.lostTime);
    events_->CaseEnds(*order.cases[at], record, line_, lost, nullptr, false);
  }
  if (Access::Verbose(*context_)) WriteLine(context_->TraceOut(), line_);
  return at + 1;
}

void TestRunner::AnnounceAndRun(TestCaseBase& testCase, const UTF16String& name) {
  if (Access::Verbose(*context_)) {
    // The line goes out in one insertion: "Running: ", the display path, the case's name.
    if (runningPath_ != PathChanges()) {
      running_.assign(kRunning);
      running_.append(path_, DisplayStart(), UTF16String::npos);
      runningStart_ = running_.size();
      runningPath_ = PathChanges();
    } else {
      // Cut back, never grown: erase sets the length where resize takes a call.
      running_.erase(runningStart_);
    }
    running_.append(name);
    WriteLine(context_->TraceOut(), running_);
  }
  RunTest(testCase, qualifiedName_);
}

void TestRunner::RunBodyElsewhere(TestCaseBase& testCase, const UTF16String& qualifiedName) {
  const CaseName name{qualifiedName, UTF16String(qualifiedName, path_.size(), UTF16String::npos)};
  bodies_->RunBody(testCase, name, *context_);
}

void TestRunner::TakeTimesElsewhere(TestLog& record) {
  std::uint64_t ticks = 0;
  std::chrono::nanoseconds duration{0};
  if (!bodies_->Took(ticks, duration)) return;
  record.log.SetElapsed(ticks);
  if (events_ != nullptr) events_->TookElsewhere(duration);
}

TestLog& TestRunner::LogFor(const UTF16String& qualifiedName) { return logs_.Fresh(qualifiedName); }

void TestRunner::Reserve(std::size_t count) {
  logs_.Reserve(logs_.Size() + count);
  Access::ReservePassed(*context_, count);
}

void TestRunner::RunTest(TestCaseBase& testCase, const UTF16String& qualifiedName) {
  TestLog& record = LogFor(qualifiedName);
  TestLogText& log = record.log;
  const std::size_t nameStart = path_.size();
  if (events_ != nullptr) events_->CaseStarts(qualifiedName, nameStart);
  // Kept from case to case, emptied only after a case that threw.
  ExceptionDescription& thrown = thrown_;
  if (thrownKept_) {
    thrown = ExceptionDescription();
    thrownKept_ = false;
  }
  bool skipped = false;
  // The leaf events are the case's until RunTest ends, also by an exception.
  struct StopLeaves {
    Leaves* leaves;
    ~StopLeaves() {
      if (leaves != nullptr) leaves->Stop();
    }
  } const stop{leaves_.get()};
  if (stop.leaves != nullptr) stop.leaves->Start(testCase, qualifiedName, nameStart);
  // The request's stream keeps its buffer whatever the body does with it.
  tessil::UTF16OutputStream& out = context_->TraceOut();
  std::basic_streambuf<char16_t>* const buffer = out.rdbuf();
  try {
    TestTimer timer(record);
    if (bodies_ == nullptr) {
      testCase.Execute(*context_);
    } else {
      RunBodyElsewhere(testCase, qualifiedName);
    }
    Access::RecordPass(*context_, qualifiedName);
  } catch (const detail::CaseSkipped& skip) {
    // A case that skipped itself is neither passed nor failed; its log says why.
    skipped = true;
    skipReason_ = tessil::utility::UTF8ToUTF16Lenient(skip.Reason());
    AppendSkippedLine(log, skipReason_);
    Access::RecordSkip(*context_, qualifiedName);
  } catch (...) {
    thrownKept_ = true;
    thrown = DescribeCurrentException();
  }
  // What the body took where it ran replaces what the replay took here.
  if (bodies_ != nullptr) TakeTimesElsewhere(record);
  const bool redirected = out.rdbuf() != buffer;
  if (redirected) out.rdbuf(buffer);
  if (thrown.kind != ErrorKind::kNone) {
    AppendThrownLine(log, thrown);
    Access::RecordFailure(*context_, qualifiedName);
    // Only a plain failure lets the run go on, unless the driver keeps going after errors.
    if (thrown.kind != ErrorKind::kTestFailure && !Access::KeepGoing(*context_)) {
      Access::SetTerminated(*context_);
    }
  }
  // The log text is formed once, for the events and for the trace stream: where the events send
  // it, unless a case with subcases has told of each leaf instead and the last one ends now.
  UTF16String* text = &line_;
  if (events_ != nullptr && !stop.leaves->EndLast(redirected)) {
    text = &events_->CaseLog();
    log.WriteTo(*text);
    events_->CaseEnds(testCase, record, *text, thrown, skipped ? &skipReason_ : nullptr,
                      redirected);
  } else if (events_ != nullptr || Access::Verbose(*context_)) {
    log.WriteTo(line_);
  }
  if (Access::Verbose(*context_)) WriteLine(out, *text);
  if (Access::Terminated(*context_)) {
    out << kTerminated << std::endl;
  }
}

}  // namespace Vorn
