// The visitor behind a listing request.
#pragma once

#include "TestQualifier.h"
#include "Vorn/TestContext.h"

namespace Vorn {

// Writes one line, the display path and the name, for every case the context selects. Walks the
// whole tree and records nothing. The context is not owned and outlives the lister.
class TestLister : public TestQualifier {
 public:
  explicit TestLister(TestContext& context);
  ~TestLister() override;

  bool VisitEnter(TestSuite& suite) override;
  bool Visit(TestCaseBase& testCase) override;
  bool VisitLeave(TestSuite& suite) override;

 private:
  TestContext* context_;
  // Reused for every case, so that a listing line costs no allocation once it is warm.
  UTF16String line_;
};

}  // namespace Vorn
