// The base of every test case.
#include "Vorn/Test.h"

namespace Vorn {

TestCaseBase::TestCaseBase(const char* name) : Test(name) {}

TestCaseBase::TestCaseBase(const StdConstString& name) : Test(name) {}

TestCaseBase::TestCaseBase(const UTF16String& name) : Test(name) {}

TestCaseBase::~TestCaseBase() = default;

bool TestCaseBase::Accept(TestVisitor& visitor) { return visitor.Visit(*this); }

}  // namespace Vorn
