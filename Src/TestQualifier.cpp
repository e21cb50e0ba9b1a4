// Tracking the qualified path of a walk over the test tree.
#include "TestQualifier.h"

#include <VornFoundation/AddressRange.h>

#include "Constants.h"
#include "Contract.h"
#include "Vorn/TestNames.h"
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
  UpdateDisplayStart();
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
  UpdateDisplayStart();
  return true;
}

void TestQualifier::UpdateDisplayStart() {
  // Only the start is kept: copying the rest on every enter and leave would cost the depth of the
  // tree each time.
  displayStart_ = TestNames::DisplayStart(path_);
  ++pathChanges_;
}

void TestQualifier::SetPathOf(const UTF16String& qualifiedName, std::size_t nameLength) {
  path_.assign(qualifiedName, 0, qualifiedName.size() - nameLength);
  UpdateDisplayStart();
}

UTF16String TestQualifier::DisplayPath() const { return path_.substr(displayStart_); }

UTF16String TestQualifier::QualifiedName(const TestCaseBase& testCase) const {
  return path_ + testCase.Name();
}

}  // namespace Vorn
