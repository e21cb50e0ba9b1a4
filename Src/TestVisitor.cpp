// The default hooks of a visitor.
#include "Vorn/Test.h"

namespace Vorn {

TestVisitor::~TestVisitor() = default;

bool TestVisitor::VisitEnter(TestSuite&) { return true; }

bool TestVisitor::VisitLeave(TestSuite&) { return true; }

}  // namespace Vorn
