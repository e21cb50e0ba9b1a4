// Test cases and suites built from names and bodies, and visitors that write down a walk, for the
// trees the framework's tests build and walk.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>

#include <Vorn/Test.h>
#include <Vorn/TestContext.h>
#include <Vorn/TestSuite.h>
#include <tessil/UTF16String.h>

#include "OutputText.h"

namespace vorn_test {

// A test case with an empty body: it passes when run, and a listing never runs it.
class PassingCase : public Vorn::TestCaseBase {
 public:
  using Vorn::TestCaseBase::TestCaseBase;
  explicit PassingCase(const char16_t* name) : Vorn::TestCaseBase(UTF16String(name)) {}
  void Execute(Vorn::TestContext&) override {}
};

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

// Writes the name of every case it reaches, each followed by ";"; the suite hooks are the
// defaults.
class CaseNames : public Vorn::TestVisitor {
 public:
  bool Visit(Vorn::TestCaseBase& testCase) override {
    text += Utf8(testCase.Name()) + ";";
    return true;
  }

  std::string text;
};

}  // namespace vorn_test
