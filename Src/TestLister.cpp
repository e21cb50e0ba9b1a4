// Listing the selected test cases.
#include "TestLister.h"

#include <ostream>

namespace Vorn {

TestLister::TestLister(TestContext& context) : context_(&context) {}

TestLister::~TestLister() = default;

bool TestLister::VisitEnter(TestSuite& suite) {
  TestQualifier::VisitEnter(suite);
  return true;
}

bool TestLister::VisitLeave(TestSuite& suite) {
  TestQualifier::VisitLeave(suite);
  return true;
}

bool TestLister::Visit(TestCaseBase& testCase) {
  if (context_->IsSelected(QualifiedName(testCase))) {
    context_->TraceOut() << DisplayPath() << testCase.Name() << std::endl;
  }
  return true;
}

}  // namespace Vorn
