// Running the selected test cases: timing, classification, logs and early stop.
#include "TestRunner.h"

#include <cstring>
#include <ostream>
#include <tuple>
#include <utility>

#include <VornFoundation/Exception.h>

#include "TickCounter.h"
#include "Vorn/TestFailure.h"

namespace Vorn {
namespace {

// Appends text up to its terminating zero.
void AppendText(UTF16String& out, const char16_t* text) {
  out.append(text, std::char_traits<char16_t>::length(text));
}

// Appends the unsigned decimal digits of value, as a stream with default formatting writes them.
void AppendDecimal(UTF16String& out, std::uint64_t value) {
  char16_t digits[20];
  char16_t* end = digits + sizeof digits / sizeof digits[0];
  char16_t* p = end;
  do {
    *--p = static_cast<char16_t>(u'0' + value % 10);
    value /= 10;
  } while (value != 0);
  out.append(p, static_cast<std::size_t>(end - p));
}

// Ends a line of a log: a bare newline, no flush.
void EndLine(UTF16String& lines) { lines.push_back(u'\n'); }

}  // namespace

void TestLogText::AppendTo(UTF16String& out) const {
  out.append(u"Test: ", 6);
  if (name_ != nullptr) out.append(*name_);
  out.push_back(u'\n');
  if (timed_) {
    out.append(u"Elapsed Time: ", 14);
    AppendDecimal(out, elapsed_);
    out.append(u" clock ticks.\n", 14);
  }
  out.append(lines_);
}

UTF16String TestLogText::str() const {
  UTF16String text;
  AppendTo(text);
  return text;
}

bool CodeUnitLess::operator()(const UTF16String& left, const UTF16String& right) const noexcept {
  const std::size_t common = left.size() < right.size() ? left.size() : right.size();
  const char16_t* l = left.data();
  const char16_t* r = right.data();
  std::size_t i = 0;
  for (; i + 4 <= common; i += 4) {
    std::uint64_t a;
    std::uint64_t b;
    std::memcpy(&a, l + i, sizeof a);
    std::memcpy(&b, r + i, sizeof b);
    if (a != b) break;
  }
  for (; i < common; ++i) {
    if (l[i] != r[i]) return l[i] < r[i];
  }
  return left.size() < right.size();
}

TestTimer::TestTimer(TestLog& record) : record_(&record) {
  record_->startTicks = TickCounter::Read();
}

TestTimer::~TestTimer() {
  record_->log.elapsed_ = TickCounter::Read() - record_->startTicks;
  record_->log.timed_ = true;
}

TestRunner::TestRunner(TestContext& context) : context_(&context) {}

TestRunner::~TestRunner() = default;

bool TestRunner::VisitEnter(TestSuite& suite) {
  TestQualifier::VisitEnter(suite);
  return !context_->Terminated();
}

bool TestRunner::VisitLeave(TestSuite& suite) {
  TestQualifier::VisitLeave(suite);
  return !context_->Terminated();
}

bool TestRunner::Visit(TestCaseBase& testCase) {
  const UTF16String name = testCase.Name();
  FormQualifiedName(name, qualifiedName_);
  if (context_->IsSelected(qualifiedName_)) {
    if (context_->Verbose()) {
      // The line goes out in one insertion: "Running: ", the display path, the case's name.
      line_.assign(u"Running: ", 9);
      line_.append(path_, DisplayPathStart(), UTF16String::npos);
      line_.append(name);
      context_->TraceOut() << line_ << std::endl;
    }
    RunTest(testCase, qualifiedName_);
  }
  return !context_->Terminated();
}

TestLog& TestRunner::LogFor(const UTF16String& qualifiedName) {
  // A repeated name starts its record afresh; the earlier text is gone.
  auto found = logs_.lower_bound(qualifiedName);
  if (found == logs_.end() || logs_.key_comp()(qualifiedName, found->first)) {
    found = logs_.emplace_hint(found, std::piecewise_construct,
                               std::forward_as_tuple(qualifiedName), std::forward_as_tuple());
  } else {
    found->second = TestLog();
  }
  found->second.log.name_ = &found->first;
  return found->second;
}

void TestRunner::RunTest(TestCaseBase& testCase, const UTF16String& qualifiedName) {
  TestLog& record = LogFor(qualifiedName);
  UTF16String& lines = record.log.lines_;
  try {
    TestTimer timer(record);
    testCase.Execute(*context_);
    context_->RecordPass(qualifiedName);
  } catch (const TestFailure& failure) {
    lines.append(failure.Message());
    EndLine(lines);
    context_->RecordFailure(qualifiedName);
  } catch (const TestError&) {
    AppendText(lines, TestError::Description());
    EndLine(lines);
    context_->RecordFailure(qualifiedName);
    context_->SetTerminated();
  } catch (const Exception& exception) {
    // A null text leaves a stream bad, so that not even the newline reaches the log.
    if (const char* what = exception.What()) {
      for (; *what != '\0'; ++what) {
        lines.push_back(static_cast<char16_t>(static_cast<unsigned char>(*what)));
      }
      EndLine(lines);
    }
    context_->RecordFailure(qualifiedName);
    context_->SetTerminated();
  } catch (...) {
    lines.append(u"Unknown Error!", 14);
    EndLine(lines);
    context_->RecordFailure(qualifiedName);
    context_->SetTerminated();
  }
  if (context_->Verbose()) {
    line_.clear();
    record.log.AppendTo(line_);
    context_->TraceOut() << line_ << std::endl;
  }
  if (context_->Terminated()) {
    context_->TraceOut() << u"Test sequence terminated!" << std::endl;
  }
}

}  // namespace Vorn
