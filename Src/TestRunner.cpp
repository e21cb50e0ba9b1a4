// Running the selected test cases: timing, classification, logs and early stop.
#include "TestRunner.h"

#include <ostream>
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
  // One reservation for the heading, the elapsed line (at most 20 digits) and the rest.
  out.reserve(out.size() + 7 + (name_ != nullptr ? name_->size() : 0) + 48 + lines_.size());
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
  if (context_->Covers(qualifiedName_)) {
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

namespace {

// FNV-1a over the code units.
std::uint32_t HashName(const UTF16String& name) {
  std::uint32_t hash = 2166136261u;
  for (const char16_t unit : name) {
    hash ^= unit;
    hash *= 16777619u;
  }
  return hash;
}

}  // namespace

const TestRunner::Slot* TestRunner::FindSlot(const UTF16String& qualifiedName,
                                             std::uint32_t hash) const {
  if (index_.empty()) return nullptr;
  const std::size_t mask = index_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& slot = index_[i];
    if (slot.record == 0) return &slot;
    if (slot.hash == hash && logs_[slot.record - 1].name == qualifiedName) return &slot;
  }
}

TestRunner::Slot& TestRunner::SlotFor(const UTF16String& qualifiedName, std::uint32_t hash) {
  if ((logs_.size() + 1) * 2 > index_.size()) GrowIndex();
  return const_cast<Slot&>(*FindSlot(qualifiedName, hash));
}

void TestRunner::GrowIndex() {
  std::vector<Slot> grown(index_.empty() ? 64 : index_.size() * 2, Slot{0, 0});
  const std::size_t mask = grown.size() - 1;
  for (const Slot& slot : index_) {
    if (slot.record == 0) continue;
    std::size_t i = slot.hash & mask;
    while (grown[i].record != 0) i = (i + 1) & mask;
    grown[i] = slot;
  }
  index_.swap(grown);
}

const TestLog* TestRunner::FindLog(const UTF16String& qualifiedName) const {
  const Slot* slot = FindSlot(qualifiedName, HashName(qualifiedName));
  return slot == nullptr || slot->record == 0 ? nullptr : &logs_[slot->record - 1];
}

TestLog& TestRunner::LogFor(const UTF16String& qualifiedName) {
  const std::uint32_t hash = HashName(qualifiedName);
  Slot& slot = SlotFor(qualifiedName, hash);
  if (slot.record != 0) {
    // A repeated name starts its record afresh; the earlier text is gone.
    TestLog& record = logs_[slot.record - 1];
    record.log = TestLogText();
    record.startTicks = 0;
    record.log.name_ = &record.name;
    return record;
  }
  logs_.emplace_back();
  TestLog& record = logs_.back();
  record.name = qualifiedName;
  record.log.name_ = &record.name;
  slot = Slot{static_cast<std::uint32_t>(logs_.size()), hash};
  return record;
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
