// Tracking the qualified path of a walk over the test tree.
#include "TestQualifier.h"

#include <VornFoundation/AddressRange.h>

#include "Constants.h"
#include "Contract.h"
#include "PathTokenizer.h"
#include "Vorn/TestSuite.h"

namespace Vorn {
namespace {

// The place the violation reports name: this file as the build sees it, and the lines of the
// checks in VisitEnter and VisitLeave.
const char kSourceFile[] = "..\\..\\Src\\TestQualifier.cpp";
constexpr long kEnterLine = 55;
constexpr long kLeaveLine = 67;

void Validate(const TestSuite& suite, long line) {
  if (!IsValidAddressRange(&suite, sizeof(TestSuite), false)) {
    Contract::ReportInputViolation("IsValidObject(inTestSuite)", kSourceFile, line);
  }
}

}  // namespace

TestQualifier::TestQualifier() = default;
TestQualifier::~TestQualifier() = default;

bool TestQualifier::VisitEnter(TestSuite& suite) {
  Validate(suite, kEnterLine);
  path_ += suite.Name();
  path_ += Constants::kPathSeparator;
  displayStart_ = FindDisplayStart();
  return true;
}

bool TestQualifier::VisitLeave(TestSuite& suite) {
  Validate(suite, kLeaveLine);
  const std::size_t cut = Constants::kPathSeparator.size() + suite.Name().size();
  // A leave without its enter, or a suite renamed in between, would cut past the start.
  if (cut > path_.size()) {
    Contract::ReportInputViolation("PathEndsWith(inTestSuite)", kSourceFile, kLeaveLine);
  }
  path_.resize(path_.size() - cut);
  displayStart_ = FindDisplayStart();
  return true;
}

UTF16String TestQualifier::DisplayPath() const {
  PathTokenizer tokenizer(path_, Constants::kPathSeparator, true);
  tokenizer.NextToken();
  tokenizer.SetDelimiters(tessil::utility::AsciiToUTF16(""));
  return tokenizer.NextToken();
}

std::size_t TestQualifier::FindDisplayStart() const {
  // Where DisplayPath's second token starts: past the first separator and the run of separators
  // right after it. The lister and the runner need it for every case, the path changes only per
  // suite, so it is found once per change, without making the tokens.
  const UTF16String& separator = Constants::kPathSeparator;
  std::size_t start = path_.find_first_of(separator);
  if (start == UTF16String::npos) return path_.size();
  ++start;
  if (separator.size() == 1) {
    while (start < path_.size() && path_[start] == separator[0]) ++start;
  }
  return start < path_.size() ? start : path_.size();
}

UTF16String TestQualifier::QualifiedName(const TestCaseBase& testCase) const {
  UTF16String name;
  FormQualifiedName(testCase.Name(), name);
  return name;
}

void TestQualifier::FormQualifiedName(const UTF16String& name, UTF16String& out) const {
  out.assign(path_);
  out.append(name);
}

}  // namespace Vorn
