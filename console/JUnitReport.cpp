// Building the JUnit XML document from the run events.
#include "JUnitReport.h"

#include <algorithm>
#include <ctime>
#include <utility>

#include "XmlEscape.h"

namespace vorn_console {
namespace {

// Appends the time as decimal seconds with six places, rounded to the microsecond.
void AppendSeconds(std::string& out, std::chrono::nanoseconds time) {
  std::int64_t micro = time.count() < 0 ? 0 : (time.count() + 500) / 1000;
  char text[32];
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
  out.append(p, static_cast<std::size_t>(end - p));
}

void AppendTime(std::string& out, std::chrono::nanoseconds time) {
  out += " time=\"";
  AppendSeconds(out, time);
  out += '"';
}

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

void AppendCounts(std::string& out, std::int64_t tests, std::int64_t failures,
                  std::int64_t errors) {
  out += " tests=\"" + std::to_string(tests) + "\" failures=\"" + std::to_string(failures) +
         "\" errors=\"" + std::to_string(errors) + "\"";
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

JUnitReport::JUnitReport(OutputTee& tee, std::string hostname)
    : tee_(&tee), hostname_(std::move(hostname)) {}

JUnitReport::~JUnitReport() = default;

void JUnitReport::OnRunStart(const Vorn::RunStart& start) {
  CloseSuite();
  failed_.clear();
  Suite suite;
  AppendAttribute(suite.name, "name", start.Selection());
  suite.stamp = " timestamp=\"" + Timestamp(std::time(nullptr)) + "\"";
  AppendNarrowAttribute(suite.stamp, "hostname", hostname_);
  suites_.push_back(std::move(suite));
  open_ = true;
}

void JUnitReport::OnCaseStart(const Vorn::CaseName&) { tee_->StartCapture(); }

void JUnitReport::OnCaseEnd(const Vorn::CaseResult& result) {
  const UTF16String& written = tee_->StopCapture();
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
  if (result.outcome != Vorn::CaseOutcome::kPassed) {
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

void JUnitReport::OnRunEnd(const Vorn::RunSummary& summary) {
  if (!open_) return;
  Suite& suite = suites_.back();
  for (const Vorn::CaseName& name : summary.unrun) {
    ++suite.tests;
    ++suite.skipped;
    suite.cases += "    <testcase";
    AppendAttribute(suite.cases, "name", name.name);
    AppendClassname(suite.cases, name);
    suite.cases +=
        " time=\"0.000000\">\n"
        "      <skipped message=\"not run: an error ended the test sequence\"/>\n"
        "    </testcase>\n";
  }
  CloseSuite();
}

void JUnitReport::AppendClassname(std::string& out, const Vorn::CaseName& name) {
  // Cases come suite by suite: the escaped path of the last suite serves again.
  const UTF16String& qualified = name.qualifiedName;
  const std::size_t end = qualified.size() - name.name.size();
  const std::size_t length = end != 0 ? end - 1 : 0;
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
  tee_->StopCapture();
  CloseSuite();
}

void JUnitReport::CloseSuite() { open_ = false; }

std::string JUnitReport::Document() const {
  std::int64_t tests = 0;
  std::int64_t failures = 0;
  std::int64_t errors = 0;
  std::chrono::nanoseconds time{0};
  std::size_t size = 0;
  for (const Suite& suite : suites_) {
    tests += suite.tests;
    failures += suite.failures;
    errors += suite.errors;
    time += suite.time;
    size += suite.name.size() + suite.stamp.size() + suite.cases.size() + 200;
  }
  std::string out;
  out.reserve(size + 200);
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites";
  AppendCounts(out, tests, failures, errors);
  AppendTime(out, time);
  out += ">\n";
  for (const Suite& suite : suites_) {
    out += "  <testsuite";
    out += suite.name;
    AppendCounts(out, suite.tests, suite.failures, suite.errors);
    out += " skipped=\"" + std::to_string(suite.skipped) + "\"";
    AppendTime(out, suite.time);
    out += suite.stamp;
    out += ">\n";
    out += suite.cases;
    out += "  </testsuite>\n";
  }
  out += "</testsuites>\n";
  return out;
}

}  // namespace vorn_console
