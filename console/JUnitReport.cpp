// Building the JUnit XML document from the run events.
#include "JUnitReport.h"

#include <algorithm>
#include <ctime>
#include <utility>

#include <Vorn/TestNames.h>

#include "XmlEscape.h"

namespace vorn_console {
namespace {

// Writes the time as decimal seconds with six places, rounded to the microsecond, at the end of
// text; returns where it starts. Allocates nothing, for a crash callback.
const char* FormatSeconds(char (&text)[32], std::chrono::nanoseconds time) noexcept {
  std::int64_t micro = time.count() < 0 ? 0 : (time.count() + 500) / 1000;
  char* end = text + sizeof text;
  char* p = end;
  for (int place = 0; place < 6 || micro != 0; ++place) {
    if (place == 6) *--p = '.';
    *--p = static_cast<char>('0' + micro % 10);
    micro /= 10;
  }
  if (end - p == 6) {
    *--p = '.';
    *--p = '0';
  }
  return p;
}

// Writes the count in decimal at the end of text; returns where it starts.
const char* FormatCount(char (&text)[32], std::int64_t count) noexcept {
  char* p = text + sizeof text;
  auto left = static_cast<std::uint64_t>(count < 0 ? 0 : count);
  do {
    *--p = static_cast<char>('0' + left % 10);
    left /= 10;
  } while (left != 0);
  return p;
}

// The Emit functions hand text to add, a callable taking a pointer and a size: a string to
// append to, or a crash file.
struct ToString {
  std::string* out;
  void operator()(const char* data, std::size_t size) const { out->append(data, size); }
};

struct ToFile {
  platform::CrashFile* file;
  void operator()(const char* data, std::size_t size) const noexcept { file->Add(data, size); }
};

template <typename Add>
void Emit(const Add& add, const char* text) {
  std::size_t size = 0;
  while (text[size] != '\0') ++size;
  add(text, size);
}

template <typename Add>
void EmitFormatted(const Add& add, const char* name, const char (&text)[32], const char* start) {
  Emit(add, name);
  add(start, static_cast<std::size_t>(text + sizeof text - start));
  add("\"", 1);
}

template <typename Add>
void EmitCount(const Add& add, const char* name, std::int64_t count) {
  char text[32];
  EmitFormatted(add, name, text, FormatCount(text, count));
}

template <typename Add>
void EmitCounts(const Add& add, std::int64_t tests, std::int64_t failures, std::int64_t errors) {
  EmitCount(add, " tests=\"", tests);
  EmitCount(add, " failures=\"", failures);
  EmitCount(add, " errors=\"", errors);
}

template <typename Add>
void EmitTime(const Add& add, std::chrono::nanoseconds time) {
  char text[32];
  EmitFormatted(add, " time=\"", text, FormatSeconds(text, time));
}

void AppendTime(std::string& out, std::chrono::nanoseconds time) { EmitTime(ToString{&out}, time); }

// A skipped case's element ends with these, the message between them.
constexpr char kSkippedStart[] = "      <skipped message=\"";
constexpr char kSkippedEnd[] = "\"/>\n    </testcase>\n";

// The time as ISO 8601 in UTC, without the zone: 2024-05-01T12:00:00.
std::string Timestamp(std::time_t time) {
  char text[32] = "1970-01-01T00:00:00";
  if (const std::tm* utc = std::gmtime(&time)) {
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", utc);
  }
  return text;
}

// What a case's failure or error element stands after.
const char kProblemIndent[] = "      ";

void AppendAttribute(std::string& out, const char* name, const UTF16String& value) {
  out += ' ';
  out += name;
  out += "=\"";
  AppendXml(out, value, XmlPlace::kAttribute);
  out += '"';
}

void AppendNarrowAttribute(std::string& out, const char* name, const std::string& value) {
  out += ' ';
  out += name;
  out += "=\"";
  AppendXmlNarrow(out, value, XmlPlace::kAttribute);
  out += '"';
}

// Appends the element about a case that did not pass: a failure's message, or what the error
// said, the type, and the case's log as its text.
void AppendProblem(std::string& out, const std::string& element, bool failure,
                   const UTF16String& message, const std::string& errorType,
                   const std::string& errorWhat, const UTF16String& log) {
  out += kProblemIndent;
  out += '<';
  out += element;
  if (failure || errorWhat.empty()) {
    AppendAttribute(out, "message", message);
  } else {
    AppendNarrowAttribute(out, "message", errorWhat);
  }
  AppendNarrowAttribute(out, "type", errorType.empty() ? "unknown" : errorType);
  out += '>';
  AppendXml(out, log, XmlPlace::kContent);
  out += "</";
  out += element;
  out += ">\n";
}

}  // namespace

const char JUnitReport::kSkippedByCrash[] = "not run: a crash ended the test sequence";

JUnitReport::JUnitReport(OutputTee* tee, std::string hostname)
    : tee_(tee), hostname_(std::move(hostname)) {}

JUnitReport::~JUnitReport() = default;

void JUnitReport::OnRunStart(const Vorn::RunStart& start) {
  StartRun(start.Selection(), start.SelectedCaseNames());
}

void JUnitReport::StartRun(const UTF16String& selection,
                           const std::vector<Vorn::CaseName>& selected) {
  CloseSuite();
  failed_.clear();
  Suite suite;
  AppendAttribute(suite.name, "name", selection);
  suite.stamp = " timestamp=\"" + Timestamp(std::time(nullptr)) + "\"";
  AppendNarrowAttribute(suite.stamp, "hostname", hostname_);
  suites_.push_back(std::move(suite));
  open_ = true;
  // Every selected case as a crash would leave it unrun, made once for the run.
  started_ = 0;
  unrunCases_.clear();
  unrunStarts_.clear();
  for (const Vorn::CaseName& name : selected) {
    unrunStarts_.push_back(unrunCases_.size());
    AppendSkipped(unrunCases_, name, kSkippedByCrash);
  }
  unrunStarts_.push_back(unrunCases_.size());
}

void JUnitReport::OnCaseStart(const Vorn::CaseName&) {
  tee_->StartCapture();
  StartCase();
}

void JUnitReport::StartCase() {
  running_ = started_++;
  crashReady_ = open_ && started_ < unrunStarts_.size();
}

bool JUnitReport::WriteCrashed(const char* how, platform::CrashFile& file) const noexcept {
  if (!crashReady_ || !file.Begin()) return false;
  EmitEnded(ToFile{&file}, true, "crashed: ", how, "crash", kSkippedByCrash);
  return file.End();
}

std::string JUnitReport::EndedDocument(const std::string& message, const char* type,
                                       const char* skippedMessage) const {
  if (!open_) return Document();
  std::string out;
  std::string escaped;
  AppendXmlNarrow(escaped, message, XmlPlace::kAttribute);
  EmitEnded(ToString{&out}, crashReady_, escaped.c_str(), "", type, skippedMessage);
  return out;
}

template <typename Add>
void JUnitReport::EmitEnded(const Add& add, bool inCase, const char* messageStart,
                            const char* messageEnd, const char* type,
                            const char* skippedMessage) const {
  // unrunStarts_ has one entry per selected case and one for the end.
  const std::size_t selected = unrunStarts_.size() - 1;
  const std::size_t firstUnrun = inCase ? running_ + 1 : std::min(started_, selected);
  const auto unrun = static_cast<std::int64_t>(selected - firstUnrun);
  const std::int64_t errors = inCase ? 1 : 0;
  EmitDocumentStart(add, errors + unrun, errors);
  for (const Suite& suite : suites_) {
    const bool running = &suite == &suites_.back();
    EmitSuiteStart(add, suite, running ? errors + unrun : 0, running ? errors : 0,
                   running ? unrun : 0);
    add(suite.cases.data(), suite.cases.size());
    if (!running) Emit(add, "  </testsuite>\n");
  }
  // A case's skipped element made in advance begins as every other element of it does.
  const std::size_t skippedTail =
      sizeof kSkippedStart - 1 + sizeof kSkippedByCrash - 1 + sizeof kSkippedEnd - 1;
  if (inCase) {
    const std::size_t start = unrunStarts_[running_];
    add(unrunCases_.data() + start, unrunStarts_[running_ + 1] - start - skippedTail);
    Emit(add, "      <error message=\"");
    Emit(add, messageStart);
    Emit(add, messageEnd);
    Emit(add, "\" type=\"");
    Emit(add, type);
    Emit(add, "\"/>\n    </testcase>\n");
  }
  const bool sameMessage = skippedMessage == kSkippedByCrash;
  if (sameMessage) {
    const std::size_t from = unrunStarts_[firstUnrun];
    add(unrunCases_.data() + from, unrunCases_.size() - from);
  } else {
    for (std::size_t i = firstUnrun; i < selected; ++i) {
      add(unrunCases_.data() + unrunStarts_[i],
          unrunStarts_[i + 1] - unrunStarts_[i] - skippedTail);
      Emit(add, kSkippedStart);
      Emit(add, skippedMessage);
      Emit(add, kSkippedEnd);
    }
  }
  Emit(add, "  </testsuite>\n</testsuites>\n");
}

void JUnitReport::OnCaseEnd(const Vorn::CaseResult& result) {
  AddCase(result, tee_->StopCapture());
}

void JUnitReport::AddCase(const Vorn::CaseResult& result, const UTF16String& written) {
  crashReady_ = false;
  if (!open_) return;
  Suite& suite = suites_.back();
  ++suite.tests;
  suite.time += result.duration;
  std::string& out = suite.cases;
  out += "    <testcase";
  AppendAttribute(out, "name", result.name.name);
  AppendClassname(out, result.name);
  AppendTime(out, result.duration);
  if (result.outcome == Vorn::CaseOutcome::kPassed && written.empty()) {
    out += "/>\n";
    return;
  }
  out += ">\n";
  if (result.outcome == Vorn::CaseOutcome::kSkipped) {
    ++suite.skipped;
    out += "      <skipped message=\"";
    AppendXml(out, result.message, XmlPlace::kAttribute);
    out += "\"/>\n";
  } else if (result.outcome != Vorn::CaseOutcome::kPassed) {
    const bool failure = result.outcome == Vorn::CaseOutcome::kFailed;
    ++(failure ? suite.failures : suite.errors);
    const std::size_t begin = out.size();
    AppendProblem(out, failure ? "failure" : "error", failure, result.message, result.errorType,
                  result.errorWhat, result.log);
    if (failure) failed_.push_back(Failed{result.name.qualifiedName, begin, out.size(), false});
  }
  if (!written.empty()) {
    out += "      <system-out>";
    AppendXml(out, written, XmlPlace::kContent);
    out += "</system-out>\n";
  }
  out += "    </testcase>\n";
}

void JUnitReport::OnRunEnd(const Vorn::RunSummary& summary) { EndRun(summary.unrun); }

void JUnitReport::EndRun(const std::vector<Vorn::CaseName>& unrun) {
  if (!open_) return;
  Suite& suite = suites_.back();
  for (const Vorn::CaseName& name : unrun) {
    ++suite.tests;
    ++suite.skipped;
    AppendSkipped(suite.cases, name, "not run: an error ended the test sequence");
  }
  CloseSuite();
}

void JUnitReport::AppendSkipped(std::string& out, const Vorn::CaseName& name, const char* message) {
  out += "    <testcase";
  AppendAttribute(out, "name", name.name);
  AppendClassname(out, name);
  out += " time=\"0.000000\">\n";
  out += kSkippedStart;
  out += message;
  out += kSkippedEnd;
}

void JUnitReport::AppendClassname(std::string& out, const Vorn::CaseName& name) {
  // Cases come suite by suite: the escaped path of the last suite serves again.
  const UTF16String& qualified = name.qualifiedName;
  const std::size_t length = Vorn::TestNames::SuitePathLength(qualified, name.name.size());
  if (length != suitePath_.size() || qualified.compare(0, length, suitePath_) != 0) {
    suitePath_.assign(qualified, 0, length);
    classname_.clear();
    AppendAttribute(classname_, "classname", suitePath_);
  }
  out += classname_;
}

void JUnitReport::Retried(const UTF16String& qualifiedName,
                          const std::vector<CaseAttempt>& attempts, bool passed) {
  const auto found = std::find_if(failed_.begin(), failed_.end(), [&](const Failed& failed) {
    return !failed.retried && failed.qualifiedName == qualifiedName;
  });
  if (found == failed_.end() || suites_.empty()) return;
  found->retried = true;
  Suite& suite = suites_.back();
  const std::size_t length = found->end - found->begin;
  std::string element = suite.cases.substr(found->begin, length);
  if (passed) {
    // The first failure no longer fails the case: it was the first of its flaky runs.
    static const std::string kOpen = std::string(kProblemIndent) + "<failure";
    static const std::string kClose = "</failure>\n";
    element = std::string(kProblemIndent) + "<flakyFailure" + element.substr(kOpen.size());
    element.replace(element.size() - kClose.size(), kClose.size(), "</flakyFailure>\n");
    --suite.failures;
  }
  for (const CaseAttempt& attempt : attempts) {
    const bool failure = attempt.outcome == Vorn::CaseOutcome::kFailed;
    const char* name = passed ? (failure ? "flakyFailure" : "flakyError")
                              : (failure ? "rerunFailure" : "rerunError");
    AppendProblem(element, name, failure, attempt.message, attempt.errorType, attempt.errorWhat,
                  attempt.log);
  }
  suite.cases.replace(found->begin, length, element);
  const std::size_t grown = element.size() - length;
  found->end += grown;
  for (auto later = found + 1; later != failed_.end(); ++later) {
    later->begin += grown;
    later->end += grown;
  }
}

void JUnitReport::LineEnded() {
  crashReady_ = false;
  if (tee_ != nullptr) tee_->StopCapture();
  CloseSuite();
}

void JUnitReport::CloseSuite() { open_ = false; }

template <typename Add>
void JUnitReport::EmitSuiteStart(const Add& add, const Suite& suite, std::int64_t tests,
                                 std::int64_t errors, std::int64_t skipped) {
  Emit(add, "  <testsuite");
  add(suite.name.data(), suite.name.size());
  EmitCounts(add, suite.tests + tests, suite.failures, suite.errors + errors);
  EmitCount(add, " skipped=\"", suite.skipped + skipped);
  EmitTime(add, suite.time);
  add(suite.stamp.data(), suite.stamp.size());
  Emit(add, ">\n");
}

template <typename Add>
void JUnitReport::EmitDocumentStart(const Add& add, std::int64_t tests, std::int64_t errors) const {
  std::int64_t allTests = tests;
  std::int64_t failures = 0;
  std::int64_t allErrors = errors;
  std::chrono::nanoseconds time{0};
  for (const Suite& suite : suites_) {
    allTests += suite.tests;
    failures += suite.failures;
    allErrors += suite.errors;
    time += suite.time;
  }
  Emit(add, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites");
  EmitCounts(add, allTests, failures, allErrors);
  EmitTime(add, time);
  Emit(add, ">\n");
}

std::string JUnitReport::Document() const {
  std::size_t size = 400;
  for (const Suite& suite : suites_) {
    size += suite.name.size() + suite.stamp.size() + suite.cases.size() + 200;
  }
  std::string out;
  out.reserve(size);
  const ToString add{&out};
  EmitDocumentStart(add, 0, 0);
  for (const Suite& suite : suites_) {
    EmitSuiteStart(add, suite, 0, 0, 0);
    out += suite.cases;
    out += "  </testsuite>\n";
  }
  out += "</testsuites>\n";
  return out;
}

}  // namespace vorn_console
