// Listing the selected test cases.
#include "TestLister.h"

#include <ostream>

#include "InternalAccess.h"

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
  const UTF16String name = testCase.Name();
  KeepQualifiedName(name);
  if (detail::InternalAccess::Takes(*context_, testCase, qualifiedName_)) {
    // The line goes out in one insertion: the display path, then the case's name.
    line_.assign(path_, DisplayStart(), UTF16String::npos);
    line_.append(name);
    context_->TraceOut() << line_ << std::endl;
  }
  return true;
}

}  // namespace Vorn
