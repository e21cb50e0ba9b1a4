// The nodes of the test tree and the visitor protocol over it.
#pragma once

#include <VornFoundation/StdConstString.h>
#include <tessil/UTF16String.h>

#include "Vorn/Export.h"

namespace Vorn {

class TestCaseBase;
class TestContext;
class TestSuite;
class TestVisitor;

// Abstract node of the test tree: a name, set at construction, and double dispatch to a visitor.
// A node added to a suite belongs to that suite, which deletes it through this class.
class VORNUNITTESTING_API Test {
 public:
  Test(const Test&) = delete;
  Test& operator=(const Test&) = delete;
  virtual ~Test();

  // Dispatches this node to the visitor hook that fits it; answers whether the walk goes on.
  virtual bool Accept(TestVisitor& visitor) = 0;

  // Returns the node's name, which lives as long as the node.
  const UTF16String& Name() const { return name_; }

 protected:
  // Names the node with the ASCII text, up to its first zero byte; a null text names it empty.
  // The text is read in place: a case named by a literal makes no copy of it on the way.
  explicit Test(const char* name);
  // Names the node with the ASCII text, up to its first zero byte.
  explicit Test(const StdConstString& name);
  // Names the node with the UTF-16 text, unchanged.
  explicit Test(const UTF16String& name);

 private:
  UTF16String name_;
};

// Base of every test case: derive from it and supply Execute, the test body. A body passes by
// returning and fails by throwing, normally through VORN_CHECK or ThrowTestFailure.
class VORNUNITTESTING_API TestCaseBase : public Test {
 public:
  explicit TestCaseBase(const char* name);
  explicit TestCaseBase(const StdConstString& name);
  explicit TestCaseBase(const UTF16String& name);
  ~TestCaseBase() override;

  // Calls the visitor's Visit with this case and returns its answer.
  bool Accept(TestVisitor& visitor) override;

  // Runs the test body with the running request's context.
  virtual void Execute(TestContext& context) = 0;
};

// A walk over the test tree. Every hook answers whether the walk goes on: false from VisitEnter
// skips the suite's children, false from Visit or VisitLeave skips the later siblings.
// A visitor never owns the nodes it visits.
class VORNUNITTESTING_API TestVisitor {
 public:
  TestVisitor() = default;
  TestVisitor(const TestVisitor&) = default;
  TestVisitor& operator=(const TestVisitor&) = default;
  virtual ~TestVisitor();

  // Called when the walk reaches a suite, before its children; answers true by default.
  virtual bool VisitEnter(TestSuite& suite);
  // Called for each test case reached.
  virtual bool Visit(TestCaseBase& testCase) = 0;
  // Called when the walk leaves a suite, in every case; answers true by default.
  virtual bool VisitLeave(TestSuite& suite);
};

}  // namespace Vorn
