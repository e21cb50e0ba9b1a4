// Test cases and suites built from names and bodies, for the trees the running tests walk.
#pragma once

#include <functional>
#include <initializer_list>
#include <utility>

#include <Vorn/Test.h>
#include <Vorn/TestContext.h>
#include <Vorn/TestSuite.h>

namespace vorn_test {

using Body = std::function<void(Vorn::TestContext&)>;

// A test case whose body is a function; an empty body passes.
class FunctionCase : public Vorn::TestCaseBase {
 public:
  FunctionCase(const char* name, Body body) : Vorn::TestCaseBase(name), body_(std::move(body)) {}

  void Execute(Vorn::TestContext& context) override {
    if (body_) body_(context);
  }

 private:
  Body body_;
};

// Returns a new case named name that runs body.
inline Vorn::Test* Case(const char* name, Body body = Body()) {
  return new FunctionCase(name, std::move(body));
}

// Returns a new suite named name that owns the children, in this order.
inline Vorn::TestSuite* Suite(const char* name, std::initializer_list<Vorn::Test*> children) {
  auto* suite = new Vorn::TestSuite(name);
  for (Vorn::Test* child : children) suite->AddTest(child);
  return suite;
}

}  // namespace vorn_test
