// The state of one request: stream, selection, flags and results.
#include <cstdint>
#include <ostream>
#include <string_view>

#include "Contract.h"
#include "MacroCase.h"
#include "TestRequest.h"
#include "Vorn/TestContext.h"
#include "Vorn/TestFilter.h"
#include "Vorn/TestNames.h"

namespace Vorn {
namespace {

// The pieces of the summary.
constexpr std::u16string_view kSummaryHeading = u"Test Summary:";
constexpr std::u16string_view kCountIndent = u"    ";
constexpr std::u16string_view kRunCount = u" test(s) were run.";
constexpr std::u16string_view kFailedCount = u" test(s) failed.";
constexpr std::u16string_view kFailedHeading = u"    Failed tests:";
constexpr std::u16string_view kFailedIndent = u"        ";

}  // namespace

TestContext::TestContext() = default;
TestContext::~TestContext() = default;

// Keeps only the stream's address, so the stream must outlive every use of it here. Throws
// std::logic_error while a request is claimed.
void TestContext::SetTraceOut(tessil::UTF16OutputStream& stream) {
  RefuseDuringRequest();
  traceOut_ = &stream;
}

// A stream must be set before a request that prints: List and RunSelected fetch it here before
// they write anything.
tessil::UTF16OutputStream& TestContext::TraceOut() const {
  if (traceOut_ == nullptr) {
    Contract::ReportInputViolation("traceOut != nullptr", "..\\..\\Src\\TestContext.cpp", __LINE__);
  }
  return *traceOut_;
}

void TestContext::Select(const UTF16String& path) { selection_.insert(TestNames::Normalise(path)); }

// The names go in as given, without the Normalise that Select applies to a path; a name given
// twice is kept once.
void TestContext::SelectCases(const std::vector<UTF16String>& qualifiedNames) {
  cases_.insert(qualifiedNames.begin(), qualifiedNames.end());
  // Raised even for an empty list, so that naming no case selects none instead of falling back to
  // the paths.
  listed_ = true;
}

bool TestContext::IsSelected(const UTF16String& qualifiedName) const {
  if (listed_) return cases_.count(qualifiedName) != 0;
  // A request selects with one path: no step through the set for it.
  if (selection_.size() == 1) return TestNames::IsFoldedPrefix(*selection_.begin(), qualifiedName);
  for (const UTF16String& path : selection_) {
    if (TestNames::IsFoldedPrefix(path, qualifiedName)) return true;
  }
  return false;
}

// Has to run before a walk in which Takes may ask the filter. Cases named one by one skip it,
// because Takes returns for them before it reaches the filter.
void TestContext::StartFilter() const {
  // A request selects with one path.
  if (filter_ != nullptr && !listed_ && !selection_.empty()) filter_->Start(*selection_.begin());
}

// Needs a filter to be set; Takes checks for null before it calls this.
bool TestContext::FilterAccepts(const TestCaseBase& testCase,
                                const UTF16String& qualifiedName) const {
  return filter_->AcceptsCase(testCase, qualifiedName);
}

// The filter is asked last, so it sees neither a case outside the selection nor a disabled one
// that is not included.
bool TestContext::Takes(const TestCaseBase& testCase, const UTF16String& qualifiedName) const {
  if (!IsSelected(qualifiedName)) return false;
  // Cases named one by one are taken as named.
  if (listed_) return true;
  if (!includeDisabled_ && detail::MacroCase::IsDisabled(testCase)) return false;
  return filter_ == nullptr || FilterAccepts(testCase, qualifiedName);
}

void TestContext::SetTerminated() { terminated_ = true; }
bool TestContext::Terminated() const { return terminated_; }
void TestContext::SetVerbose(bool verbose) { verbose_ = verbose; }
bool TestContext::Verbose() const { return verbose_; }

void TestContext::RecordPass(const UTF16String& qualifiedName) { passed_.push_back(qualifiedName); }

void TestContext::RecordFailure(const UTF16String& qualifiedName) {
  failed_.push_back(qualifiedName);
}

void TestContext::RecordSkip(const UTF16String& qualifiedName) {
  skipped_.push_back(qualifiedName);
}

// Leaves the stream, the filter and the include-disabled setting as they are, so they carry over
// to the next request. The results go, so the summary has to be printed first.
void TestContext::Reset() {
  terminated_ = false;
  verbose_ = false;
  selection_.clear();
  cases_.clear();
  listed_ = false;
  passed_.clear();
  failed_.clear();
  skipped_.clear();
}

void TestContext::PrintSummary() {
  tessil::UTF16OutputStream& out = TraceOut();
  const auto failed = static_cast<std::int64_t>(failed_.size());
  // Skipped cases are not counted as run: 5 passed, 2 failed and 3 skipped print 7 run and 2
  // failed.
  const auto run = static_cast<std::int64_t>(passed_.size()) + failed;
  out << kSummaryHeading << std::endl;
  out << kCountIndent << run << kRunCount << std::endl;
  out << kCountIndent << failed << kFailedCount << std::endl;
  if (failed != 0) {
    out << kFailedHeading << std::endl;
    // The names appear in the order the failures were recorded.
    for (const UTF16String& name : failed_) out << kFailedIndent << name << std::endl;
  }
}

}  // namespace Vorn
